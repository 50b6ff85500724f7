#pragma once

#include "net/Connection.h"

// The joining side: connects to the address and port the player typed, greets the host at
// once and serves the connection. Plays white.
class client : public net::Connection {
public:
    // A host that does not answer within `connectLimit` is given up.
    client(net::Window& window, std::shared_ptr<tk::HandOff> ui,
           std::chrono::milliseconds connectLimit = std::chrono::seconds(10));

protected:
    void Execute() override;

private:
    bool connectTo(int fd, const sockaddr_in& host);

    std::chrono::milliseconds connectLimit_;
};
