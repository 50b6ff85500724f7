#include "net/Connection.h"

#include "net/Text.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace net {

using Clock = std::chrono::steady_clock;

std::chrono::milliseconds holdTime(Kind kind, long rtt, long rttVariation)
{
    const auto measured = std::chrono::ceil<std::chrono::milliseconds>(std::chrono::microseconds(rtt + 4 * rttVariation));
    return std::clamp(measured, kind == Kind::Move ? movePause : textPause, longestPause);
}

Connection::Connection(Events& window, std::shared_ptr<tk::HandOff> ui)
    : tk::Thread(std::move(ui)), window_(window)
{
}

void Connection::push(Message m)
{
    {
        std::lock_guard lock(outboxLock_);
        outbox_.push_back(std::move(m));
    }
    wake_.signal();
}

void Connection::queueChat(const std::string& text)
{
    for (Message& m : chat(text))
        push(std::move(m));
}

void Connection::queueMove(const std::string& text)
{
    push({Kind::Move, text});
}

void Connection::requestRestart()
{
    if (!restartRequest.exchange(true))
        push({Kind::Restart, {}});
}

void Connection::stop()
{
    running = false;
    wake_.signal();
}

void Connection::leave()
{
    leaving_ = true;
    wake_.signal();
}

void Connection::handOff(const std::function<void()>& step)
{
    Synchronize([&] {
        if (window_.isCurrent(*this))
            step();
    });
}

bool Connection::begin(int myColor)
{
    connected = false;
    const std::string wakeError = wake_.valid() ? std::string() : std::strerror(wake_.error());
    handOff([&] { window_.sideChosen(myColor); });
    if (!wakeError.empty())
        fail(wakeError);
    return wakeError.empty();
}

bool Connection::readSettings(Settings& out)
{
    return Synchronize([&] { out = window_.settings(); });
}

void Connection::fail(const std::string& error)
{
    errorText = error;
    running = false;
    handOff([&] { window_.errorOccurred(" Error: " + errorText); });
}

void Connection::showStatus()
{
    handOff([&] { window_.statusChanged(" " + statusText); });
}

Socket Connection::openSocket()
{
    Socket sock(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    const int on = 1;
    if (!sock.valid() || ::setsockopt(sock.fd(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) {
        fail(lastError());
        sock.reset();
    }
    return sock;
}

bool Connection::wait(int fd, short events, int ms)
{
    std::vector<pollfd> p{{fd, events, 0}};
    return wait(p, ms);
}

bool Connection::wait(std::vector<pollfd>& fds, int ms)
{
    fds.push_back({wake_.fd(), POLLIN, 0});
    const int ready = ::poll(fds.data(), fds.size(), ms);
    const bool woken = ready > 0 && fds.back().revents;
    fds.pop_back();
    if (woken)
        wake_.clear();
    return ready > (woken ? 1 : 0);
}

bool Connection::send(int fd, const Message& m)
{
    const std::string data = encode(m);
    std::size_t sent = 0;
    auto progress = Clock::now();
    const std::chrono::milliseconds limit(sendLimit_.load());
    while (sent < data.size() && running) {
        const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            progress = Clock::now();
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The peer is not taking our bytes: wait for room, the stop request or the limit.
            if (Clock::now() - progress < limit) {
                wait(fd, POLLOUT, msUntil(progress + limit));
                continue;
            }
            errno = ETIMEDOUT;
        }
        const std::string error = lastError();
        connected = false;
        fail(error);
        return false;
    }
    if (m.kind == Kind::Chat || m.kind == Kind::Greeting)
        quietUntil_ = Clock::now() + textGap;
    return sent == data.size();
}

std::chrono::milliseconds Connection::holdFor(int fd, const Cutter& cutter)
{
    if (cutter.held() == Cutter::Held::bare)
        return barePause;
    tcp_info info{};
    socklen_t size = sizeof info;
    if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &size) != 0)
        info = {};
    return holdTime(cutter.heldKind().value_or(Kind::Chat), info.tcpi_rtt, info.tcpi_rttvar);
}


void Connection::serve(int fd, const std::string& peerAddress, const Side& side, Arrival arrived)
{
    Cutter& cutter = arrived.cutter;
    char buffer[receiveSize + 1];
    Clock::time_point& heldUntil = arrived.heldUntil;
    const auto until = [](int ms, Clock::time_point t) { return ms < 0 ? msUntil(t) : std::min(ms, msUntil(t)); };
    for (Message& m : arrived.messages)
        receive(std::move(m), side);
    while (running) {
        int ms = outgoingPass(fd);
        if (ms < 0 && leaving_)
            running = false;
        if (!running)
            break;
        if (cutter.timed())
            ms = until(ms, heldUntil);
        if (wait(fd, POLLIN, ms)) {
            const ssize_t n = ::recv(fd, buffer, receiveSize, 0);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
                continue;
            if (n < 0 && errno == ETIMEDOUT) {
                // The peer's machine stopped answering: no one quit, the connection failed.
                const std::string error = lastError();
                connected = false;
                fail(error);
                break;
            }
            if (n <= 0) {
                // A message held for its rest was whole: it counts before the leaving.
                if (auto held = cutter.flush())
                    receive(*held, side);
                running = false;
                connected = false;
                statusText = peerAddress + " has quit the game.";
                showStatus();
                break;
            }
            for (Message& m : cutter.feed(buffer, static_cast<std::size_t>(n)))
                receive(std::move(m), side);
            if (cutter.timed())
                heldUntil = Clock::now() + holdFor(fd, cutter);
        } else if (cutter.timed() && Clock::now() >= heldUntil) {
            if (auto held = cutter.flush())
                receive(*held, side);
        }
    }
}

void Connection::receive(Message m, const Side& side)
{
    if (m.kind == Kind::Greeting || m.kind == Kind::Chat) {
        if (m.rest)
            text_ += m.payload;
        else
            text_ = m.payload;
        m.payload = readText(text_);
        if (m.rest)
            return joined(m, side);
        namesPeer_ = m.kind == Kind::Greeting && !greeted_;
    }
    dispatch(m, side);
}

// The window is shown the text whole again: a chat line in place of the one it showed, a
// greeting as a later greeting is shown, naming the peer when it was the first.
void Connection::joined(const Message& m, const Side& side)
{
    if (m.kind == Kind::Greeting) {
        const std::string name = firstChars(m.payload, nameShown);
        if (namesPeer_)
            peerName = name;
        handOff([&] { window_.peerGreeted(name); });
    } else if (greeted_) {
        chatLine = peerName + ": " + shown(m.payload);
        handOff([&] { window_.chatContinued(chatLine); });
    }
}

void Connection::dispatch(const Message& m, const Side& side)
{
    // Play begins with the peer's greeting: a move or a restart before it counts for nothing.
    if (!greeted_ && (m.kind == Kind::Move || m.kind == Kind::Restart))
        return;
    switch (m.kind) {
    case Kind::Greeting:
    {
        // Only the first greeting is answered and names the peer: a later one is shown, but
        // neither renames the peer nor makes us queue anything.
        const bool first = !greeted_;
        greeted_ = true;
        const std::string name = firstChars(m.payload, nameShown);
        if (first)
            peerName = name;
        Synchronize([&] {
            connected = true;
            // The answer carries the nickname as it is at this moment, and is queued before
            // the window can queue anything in answer to the greeting.
            if (first && side.answersGreeting)
                push(greeting(window_.settings().playerName));
            if (window_.isCurrent(*this))
                window_.peerGreeted(name);
        });
        if (first)
            greeted();
        break;
    }
    case Kind::Chat:
        // Only a host's chat can come before its greeting (a host serves no one before theirs),
        // such as the word that its game is full: there is no name to show yet.
        chatLine = greeted_ ? peerName + ": " + shown(m.payload) : shown(m.payload);
        handOff([&] { window_.chatReceived(chatLine); });
        break;
    case Kind::Move:
    {
        int x = 0, y = 0;
        if (readMove(m.payload, x, y))
            handOff([&] { window_.peerMoved(x, y); });
        break;
    }
    case Kind::Restart:
        handOff([&] { window_.peerRestarted(); });
        break;
    }
}

int Connection::outgoingPass(int fd)
{
    while (running) {
        Message m;
        {
            std::lock_guard lock(outboxLock_);
            if (outbox_.empty())
                return -1;
            if (Clock::now() < quietUntil_)
                return std::max(1, msUntil(quietUntil_));
            m = std::move(outbox_.front());
            outbox_.pop_front();
            if (m.kind == Kind::Restart)
                restartRequest = false;
        }
        if (!send(fd, m))
            break;
    }
    return -1;
}

} // namespace net
