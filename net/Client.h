#pragma once

#include "net/Connection.h"

// The joining side: connects to the address and port the player typed, greets the host at
// once and serves the connection. Plays white.
class client : public net::Connection {
public:
    client(net::Window& window, std::shared_ptr<tk::HandOff> ui);
    ~client() override;

protected:
    void Execute() override;
};
