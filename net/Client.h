#pragma once

#include "net/Connection.h"
#include "net/Lookup.h"

// The joining side: connects to the address and port the player typed (a host name is looked
// up first), greets the host at once and serves the connection. Plays white.
class client : public net::Connection {
public:
    // A host that has not answered within `joinLimit`, its name's look-up included, is given up.
    client(net::Events& window, std::shared_ptr<tk::HandOff> ui,
           std::chrono::milliseconds joinLimit = std::chrono::seconds(10),
           net::NameResolver resolver = net::resolveIPv4);

protected:
    void Execute() override;

private:
    using Clock = std::chrono::steady_clock;
    // The address typed or looked up; none after the failure procedure or a stop.
    std::optional<in_addr> hostAddress(const std::string& text, Clock::time_point deadline);
    bool connectTo(int fd, const sockaddr_in& host, Clock::time_point deadline);
    // Milliseconds left until `deadline`, at least 0.
    static int left(Clock::time_point deadline);

    std::chrono::milliseconds joinLimit_;
    net::NameResolver resolver_;
};
