#pragma once

#include "net/Address.h"
#include "net/Connection.h"
#include "net/Socket.h"

#include <mutex>

// The hosting side: listens on this computer's address and the set port, takes one player,
// answers each greeting and serves the connection. Plays black.
class listener : public net::Connection {
public:
    listener(net::Window& window, std::shared_ptr<tk::HandOff> ui, net::AddressLookup lookup = net::hostAddress);

    // Also closes the listening socket at once, so that hosting again can bind the same
    // address and port.
    void stop() override;

protected:
    void Execute() override;

private:
    // Binds and listens; the port actually bound goes to `bound`.
    bool setUp(net::Socket& sock, sockaddr_in& bound, std::int32_t port);
    void stopListening();

    net::AddressLookup lookup_;
    std::mutex listenLock_;
    int listening_ = -1; // the listening descriptor while it listens, for stop()
};
