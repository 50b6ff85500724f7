#include "net/Connection.h"

#include "game/Game.h"
#include "net/Socket.h"

#include <sys/socket.h>

namespace net {

Connection::Connection(Window& window, std::shared_ptr<tk::HandOff> ui)
    : tk::Thread(std::move(ui)), window_(window)
{
}

Connection::~Connection()
{
    join();
}

void Connection::queueChat(const std::string& text)
{
    std::lock_guard lock(outboxLock_);
    for (Message& m : chat(text))
        outbox_.push_back(std::move(m));
}

void Connection::queueMove(const std::string& text)
{
    std::lock_guard lock(outboxLock_);
    outbox_.push_back({Kind::Move, text});
}

void Connection::requestRestart()
{
    std::lock_guard lock(outboxLock_);
    if (!restartRequest.exchange(true))
        outbox_.push_back({Kind::Restart, {}});
}

std::vector<Message> Connection::queued()
{
    std::lock_guard lock(outboxLock_);
    return {outbox_.begin(), outbox_.end()};
}

void Connection::stop()
{
    running = false;
}

void Connection::handOff(const std::function<void()>& step)
{
    Synchronize([&] {
        if (window_.isCurrent(*this))
            step();
    });
}

void Connection::startHandOff(int myColor)
{
    connected = false;
    handOff([&] {
        game& g = window_.board();
        g.myColor = myColor;
        g.turn = 1;
    });
}

bool Connection::readSettings(Settings& out)
{
    return Synchronize([&] { out = window_.settings(); });
}

void Connection::showError()
{
    running = false;
    handOff([&] {
        window_.setStatus(" Error: " + errorText);
        window_.updateStatus();
    });
}

void Connection::showStatus()
{
    handOff([&] {
        window_.setStatus(" " + statusText);
        window_.updateStatus();
    });
}

void Connection::showChat()
{
    handOff([&] {
        window_.appendChat(chatLine);
        window_.updateStatus();
    });
}

void Connection::fail(const std::string& error)
{
    errorText = error;
    showError();
}

Socket Connection::openSocket()
{
    Socket sock(::socket(AF_INET, SOCK_STREAM, 0));
    const int on = 1;
    if (!sock.valid() || ::setsockopt(sock.fd(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) {
        fail(lastError());
        sock.reset();
    }
    return sock;
}

bool Connection::send(int fd, const Message& m)
{
    if (sendAll(fd, encode(m)))
        return true;
    const std::string error = lastError();
    connected = false;
    fail(error);
    return false;
}

void Connection::serve(int fd, const std::string& peerAddress, const Side& side)
{
    Cutter cutter;
    char buffer[receiveSize + 1];
    while (running) {
        if (readable(fd, pollMs)) {
            const ssize_t n = ::recv(fd, buffer, receiveSize, 0);
            if (n <= 0) {
                running = false;
                connected = false;
                statusText = peerAddress + " has quit the game.";
                showStatus();
                break;
            }
            for (const Message& m : cutter.feed(buffer, static_cast<std::size_t>(n)))
                dispatch(fd, m, side);
        } else {
            if (auto held = cutter.flush())
                dispatch(fd, *held, side);
            outgoingPass(fd);
        }
    }
}

void Connection::dispatch(int fd, const Message& m, const Side& side)
{
    switch (m.kind) {
    case Kind::Greeting:
    {
        chatLine = "*** " + m.payload + side.greetingWording;
        std::string ownName;
        const bool ran = Synchronize([&] {
            connected = true;
            // The answer carries the nickname as it is at this moment.
            ownName = window_.settings().playerName;
            if (!window_.isCurrent(*this))
                return;
            window_.board().started = 1;
            window_.appendChat(chatLine);
            window_.updateStatus();
        });
        peerName = m.payload;
        if (side.answersGreeting && ran)
            send(fd, greeting(ownName));
        break;
    }
    case Kind::Chat:
        chatLine = peerName + ": " + m.payload;
        showChat();
        break;
    case Kind::Move:
        applyMove(m.payload);
        break;
    case Kind::Restart:
        handOff([&] {
            window_.newMatch();
            window_.peerActivity();
        });
        break;
    }
}

void Connection::applyMove(const std::string& payload)
{
    int x = 0, y = 0;
    if (!readMove(payload, x, y))
        return;
    handOff([&] {
        game& g = window_.board();
        // Only a move the peer may make counts: in its turn, during a match, on a free cell.
        if (g.turn == g.myColor || window_.matchOver() || !g.isFree(x, y))
            return;
        g.place(g.turn, x, y);
        g.nextTurn();
        window_.drawStones();
        window_.peerActivity();
        window_.setStatus(" " + statusText);
        window_.updateStatus();
    });
}

void Connection::outgoingPass(int fd)
{
    bool afterText = false;
    for (;;) {
        Message m;
        {
            std::lock_guard lock(outboxLock_);
            if (outbox_.empty())
                return;
            // A restart byte right behind a text could be read as the text's last letter:
            // it waits for the next pass.
            if (outbox_.front().kind == Kind::Restart && afterText)
                return;
            m = std::move(outbox_.front());
            outbox_.pop_front();
            if (m.kind == Kind::Restart)
                restartRequest = false;
        }
        if (!send(fd, m))
            return;
        afterText = m.kind == Kind::Chat;
    }
}

} // namespace net
