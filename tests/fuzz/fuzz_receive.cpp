// Fuzzes what a peer may send through the whole connection loop, on its own thread with a real
// socket, dispatching to a window that keeps the rules of play. The pure reading of the same bytes
// is fuzzed much faster by fuzz_cutter; this target finds what only the loop can get wrong.
//
// Input: two bytes (read by fuzz_cutter, skipped here, so that both share their inputs), then the
// bytes the peer sends.
#include "Check.h"
#include "RawPeer.h"
#include "UiStandIn.h"
#include "game/Match.h"
#include "net/Connection.h"
#include "net/Socket.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

class Window : public net::Events {
public:
    bool isCurrent(const net::Connection&) const override { return true; }
    net::Settings settings() const override { return {"Host", 0, {}, 0}; }
    void sideChosen(int color) override { match.chooseSide(color); }
    void peerGreeted(const std::string& line) override
    {
        check(oneLine(line));
        match.greet();
    }
    void peerMoved(int x, int y) override
    {
        check(game::onBoard(x, y));
        if (match.playPeer(x, y))
            match.settle();
    }
    void peerRestarted() override { match.peerAsksNext(); }
    void chatReceived(const std::string& line) override { check(oneLine(line)); }
    void statusChanged(const std::string& t) override { check(oneLine(t)); }
    void errorOccurred(const std::string& t) override { check(oneLine(t)); }

    game g;
    Match match{g};
};

// The hosting side's loop on one end of a socket pair.
class Host : public net::Connection {
public:
    Host(net::Events& w, std::shared_ptr<tk::HandOff> ui, int fd) : Connection(w, std::move(ui)), fd_(fd) {}

protected:
    void Execute() override { serve(fd_, "peer", {true}); }

private:
    int fd_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const char* stream = reinterpret_cast<const char*>(data + 2);
    const std::size_t length = size - 2;

    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0)
        return 0;

    Window window;
    window.match.chooseSide(1);
    window.g.turn = 0; // the peer's turn, so its first move counts
    UiStandIn ui;
    auto host = tk::startThread<Host>(window, ui.handOff, pair[0]);
    const bool sent = sendAll(pair[1], std::string(stream, length));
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
    for (int x = 0; x < game::size; ++x)
        for (int y = 0; y < game::size; ++y)
            check(window.g.at(x, y) >= -1 && window.g.at(x, y) <= 1);
    ::close(pair[0]);
    ::close(pair[1]);
    return 0;
}
