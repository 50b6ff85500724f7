/*
 * Picks the IPv4 address a hosted game listens on and reads typed addresses. gatherHostFacts
 * queries the system and chooseHostAddress decides from those facts alone; hostAddress joins the
 * two. A lookup is either hostAddress itself, which queries the system when called, or a closure
 * over an address fixed beforehand. An in_addr holds network byte order, so the range checks
 * convert with ntohl first.
 */
#include "net/Address.h"

#include "net/Socket.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <net/route.h>
#include <netdb.h>
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>

namespace net {

namespace {

// The first IPv4 address of this computer's host name.
bool hostNameAddress(in_addr& address, std::string& error)
{
    // The last byte is kept out of gethostname's reach, so even a truncated name ends in a zero.
    char name[200] = {};
    if (::gethostname(name, sizeof name - 1) != 0) {
        error = lastError();
        return false;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int rc = ::getaddrinfo(name, nullptr, &hints, &found);
    if (rc != 0) {
        // EAI_SYSTEM leaves the real reason in errno, which gai_strerror cannot tell.
        error = rc == EAI_SYSTEM ? lastError() : std::string(::gai_strerror(rc));
        return false;
    }
    bool ok = false;
    for (addrinfo* a = found; a; a = a->ai_next) {
        if (a->ai_family == AF_INET && a->ai_addr) {
            address = reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr;
            ok = true;
            break;
        }
    }
    ::freeaddrinfo(found);
    if (!ok)
        error = ::gai_strerror(EAI_NONAME);
    return ok;
}

bool isLoopback(in_addr a)
{
    return (ntohl(a.s_addr) >> 24) == 127;
}

bool usable(const Interface& i)
{
    return i.up && !i.loopback && !isLoopback(i.address);
}

template <typename T>
bool number(const std::string& text, T& value, int base)
{
    const char* end = text.data() + text.size();
    const auto [at, ec] = std::from_chars(text.data(), end, value, base);
    // from_chars stops at the first character it cannot read, so the end must be reached too:
    // "12x" in base 10 is refused.
    return ec == std::errc() && at == end;
}

// Text with a zero byte inside would be cut short by the C functions, and then pass.
bool hasZero(const std::string& text)
{
    return text.find('\0') != std::string::npos;
}

} // namespace

bool chooseHostAddress(const HostFacts& facts, in_addr& address, std::string& error)
{
    if (!facts.hostName) {
        error = facts.hostNameError;
        return false;
    }
    address = *facts.hostName;
    if (!isLoopback(address))
        return true;
    if (facts.defaultRouteInterface) {
        for (const Interface& i : facts.interfaces) {
            if (i.name == *facts.defaultRouteInterface && usable(i)) {
                address = i.address;
                return true;
            }
        }
    }
    // Reached also when the default route's interface is listed without a usable address.
    for (const Interface& i : facts.interfaces) {
        if (usable(i)) {
            address = i.address;
            return true;
        }
    }
    // The host name's loopback address is still in place and counts as success.
    return true;
}

std::optional<std::string> defaultRoute(std::string_view routeTable)
{
    std::optional<std::string> best;
    unsigned long bestMetric = 0;
    std::istringstream lines{std::string(routeTable)};
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        std::string name, destination, gateway, flagsText, refCount, use, metricText, mask;
        // The table's heading has enough words to pass here; its second word fails the destination
        // test below.
        if (!(in >> name >> destination >> gateway >> flagsText >> refCount >> use >> metricText >> mask))
            continue;
        unsigned flags = 0;
        unsigned long metric = 0;
        if (destination != "00000000" || mask != "00000000" || !number(flagsText, flags, 16) ||
            !(flags & RTF_UP) || !number(metricText, metric, 10))
            continue;
        // Strictly less, so the earlier of two equal metrics stays: of 100, 50, 50 the second row
        // wins.
        if (!best || metric < bestMetric) {
            best = name;
            bestMetric = metric;
        }
    }
    return best;
}

HostFacts gatherHostFacts()
{
    HostFacts facts;
    in_addr named{};
    // A failed look-up does not end the gathering: hostName stays empty and the error text is kept
    // beside it.
    if (hostNameAddress(named, facts.hostNameError))
        facts.hostName = named;

    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) == 0) {
        for (const ifaddrs* i = list; i; i = i->ifa_next) {
            // getifaddrs may list an interface with a null address, so that is tested before the
            // family.
            if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET)
                continue;
            facts.interfaces.push_back({i->ifa_name, reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr,
                                        (i->ifa_flags & IFF_UP) != 0, (i->ifa_flags & IFF_LOOPBACK) != 0});
        }
        ::freeifaddrs(list);
    }

    std::ifstream routes("/proc/net/route");
    // If the file cannot be opened the text is empty, which gives no default route.
    const std::string table{std::istreambuf_iterator<char>(routes), std::istreambuf_iterator<char>()};
    facts.defaultRouteInterface = defaultRoute(table);
    return facts;
}

bool hostAddress(in_addr& address, std::string& error)
{
    return chooseHostAddress(gatherHostFacts(), address, error);
}

bool isPrivate(in_addr address)
{
    const std::uint32_t a = ntohl(address.s_addr);
    const auto in = [a](std::uint32_t net, int bits) { return (a >> (32 - bits)) == (net >> (32 - bits)); };
    return in(0x0A000000, 8) || in(0xAC100000, 12) || in(0xC0A80000, 16) || in(0x64400000, 10);
}

std::optional<in_addr> parseIPv4(const std::string& text)
{
    in_addr a{};
    if (hasZero(text) || ::inet_pton(AF_INET, text.c_str(), &a) != 1)
        return std::nullopt;
    return a;
}

std::optional<in_addr> joinAddress(const std::string& text)
{
    in_addr a{};
    if (hasZero(text) || ::inet_aton(text.c_str(), &a) == 0)
        return std::nullopt;
    return a;
}

AddressLookup fixedAddress(in_addr address)
{
    // Captured by value, so the lookup can outlive this call.
    return [address](in_addr& out, std::string&) {
        out = address;
        return true;
    };
}

AddressLookup listenLookup(const std::string& text, std::string& error)
{
    if (text.empty())
        return hostAddress;
    const auto chosen = parseIPv4(text);
    if (!chosen) {
        error = "\"" + text + "\" is not a dotted IPv4 address such as 192.168.1.20";
        return {};
    }
    return fixedAddress(*chosen);
}

AddressLookup loopbackAddress()
{
    in_addr a{};
    a.s_addr = htonl(INADDR_LOOPBACK);
    return fixedAddress(a);
}

} // namespace net
