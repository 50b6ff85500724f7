// The port mapping against a stand-in for a home router's UPnP control, served here on
// 127.0.0.1: the device description that the UPnP library reads, and answers to its requests
// as each case's router gives them.
#include "Loopback.h"
#include "UiStandIn.h"
#include "net/PortMap.h"

#include <QRegularExpression>
#include <QTest>

#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;

namespace {

// What a router answers to the requests for a mapping, in order: 0 takes it, any other number is
// the UPnP error it answers with. Requests past the list are taken.
using Answers = QList<int>;

// Connections are served one after another on a single thread, one request on each. The test's
// thread meets that thread only in running_, which is atomic, and in requests_, which mutex_
// guards; port_ and answers_ are set before the thread starts and do not change afterwards.
class Router {
public:
    explicit Router(Answers answers) : answers_(std::move(answers)), listening_(::socket(AF_INET, SOCK_STREAM, 0))
    {
        // Port 0 lets the system pick a free port, so runs side by side do not collide.
        // getsockname then writes the chosen port back into a.
        sockaddr_in a = local(0);
        socklen_t size = sizeof a;
        if (::bind(listening_.fd(), reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            ::getsockname(listening_.fd(), reinterpret_cast<sockaddr*>(&a), &size) == 0 && ::listen(listening_.fd(), 8) == 0)
            port_ = ntohs(a.sin_port);
        // Started last, when the socket already listens and every member is built: a client may
        // connect as soon as the constructor returns.
        thread_ = std::thread([this] { serve(); });
    }

    ~Router()
    {
        // The flag must fall before the join, or serve() would loop on and the join would never
        // return. A request being answered is finished first.
        running_ = false;
        thread_.join();
    }

    std::string description() const { return "http://127.0.0.1:" + std::to_string(port_) + "/rootDesc.xml"; }

    // The requests so far: "add LEASE" for a mapping of that lease, "delete" and "address".
    QStringList requests()
    {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    void serve()
    {
        while (running_) {
            // The bounded wait brings the loop back to running_ even when nobody connects; a bare
            // accept would block and hold up the destructor.
            if (!readable(listening_.fd(), 20))
                continue;
            net::Socket c(::accept(listening_.fd(), nullptr, nullptr));
            if (c.valid())
                answer(c.fd());
        }
    }

    // Reads one request, headers and body, within a generous bound.
    static std::string request(int fd)
    {
        std::string r;
        char buffer[4096];
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (std::chrono::steady_clock::now() < deadline) {
            const std::size_t head = r.find("\r\n\r\n");
            if (head != std::string::npos) {
                // Header names may come in any case, so a lower-case copy is searched. It holds
                // the head only, so text in the body cannot pass for the field.
                const std::string heads = QByteArray::fromStdString(r.substr(0, head)).toLower().toStdString();
                const std::size_t field = heads.find("content-length:");
                // The field's name with its colon has 15 characters, and stoul skips the blank
                // after it. A request without the field, such as a GET, counts as having no body.
                const std::size_t length = field == std::string::npos ? 0 : std::stoul(heads.substr(field + 15));
                // The 4 is the blank line's own bytes: with the head ending at 180 and a length of
                // 300, the request is whole at 484 bytes. TCP may deliver these in several pieces.
                if (r.size() >= head + 4 + length)
                    break;
            }
            if (!readable(fd, 100))
                continue;
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            // The peer closed or the read failed: what has come so far is returned as it is.
            if (n <= 0)
                break;
            r.append(buffer, std::size_t(n));
        }
        return r;
    }

    // The text between a tag and the next '<', or nothing if the tag is absent. The tag must stand
    // without attributes: for "<NewLeaseDuration>3600<" the name has 16 characters, so the value
    // starts 18 after the '<' and is "3600".
    static std::string value(const std::string& body, const std::string& name)
    {
        const std::size_t at = body.find("<" + name + ">");
        if (at == std::string::npos)
            return {};
        const std::size_t from = at + name.size() + 2;
        return body.substr(from, body.find('<', from) - from);
    }

    // Chooses the answer by looking for the action's name anywhere in the request; the path is not
    // checked. Each action is recorded before its answer is sent, so a client that has its answer
    // finds the request already in the list.
    void answer(int fd)
    {
        const std::string r = request(fd);
        const std::string wan = "urn:schemas-upnp-org:service:WANIPConnection:1";
        std::string status = "200 OK", body;
        const auto response = [&](const std::string& action, const std::string& content) {
            body = "<?xml version=\"1.0\"?>\r\n<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                   "s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><s:Body><u:" + action +
                   "Response xmlns:u=\"" + wan + "\">" + content + "</u:" + action + "Response></s:Body></s:Envelope>";
        };
        if (r.starts_with("GET ")) {
            // The service sits three devices deep, gateway, WAN device, connection device, as UPnP
            // lays them out. Its type is the same string that the answers use as their namespace.
            body = "<?xml version=\"1.0\"?>\r\n<root xmlns=\"urn:schemas-upnp-org:device-1-0\">"
                   "<specVersion><major>1</major><minor>0</minor></specVersion><device>"
                   "<deviceType>urn:schemas-upnp-org:device:InternetGatewayDevice:1</deviceType><deviceList><device>"
                   "<deviceType>urn:schemas-upnp-org:device:WANDevice:1</deviceType><deviceList><device>"
                   "<deviceType>urn:schemas-upnp-org:device:WANConnectionDevice:1</deviceType><serviceList><service>"
                   "<serviceType>" + wan + "</serviceType><serviceId>urn:upnp-org:serviceId:WANIPConn1</serviceId>"
                   "<controlURL>/ctl/IPConn</controlURL><eventSubURL>/evt/IPConn</eventSubURL><SCPDURL>/WANIPCn.xml</SCPDURL>"
                   "</service></serviceList></device></deviceList></device></deviceList></device></root>";
        } else if (r.find("GetExternalIPAddress") != std::string::npos) {
            record("address");
            // A documentation address: nothing here connects to it.
            response("GetExternalIPAddress", "<NewExternalIPAddress>203.0.113.7</NewExternalIPAddress>");
        } else if (r.find("DeletePortMapping") != std::string::npos) {
            record("delete");
            response("DeletePortMapping", "");
        } else if (r.find("AddPortMapping") != std::string::npos) {
            // The number of earlier adds is the index into answers_. With Answers{725} the first
            // add has n = 0 and is refused, the second has n = 1, past the list, and is taken.
            const int n = record("add " + value(r, "NewLeaseDuration"));
            const int error = n < answers_.size() ? answers_[n] : 0;
            if (error == 0) {
                response("AddPortMapping", "");
            } else {
                // UPnP reports a refused action as HTTP status 500 with a SOAP fault, whose
                // errorCode carries the number.
                status = "500 Internal Server Error";
                body = "<?xml version=\"1.0\"?>\r\n<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                       "s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><s:Body><s:Fault>"
                       "<faultcode>s:Client</faultcode><faultstring>UPnPError</faultstring><detail>"
                       "<UPnPError xmlns=\"urn:schemas-upnp-org:control-1-0\"><errorCode>" + std::to_string(error) +
                       "</errorCode><errorDescription>refused</errorDescription></UPnPError></detail></s:Fault>"
                       "</s:Body></s:Envelope>";
            }
        } else {
            status = "404 Not Found";
        }
        sendAll(fd, "HTTP/1.1 " + status + "\r\nContent-Type: text/xml; charset=\"utf-8\"\r\nContent-Length: " +
                        std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    }

    // Records a request; how many requests for a mapping came before it.
    int record(const std::string& what)
    {
        std::lock_guard lock(mutex_);
        // Counted and appended under one lock. Only the adds count, so "address" and "delete" do
        // not shift the index into the answers.
        const int before = int(requests_.filter(QRegularExpression("^add ")).size());
        requests_ << QString::fromStdString(what);
        return before;
    }

    Answers answers_;
    net::Socket listening_;
    int port_ = 0;
    std::atomic<bool> running_{true};
    std::mutex mutex_;
    QStringList requests_;
    std::thread thread_;
};

// The lines the port mapping reports, from its thread.
struct Lines {
    std::mutex mutex;
    QStringList lines;
    // The returned function keeps a pointer to this object, which must therefore outlive the
    // mapping that calls it.
    net::PortMap::Report report()
    {
        return [this](const std::string& line) {
            std::lock_guard lock(mutex);
            lines << QString::fromStdString(line);
        };
    }
    QStringList all()
    {
        std::lock_guard lock(mutex);
        return lines;
    }
};

} // namespace

class RouterTest : public QObject {
    Q_OBJECT

private slots:
    void routersAsTheyAre_data();
    void routersAsTheyAre();
};

void RouterTest::routersAsTheyAre_data()
{
    QTest::addColumn<Answers>("answers");
    QTest::addColumn<int>("lease");        // seconds asked for
    QTest::addColumn<QStringList>("begins"); // the requests the router sees first
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("deleted");     // at the stop

    // The address is the one Router answers with, and 2002 is the port the test passes to PortMap;
    // they must change together.
    const QString open = "*** Friends on the internet can join at 203.0.113.7, port 2002.";
    const QString closed = "*** No router opened the port: friends outside this network can join only if you "
                           "forward TCP port 2002 to this computer (127.0.0.1).";
    const QString renewal = "*** The router did not renew the opening of port 2002; asking it again.";
    QTest::newRow("takes the lease") << Answers{} << 3600 << QStringList{"address", "add 3600"} << QStringList{open} << true;
    // Error 725 to the timed lease leads to a second request with lease 0, which is past the list
    // and so taken.
    QTest::newRow("takes only permanent leases")
        << Answers{725} << 3600 << QStringList{"address", "add 3600", "add 0"} << QStringList{open} << true;
    // Another error brings no second try with lease 0, and as nothing was opened, no delete
    // follows.
    QTest::newRow("refuses") << Answers{718} << 3600 << QStringList{"address", "add 3600"} << QStringList{closed} << false;
    // Renewed at half the lease; two failed renewals in a row are told once, and asked again.
    QTest::newRow("fails to renew") << Answers{0, 501, 501, 0} << 2 << QStringList{"address", "add 2", "add 2", "add 2", "add 2"}
                                    << QStringList{open, renewal} << true;
}

// A mapping that a router took is deleted at the stop; renewals ask for the same lease.
void RouterTest::routersAsTheyAre()
{
    QFETCH(Answers, answers);
    QFETCH(int, lease);
    QFETCH(QStringList, begins);
    QFETCH(QStringList, lines);
    QFETCH(bool, deleted);
    Router router(answers);
    UiStandIn ui;
    Lines reported;
    net::PortMapLimits limits;
    limits.lease = std::chrono::seconds(lease);
    limits.router = router.description();
    in_addr here{htonl(INADDR_LOOPBACK)};
    // Declared after router, ui and reported, so it is destroyed before them, also when a failed
    // check leaves the test early.
    auto map = tk::startThread<net::PortMap>(ui.handOff, here, 2002, reported.report(), limits);
    // At least, not exactly: with a short lease another renewal may arrive before the check.
    QTRY_VERIFY_WITH_TIMEOUT(router.requests().size() >= begins.size(), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(reported.all().size(), lines.size(), 10000);
    // The mapping is stopped here, and the lists are compared only afterwards, without further
    // waiting: the delete must be in by the time this returns.
    map.reset();
    QCOMPARE(reported.all(), lines);
    QStringList seen = router.requests();
    QCOMPARE(seen.mid(0, begins.size()), begins);
    if (deleted)
        QCOMPARE(seen.takeLast(), QString("delete"));
    // Whatever lies between the expected start and the delete must repeat the last request. If a
    // sixth "add 2" request came in the renewal case, it would be compared with a list of one "add
    // 2". Where no delete is expected, one would fail here.
    QCOMPARE(seen.mid(begins.size()), QStringList(seen.size() - begins.size(), begins.last()));
}

QTEST_APPLESS_MAIN(RouterTest)
#include "test_router.moc"
