#pragma once

#include "net/Wake.h"
#include "thread/Thread.h"

#include <netinet/in.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>

namespace net {

// How long the router is asked for, and how long it may take to answer.
struct PortMapLimits {
    std::chrono::milliseconds answer{3000};  // no answer by then: no router opened the port
    std::chrono::milliseconds discovery{2000}; // of that, the search for a UPnP router
    std::chrono::seconds lease{3600};        // renewed at half time while the mapping is wanted
    // The description of the UPnP router to ask, instead of searching for one (for tests).
    std::string router;
};

// Asks the home router to forward a TCP port from its internet side to this computer, first
// over UPnP (libminiupnpc), then, when no UPnP router answers, over NAT-PMP (libnatpmp). The
// mapping is held, its lease renewed, until stop(), which also deletes it: a mapping outlives
// the game only when the program dies, and then only until its lease runs out.
class PortMap : public tk::Thread {
public:
    // Called on this thread with a line for the player: once with where friends can join, or
    // why they cannot, and again when the router fails to renew the mapping. Not called when a
    // stop comes first.
    using Report = std::function<void(const std::string& line)>;

    PortMap(std::shared_ptr<tk::HandOff> ui, in_addr local, int port, Report report, PortMapLimits limits = {});

    // Cuts any wait short; the thread deletes the mapping, if there is one, and ends.
    void stop() override;

protected:
    void Execute() override;

private:
    class Upnp;
    class NatPmp;
    // Waits until `fd` is readable (-1: none), `until` or the stop request; true when `fd` is.
    bool wait(int fd, std::chrono::steady_clock::time_point until);

    in_addr local_;
    int port_;
    Report report_;
    PortMapLimits limits_;
    Wake wake_;
    std::atomic<bool> running_{true};
};

} // namespace net
