#pragma once

#include "net/Address.h"
#include "net/Connection.h"
#include "net/PortMap.h"
#include "net/Socket.h"

#include <chrono>
#include <mutex>

namespace net {

// What hosting does beyond listening.
struct Hosting {
    // Ask the home router to open the port while the game waits for a player (a private
    // hosting address only: a public one is reachable already, a loopback one is not meant to be).
    bool mapPort = true;
    PortMapLimits portMap;
    // A connection that has not greeted by then is closed and the game listens again: on a port
    // open to the internet, scanners connect and say nothing.
    std::chrono::milliseconds greetingLimit{10000};
};

} // namespace net

// The hosting side: listens on this computer's address and the set port, takes one player,
// answers each greeting and serves the connection. Plays black.
class listener : public net::Connection {
public:
    listener(net::Events& window, std::shared_ptr<tk::HandOff> ui, net::AddressLookup lookup = net::hostAddress,
             net::Hosting hosting = {});

    // Also closes the listening socket at once, so that hosting again can bind the same
    // address and port, and ends the port mapping.
    void stop() override;

protected:
    void Execute() override;
    void greeted() override;

private:
    // Binds to `bound` and listens; the port actually bound goes back into `bound`.
    bool listenOn(net::Socket& sock, sockaddr_in& bound);
    void stopListening();
    void startPortMap(in_addr local, int port);
    void endPortMap();

    net::AddressLookup lookup_;
    net::Hosting hosting_;
    std::mutex listenLock_;
    int listening_ = -1; // the listening descriptor while it listens, for stop()
    tk::Running<net::PortMap> portMap_; // under listenLock_
};
