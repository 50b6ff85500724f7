#pragma once

#include "net/Wake.h"

#include <netinet/in.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace net {

// Finds a host name's IPv4 address, or says why not (the resolver's own words). Blocks.
using NameResolver = std::function<bool(const std::string& name, in_addr& address, std::string& error)>;

// getaddrinfo for AF_INET. Names under .invalid are refused without asking anyone, as such
// names are meant to be.
bool resolveIPv4(const std::string& name, in_addr& address, std::string& error);

// Text of digits and dots only, which is meant as an address, never as a name.
bool numeric(const std::string& text);

// One look-up on a thread of its own. getaddrinfo cannot be cut short, so a caller that stops
// waiting just lets go of this object: the thread finishes alone, within the resolver's own
// time-outs, and the state it shares with the caller goes with the last of the two.
class NameLookup {
public:
    NameLookup(const std::string& name, const NameResolver& resolver);
    ~NameLookup();
    NameLookup(const NameLookup&) = delete;
    NameLookup& operator=(const NameLookup&) = delete;

    // Readable once the answer is there.
    int fd() const;
    // True with the answer once it is there.
    bool answer(bool& found, in_addr& address, std::string& error) const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace net
