// Choosing the address a hosted game listens on, reading the route table, and reading typed
// IPv4 addresses. Only data: nothing here binds or connects.
#include "net/Address.h"
#include "net/Socket.h"

#include <QTest>

#include <arpa/inet.h>

#include <optional>
#include <string>

using net::HostFacts;
using net::Interface;
using Interfaces = std::vector<Interface>;
using Route = std::optional<std::string>;
// QTest keeps column values in QVariant, so a type used with addColumn and QFETCH must be declared
// as a metatype, at global scope and before its first use in a column.
Q_DECLARE_METATYPE(HostFacts)
Q_DECLARE_METATYPE(Route)

namespace {

in_addr ip(const char* text)
{
    in_addr a{};
    ::inet_pton(AF_INET, text, &a);
    return a;
}

// The two flags are filled by position: the first says the interface is up, the second that it is
// the loopback one. A change in the order of Interface's members would silently swap them here, in
// down() and in lo.
Interface up(const char* name, const char* address)
{
    return {name, ip(address), true, false};
}

Interface down(const char* name, const char* address)
{
    return {name, ip(address), false, false};
}

const Interface lo{"lo", ip("127.0.0.1"), true, true};

// Stands for a host name that did resolve, so the error text stays empty. Leaving out the route
// means that no default route is known, which is a different case from naming an interface that is
// absent from the list.
HostFacts facts(const char* hostName, Interfaces interfaces, Route route = std::nullopt)
{
    return {ip(hostName), {}, std::move(interfaces), std::move(route)};
}

// Folds both outcomes of a parser into one string, so a single text column can hold an expected
// address or a refusal. No dotted address can equal the word.
std::string shown(const std::optional<in_addr>& a)
{
    return a ? net::dotted(*a) : std::string("refused");
}

// Follows the column layout of Linux's /proc/net/route. Addresses and masks there are hex words in
// the byte order of a little-endian machine: 0101A8C0 reads backwards as C0.A8.01.01, or
// 192.168.1.1.
const char* const header =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

} // namespace

// Qt Test runs each private slot as a test, and a slot with the suffix _data fills the table for
// the slot of the same name, which then runs once per row.
class AddressTest : public QObject {
    Q_OBJECT

private slots:
    void choosing_data();
    void choosing();
    void unresolvedHostNameKeepsItsError();
    void readingRoutes_data();
    void readingRoutes();
    void strictAddresses_data();
    void strictAddresses();
    void joiningAddresses_data();
    void joiningAddresses();
    void thisMachine();
    void privateAddresses_data();
    void privateAddresses();
};

void AddressTest::choosing_data()
{
    QTest::addColumn<HostFacts>("facts");
    QTest::addColumn<QString>("chosen");

    QTest::newRow("loopback only") << facts("127.0.1.1", {lo}) << "127.0.1.1";
    QTest::newRow("no interfaces known") << facts("127.0.1.1", {}) << "127.0.1.1";
    QTest::newRow("one LAN interface") << facts("127.0.1.1", {lo, up("eth0", "192.168.1.20")}) << "192.168.1.20";
    QTest::newRow("one LAN interface, default route on it")
        << facts("127.0.1.1", {lo, up("eth0", "192.168.1.20")}, "eth0") << "192.168.1.20";
    QTest::newRow("default route on the second interface")
        << facts("127.0.1.1", {lo, up("docker0", "172.17.0.1"), up("wlan0", "10.0.0.7")}, "wlan0") << "10.0.0.7";
    // The route names wlan0, but an interface that is down can't be used, so the choice falls back
    // to the first one that is up and not loopback.
    QTest::newRow("default route interface down")
        << facts("127.0.1.1", {lo, up("docker0", "172.17.0.1"), down("wlan0", "10.0.0.7")}, "wlan0") << "172.17.0.1";
    QTest::newRow("default route on an interface without IPv4")
        << facts("127.0.1.1", {lo, up("eth0", "192.168.1.20")}, "ppp0") << "192.168.1.20";
    QTest::newRow("default route on the loopback interface")
        << facts("127.0.1.1", {lo, up("eth0", "192.168.1.20")}, "lo") << "192.168.1.20";
    QTest::newRow("every other interface down")
        << facts("127.0.1.1", {lo, down("eth0", "192.168.1.20")}) << "127.0.1.1";
    // Two entries share the name eth1, and the one listed first wins. The order of the interface
    // list therefore matters.
    QTest::newRow("several addresses on the default route interface")
        << facts("127.0.1.1", {lo, up("eth0", "192.168.1.20"), up("eth1", "10.1.1.1"), up("eth1", "10.1.1.2")}, "eth1")
        << "10.1.1.1";
    // The loopback flag is false for dummy0, so only a test of the address itself can pass it
    // over.
    QTest::newRow("loopback address on a non-loopback interface is passed over")
        << facts("127.0.0.1", {up("dummy0", "127.0.0.5"), up("eth0", "192.168.1.20")}) << "192.168.1.20";
    // The default route points at wlan0 with another address, yet the host name's own address
    // wins: interfaces are consulted only when the name leads to loopback.
    QTest::newRow("host name already a LAN address")
        << facts("192.168.1.20", {lo, up("wlan0", "10.0.0.7")}, "wlan0") << "192.168.1.20";
    QTest::newRow("host name a public address") << facts("203.0.113.9", {lo}) << "203.0.113.9";
    QTest::newRow("host name 128.0.0.1 is no loopback")
        << facts("128.0.0.1", {lo, up("eth0", "192.168.1.20")}, "eth0") << "128.0.0.1";
    QTest::newRow("host name 127.255.255.254 is loopback")
        << facts("127.255.255.254", {lo, up("eth0", "192.168.1.20")}) << "192.168.1.20";
}

// The error starts with a marker text rather than empty, so the last comparison also catches a
// successful call that clears or overwrites it.
void AddressTest::choosing()
{
    QFETCH(HostFacts, facts);
    QFETCH(QString, chosen);
    in_addr a{};
    std::string error = "untouched";
    QVERIFY(net::chooseHostAddress(facts, a, error));
    QCOMPARE(QString::fromStdString(net::dotted(a)), chosen);
    QCOMPARE(error, std::string("untouched"));
}

// A usable interface and a default route are both present, so this shows that they do not rescue a
// failed look-up: the call returns false and hands on the resolver's message word for word.
void AddressTest::unresolvedHostNameKeepsItsError()
{
    const HostFacts f{std::nullopt, "Name or service not known", {lo, up("eth0", "192.168.1.20")}, "eth0"};
    in_addr a{};
    std::string error;
    QVERIFY(!net::chooseHostAddress(f, a, error));
    QCOMPARE(error, std::string("Name or service not known"));
}

// A row counts as the default route when destination and mask are both zero and the lowest bit of
// the flags, which means up, is set. Flags 0003 add the gateway bit to it.
void AddressTest::readingRoutes_data()
{
    QTest::addColumn<std::string>("table");
    QTest::addColumn<Route>("route");

    const std::string h = header;
    QTest::newRow("empty") << std::string() << Route();
    QTest::newRow("header only") << h << Route();
    QTest::newRow("typical")
        << h + "wlp2s0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
               "wlp2s0\t0001A8C0\t00000000\t0001\t0\t0\t600\t00FFFFFF\t0\t0\t0\n"
        << Route("wlp2s0");
    QTest::newRow("default route not first")
        << h + "docker0\t000011AC\t00000000\t0001\t0\t0\t0\t0000FFFF\t0\t0\t0\n"
               "eth0\t00000000\t0100000A\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
        << Route("eth0");
    QTest::newRow("no default route")
        << h + "eth0\t0001A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n" << Route();
    QTest::newRow("zero destination with a mask is no default")
        << h + "eth0\t00000000\t0100000A\t0003\t0\t0\t100\t000000FF\t0\t0\t0\n" << Route();
    QTest::newRow("default route not up")
        << h + "eth0\t00000000\t0100000A\t0002\t0\t0\t100\t00000000\t0\t0\t0\n" << Route();
    // The winner stands between two worse rows, so neither taking the first nor taking the last
    // match would pass: 100 beats 600 and 700.
    QTest::newRow("lowest metric wins")
        << h + "wlan0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
               "eth0\t00000000\t0100000A\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
               "usb0\t00000000\t012A2AC0\t0003\t0\t0\t700\t00000000\t0\t0\t0\n"
        << Route("eth0");
    QTest::newRow("equal metrics, the first")
        << h + "eth0\t00000000\t0100000A\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
               "eth1\t00000000\t0200000A\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
        << Route("eth0");
    // Two of the bad lines would win if read leniently: eth1 has metric 0 but unreadable flags,
    // and eth2 would get -5 if the trailing x were ignored. Both must be dropped whole for eth0
    // with 100 to be found.
    QTest::newRow("garbage lines around a default route")
        << h + "nonsense\n\n \t \neth9 00000000\n"
               "eth1\t00000000\t0100000A\tzz\t0\t0\t0\t00000000\t0\t0\t0\n"
               "eth2\t00000000\t0100000A\t0003\t0\t0\t-5x\t00000000\t0\t0\t0\n"
               "eth0\t00000000\t0100000A\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
               "\x01\xff\xfe garbage"
        << Route("eth0");
    // The line stops after the mask, so the three columns behind it must not be required either.
    QTest::newRow("no newline at the end")
        << h + "eth0\t00000000\t0100000A\t0003\t0\t0\t100\t00000000" << Route("eth0");
}

// An absent route becomes a word on both sides, which lets a failure print readable strings. No
// row may use that word as an interface name.
void AddressTest::readingRoutes()
{
    QFETCH(std::string, table);
    QFETCH(Route, route);
    QCOMPARE(net::defaultRoute(table).value_or("none"), route.value_or("none"));
}

// Exactly four decimal parts and nothing around them. Several of the refused texts are accepted by
// joinAddress in the next table, so the two parsers must not be merged.
void AddressTest::strictAddresses_data()
{
    QTest::addColumn<std::string>("text");
    QTest::addColumn<QString>("address");

    QTest::newRow("plain") << std::string("192.168.1.20") << "192.168.1.20";
    QTest::newRow("zeros") << std::string("0.0.0.0") << "0.0.0.0";
    QTest::newRow("all ones") << std::string("255.255.255.255") << "255.255.255.255";
    QTest::newRow("loopback") << std::string("127.0.0.1") << "127.0.0.1";
    QTest::newRow("empty") << std::string() << "refused";
    QTest::newRow("word") << std::string("abc") << "refused";
    QTest::newRow("part too big") << std::string("999.1.1.1") << "refused";
    QTest::newRow("256") << std::string("1.2.3.256") << "refused";
    QTest::newRow("shorthand") << std::string("127.1") << "refused";
    QTest::newRow("octal") << std::string("0177.0.0.1") << "refused";
    QTest::newRow("hex") << std::string("0x7f.0.0.1") << "refused";
    QTest::newRow("one number") << std::string("2130706433") << "refused";
    QTest::newRow("five parts") << std::string("1.2.3.4.5") << "refused";
    QTest::newRow("trailing dot") << std::string("1.2.3.4.") << "refused";
    QTest::newRow("empty part") << std::string("1..3.4") << "refused";
    QTest::newRow("sign") << std::string("+1.2.3.4") << "refused";
    QTest::newRow("leading blank") << std::string(" 1.2.3.4") << "refused";
    QTest::newRow("trailing blank") << std::string("1.2.3.4 ") << "refused";
    QTest::newRow("host name") << std::string("localhost") << "refused";
    QTest::newRow("IPv6") << std::string("::1") << "refused";
    // The explicit length of 12 counts 7 characters, the zero byte and 4 more. Without it the
    // string would end at the zero byte and hold a valid address.
    QTest::newRow("zero byte, then more") << std::string("1.2.3.4\0junk", 12) << "refused";
}

void AddressTest::strictAddresses()
{
    QFETCH(std::string, text);
    QFETCH(QString, address);
    QCOMPARE(QString::fromStdString(shown(net::parseIPv4(text))), address);
}

// These rows follow the looser classic inet_aton notation: one to four parts, each decimal, octal
// after a leading 0 or hex after 0x, with the last part filling the bytes that remain.
void AddressTest::joiningAddresses_data()
{
    QTest::addColumn<std::string>("text");
    QTest::addColumn<QString>("address");

    QTest::newRow("plain") << std::string("192.168.1.20") << "192.168.1.20";
    // This address has the same bits as INADDR_NONE, so a parser that signals failure by that
    // value could not tell it from a refusal.
    QTest::newRow("all ones typed") << std::string("255.255.255.255") << "255.255.255.255";
    QTest::newRow("zeros") << std::string("0.0.0.0") << "0.0.0.0";
    QTest::newRow("two parts") << std::string("127.1") << "127.0.0.1";
    // The last of three parts covers two bytes: 300 is 1 * 256 + 44, which gives 1.44 at the end.
    QTest::newRow("three parts") << std::string("10.1.300") << "10.1.1.44";
    // 2130706433 is 0x7F000001, so its four bytes are 127, 0, 0 and 1.
    QTest::newRow("one number") << std::string("2130706433") << "127.0.0.1";
    QTest::newRow("octal") << std::string("0177.0.0.1") << "127.0.0.1";
    QTest::newRow("hex") << std::string("0x7f.0.0.1") << "127.0.0.1";
    QTest::newRow("trailing blank") << std::string("127.0.0.1 ") << "127.0.0.1";
    QTest::newRow("empty") << std::string() << "refused";
    QTest::newRow("word") << std::string("abc") << "refused";
    QTest::newRow("part too big") << std::string("999.1.1.1") << "refused";
    QTest::newRow("256 in the last of four") << std::string("1.2.3.256") << "refused";
    // The leading zero makes the part octal, where 8 is not a digit.
    QTest::newRow("bad octal digit") << std::string("08.0.0.1") << "refused";
    QTest::newRow("five parts") << std::string("1.2.3.4.5") << "refused";
    QTest::newRow("empty part") << std::string("1..3.4") << "refused";
    QTest::newRow("letters after") << std::string("1.2.3.4x") << "refused";
    QTest::newRow("leading blank") << std::string(" 1.2.3.4") << "refused";
    QTest::newRow("host name") << std::string("localhost") << "refused";
    QTest::newRow("zero byte, then more") << std::string("1.2.3.4\0junk", 12) << "refused";
}

void AddressTest::joiningAddresses()
{
    QFETCH(std::string, text);
    QFETCH(QString, address);
    QCOMPARE(QString::fromStdString(shown(net::joinAddress(text))), address);
}

void AddressTest::thisMachine()
{
    // Only that the real look-up answers one way or the other; what it answers depends on the
    // machine, and nothing is bound to it.
    in_addr a{};
    // Preset to a value that a successful look-up must replace, so that returning true without
    // writing the address fails below.
    a.s_addr = htonl(INADDR_NONE);
    std::string error;
    if (net::hostAddress(a, error)) {
        QVERIFY(error.empty());
        QVERIFY(a.s_addr != htonl(INADDR_NONE));
        qInfo("hosting would listen on %s", net::dotted(a).c_str());
    } else {
        QVERIFY(!error.empty());
        qInfo("no address: %s", error.c_str());
    }
}

// The ranges a router must forward to, their edges on both sides.
void AddressTest::privateAddresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("isPrivate");
    const std::pair<const char*, bool> rows[] = {
        {"9.255.255.255", false},  {"10.0.0.0", true},        {"10.255.255.255", true},  {"11.0.0.0", false},
        {"172.15.255.255", false}, {"172.16.0.0", true},      {"172.31.255.255", true},  {"172.32.0.0", false},
        {"192.167.255.255", false}, {"192.168.0.0", true},    {"192.168.255.255", true}, {"192.169.0.0", false},
        {"100.63.255.255", false}, {"100.64.0.0", true},      {"100.127.255.255", true}, {"100.128.0.0", false},
        {"127.0.0.1", false},      {"198.18.0.1", false},     {"203.0.113.7", false},
    };
    // The address text doubles as the row name, so it has to stay unique within the list for a
    // failing row to be identified.
    for (const auto& [address, isPrivate] : rows)
        QTest::newRow(address) << address << isPrivate;
}

// Goes through parseIPv4 first; QVERIFY leaves the function on failure, so the optional is not
// dereferenced when it is empty.
void AddressTest::privateAddresses()
{
    QFETCH(QString, address);
    QFETCH(bool, isPrivate);
    const auto a = net::parseIPv4(address.toStdString());
    QVERIFY(a);
    QCOMPARE(net::isPrivate(*a), isPrivate);
}

// No application object is created, which is enough as no test here needs an event loop or a
// window. The moc output is included below because the Q_OBJECT class is defined in this source
// file.
QTEST_APPLESS_MAIN(AddressTest)
#include "test_address.moc"
