#pragma once

#include "net/Address.h"
#include "net/Connection.h"
#include "net/PortMap.h"
#include "net/Socket.h"

#include <chrono>
#include <mutex>
#include <optional>

namespace net {

// What hosting does beyond listening.
struct Hosting {
    // Ask the home router to open the port while the game waits for a player (a private
    // hosting address only: a public one is reachable already, a loopback one is not meant to be).
    bool mapPort = true;
    PortMapLimits portMap;
    // A connection that has not greeted by then is closed: on a port open to the internet,
    // scanners connect and say nothing.
    std::chrono::milliseconds greetingLimit{10000};
};

} // namespace net

// The hosting side: listens on this computer's address and the set port, takes the first
// connection to greet as its player, answers each greeting and serves the connection. Plays
// black. Whoever connects while the game is in play is told that it is full.
class listener : public net::Connection {
public:
    listener(net::Events& window, std::shared_ptr<tk::HandOff> ui, net::AddressLookup lookup = net::hostAddress,
             net::Hosting hosting = {});
    ~listener() override;

    // Also closes the listening socket at once, so that hosting again can bind the same
    // address and port, and ends the port mapping.
    void stop() override;

protected:
    void Execute() override;
    void greeted() override;

private:
    struct Waiting;
    class Full;

    // Binds to `bound` and listens; the port actually bound goes back into `bound`.
    bool listenOn(net::Socket& sock, sockaddr_in& bound);
    // Keeps the door while connections wait to greet; the first whose greeting has come, or
    // none after a stop or a failure.
    std::optional<Waiting> admit(int listening, const std::string& started, std::chrono::seconds vanishAfter);
    void startPortMap(in_addr local, int port);
    // From now on, whoever connects is told that the game is full.
    void answerLateComers(int listening, const std::string& hostName);
    // Ends the port mapping and the answering of late comers; stop() no longer reaches the
    // listening socket.
    void closeDoor();

    net::AddressLookup lookup_;
    net::Hosting hosting_;
    std::mutex listenLock_;
    int listening_ = -1; // the listening descriptor while it listens, for stop()
    tk::Running<net::PortMap> portMap_; // under listenLock_
    tk::Running<Full> full_;            // under listenLock_
};
