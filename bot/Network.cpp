#include "bot/Network.h"

#include "player/Player.h"
#include "bot/Session.h"
#include "engine/Engine.h"
#include "table/Texts.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <thread>

namespace bot {

namespace {

int signalPipe[2] = {-1, -1};

extern "C" void onSignal(int number)
{
    const unsigned char byte = static_cast<unsigned char>(number);
    (void)!::write(signalPipe[1], &byte, 1);
}

// SIGINT and SIGTERM end the session as its end would, so that hosting closes the router's
// port behind it. A second signal changes nothing: `timeout` and a terminal's Ctrl-C may send
// one to the program and one to its process group. The handler only writes to a pipe, and a
// thread of this object turns that into a stop.
class Interruption {
public:
    explicit Interruption(Session& session)
    {
        if (::pipe2(signalPipe, O_CLOEXEC) != 0)
            return;
        watcher_ = std::thread([this, &session] {
            unsigned char byte = 0;
            if (::read(signalPipe[0], &byte, 1) == 1 && byte != 0) {
                signal_ = byte;
                session.stop();
            }
        });
        struct sigaction a{};
        a.sa_handler = onSignal;
        sigemptyset(&a.sa_mask);
        ::sigaction(SIGINT, &a, nullptr);
        ::sigaction(SIGTERM, &a, nullptr);
    }
    ~Interruption()
    {
        if (!watcher_.joinable())
            return;
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
        const unsigned char none = 0;
        (void)!::write(signalPipe[1], &none, 1);
        watcher_.join();
        ::close(signalPipe[0]);
        ::close(signalPipe[1]);
    }
    // The signal that stopped the session, or 0.
    int signal() const { return signal_; }

private:
    std::thread watcher_;
    std::atomic<int> signal_{0};
};

} // namespace

int playNetwork(const Options& options)
{
    std::string error;
    const auto turnTime = engine::levelLimits(options.level).time;
    std::unique_ptr<Player> player = options.engine.isEmpty()
                                         ? ownPlayer(options.level, options.threads)
                                         : externalPlayer(options.engine.toStdString(), turnTime, error);
    if (!player) {
        std::fprintf(stderr, "pentalink-bot: %s\n", error.c_str());
        return 1;
    }

    SessionConfig config;
    config.hosting = options.mode == Options::Mode::Host;
    config.hostLookup = options.hostLookup;
    config.hostOptions.mapPort = options.mapPort;
    config.hostOptions.greetingLimit = std::chrono::milliseconds(options.greetingLimit);
    config.joinAddress = options.address.toStdString();
    config.port = options.port;
    config.name = options.name.toUtf8().toStdString();
    if (options.engine.isEmpty())
        config.hello = texts::hello(options.level);
    config.games = options.games;
    if (!options.quiet)
        config.say = [](const std::string& line) {
            std::printf("%s\n", line.c_str());
            std::fflush(stdout);
        };
    config.complain = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
    Session session(*player, std::move(config));
    Interruption interruption(session);
    const int code = session.run();
    // Ended by a signal: the shell sees it as such.
    return interruption.signal() ? 128 + interruption.signal() : code;
}

} // namespace bot
