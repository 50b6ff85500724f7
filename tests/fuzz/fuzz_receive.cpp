// Fuzzes what a peer may send: cutting received blocks into messages, and the connection loop
// dispatching them to a window.
//
// Input: two bytes that choose the size of every receive (1 to 999), then the bytes the peer sends.
#include "UiStandIn.h"
#include "game/Game.h"
#include "net/Connection.h"
#include "net/Socket.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

bool oneLine(const std::string& text)
{
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20)
            return false;
    return true;
}

void checkMessage(const net::Message& m)
{
    switch (m.kind) {
    case net::Kind::Greeting:
    case net::Kind::Chat:
        check(oneLine(m.payload));
        break;
    case net::Kind::Move: {
        for (char c : m.payload)
            check(c != '\0' && c != 'r' && c != 0x0A && c != 0x0B && c != 0x0C);
        int x = -1, y = -1;
        if (net::readMove(m.payload, x, y))
            check(x >= 0 && x <= 14 && y >= 0 && y <= 14);
        break;
    }
    case net::Kind::Restart:
        check(m.payload.empty());
        break;
    }
}

class Window : public net::Window {
public:
    bool isCurrent(const net::Connection&) const override { return true; }
    net::Settings settings() const override { return {"Host", 0, {}, 0}; }
    game& board() override { return g; }
    bool matchOver() const override { return false; }
    void setStatus(const std::string& t) override { check(oneLine(t)); }
    void appendChat(const std::string& line) override { check(oneLine(line)); }
    void drawStones() override {}
    void updateStatus() override {}
    void newMatch() override { g.clear(); }

    game g;
};

// The hosting side's loop on one end of a socket pair.
class Host : public net::Connection {
public:
    Host(net::Window& w, std::shared_ptr<tk::HandOff> ui, int fd) : Connection(w, std::move(ui)), fd_(fd) {}
    ~Host() override { join(); }

protected:
    void Execute() override { serve(fd_, "peer", {" has joined your game.", true}); }

private:
    int fd_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::size_t chunk = 1 + ((std::size_t(data[0]) << 8 | data[1]) % net::receiveSize);
    const char* stream = reinterpret_cast<const char*>(data + 2);
    const std::size_t length = size - 2;

    net::Cutter cutter;
    for (std::size_t at = 0; at < length; at += chunk)
        for (const net::Message& m : cutter.feed(stream + at, std::min(chunk, length - at)))
            checkMessage(m);
    if (auto held = cutter.flush())
        checkMessage(*held);

    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0)
        return 0;
    Window window;
    window.g.myColor = 1;
    window.g.turn = 0; // the peer's turn, so its first move counts
    UiStandIn ui;
    auto host = tk::startThread<Host>(window, ui.handOff, pair[0]);
    const bool sent = net::sendAll(pair[1], std::string(stream, length));
    ::shutdown(pair[1], SHUT_WR);
    check(sent);
    // Like a live peer, read what the host answers, or a flood of greetings fills the socket and
    // blocks the host's sends.
    char answers[4096];
    const auto drained = [&] {
        while (::recv(pair[1], answers, sizeof answers, MSG_DONTWAIT) > 0) {
        }
        return host->finished();
    };
    check(ui.pumpUntil(drained, std::chrono::seconds(10)));
    host.reset();
    for (int cell : window.g.board)
        check(cell >= -1 && cell <= 1);
    ::close(pair[0]);
    ::close(pair[1]);
    return 0;
}
