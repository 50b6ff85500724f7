#include "net/PortMap.h"

#include "net/Address.h"
#include "net/Socket.h"

#include <arpa/inet.h>
#include <miniupnpc/miniupnpc.h>
#include <miniupnpc/upnpcommands.h>
#include <natpmp.h>
#include <poll.h>

#include <algorithm>
#include <optional>

namespace net {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A UPnP Internet Gateway Device, once one has answered the search.
class PortMap::Upnp {
public:
    ~Upnp()
    {
        if (found_)
            FreeUPNPUrls(&urls_);
    }

    // Searches in rounds of a second (the shortest the library waits), as many as fit in
    // `limit`, so that a stop is seen between them. Each round asks for every kind of gateway.
    bool find(const PortMap& map, std::chrono::milliseconds limit)
    {
        static const char* const kinds[] = {"urn:schemas-upnp-org:device:InternetGatewayDevice:1",
                                            "urn:schemas-upnp-org:device:InternetGatewayDevice:2",
                                            "urn:schemas-upnp-org:service:WANIPConnection:1",
                                            "urn:schemas-upnp-org:service:WANPPPConnection:1", nullptr};
        if (!map.limits_.router.empty()) {
            char lan[64] = {};
            found_ = UPNP_GetIGDFromUrl(map.limits_.router.c_str(), &urls_, &data_, lan, sizeof lan) == 1;
            return found_;
        }
        const std::string from = dotted(map.local_);
        UPNPDev* devices = nullptr;
        for (auto round = 0ms; !devices && map.running_ && round < limit; round += 1000ms) {
            int error = 0;
            devices = upnpDiscoverDevices(kinds, 1000, from.c_str(), nullptr, UPNP_LOCAL_PORT_ANY, 0, 2, &error, 1);
        }
        if (!devices)
            return false;
        char lan[64] = {};
#if MINIUPNPC_API_VERSION >= 18
        // Since API 18 (miniupnpc 2.2.8) the search gives the router's own (WAN) address too,
        // which it asked a connected gateway for; external() then need not ask again.
        char wan[64] = {};
        const int kind = UPNP_GetValidIGD(devices, &urls_, &data_, lan, sizeof lan, wan, sizeof wan - 1);
        if (kind == 1 || kind == 2)
            wan_ = parseIPv4(wan);
        // 1: connected; 2: connected, but its address looked reserved to the library (198.18.0.0/15
        // does); 3: a gateway that says it is not connected, which API 17 counted in its 2. The
        // address is judged below. 4: no gateway.
        const int lastGateway = 3;
#else
        const int kind = UPNP_GetValidIGD(devices, &urls_, &data_, lan, sizeof lan);
        // 1: connected; 2: a gateway, connected by its own account but with an address reserved to
        // the library (198.18.0.0/15 is), or not connected; the address is judged below. 3: no gateway.
        const int lastGateway = 2;
#endif
        freeUPNPDevlist(devices);
        if (kind <= 0) // -1: out of memory, the structures not set
            return false;
        found_ = true;
        return kind <= lastGateway;
    }

    std::optional<in_addr> external()
    {
        if (wan_)
            return wan_;
        char text[40] = {};
        if (UPNP_GetExternalIPAddress(urls_.controlURL, data_.first.servicetype, text) != UPNPCOMMAND_SUCCESS)
            return std::nullopt;
        return parseIPv4(text);
    }

    bool map(in_addr local, int port, std::chrono::seconds lease)
    {
        const std::string p = std::to_string(port), client = dotted(local);
        const auto add = [&](std::chrono::seconds l) {
            return UPNP_AddPortMapping(urls_.controlURL, data_.first.servicetype, p.c_str(), p.c_str(),
                                       client.c_str(), "Pentalink", "TCP", nullptr, std::to_string(l.count()).c_str());
        };
        if (!permanent_) {
            const int answer = add(lease);
            // Some routers only keep mappings until they are deleted; a permanent one needs no renewal.
            permanent_ = answer == onlyPermanentLeases;
            if (!permanent_)
                return answer == UPNPCOMMAND_SUCCESS;
        }
        return add(std::chrono::seconds(0)) == UPNPCOMMAND_SUCCESS;
    }

    // The router keeps the mapping until it is deleted.
    bool permanent() const { return permanent_; }

    void unmap(int port)
    {
        const std::string p = std::to_string(port);
        UPNP_DeletePortMapping(urls_.controlURL, data_.first.servicetype, p.c_str(), "TCP", nullptr);
    }

private:
    static constexpr int onlyPermanentLeases = 725; // the router's answer to a lease of limited time

    UPNPUrls urls_{};
    IGDdatas data_{};
    std::optional<in_addr> wan_; // the router's address, as the search gave it
    bool found_ = false;
    bool permanent_ = false;
};

// NAT-PMP with the default gateway; the requests wait in poll, so a stop cuts them short.
class PortMap::NatPmp {
public:
    explicit NatPmp(PortMap& map) : map_(map), open_(initnatpmp(&n_, 0, 0) == 0) {}
    ~NatPmp()
    {
        if (open_)
            closenatpmp(&n_);
    }

    std::optional<in_addr> external(Clock::time_point until)
    {
        natpmpresp_t r{};
        if (!open_ || sendpublicaddressrequest(&n_) < 0 || !answer(r, until))
            return std::nullopt;
        return r.pnu.publicaddress.addr;
    }

    // The public port the router gave, or none.
    std::optional<int> map(int port, std::chrono::seconds lease, Clock::time_point until)
    {
        natpmpresp_t r{};
        const auto p = static_cast<std::uint16_t>(port);
        if (sendnewportmappingrequest(&n_, NATPMP_PROTOCOL_TCP, p, p, static_cast<std::uint32_t>(lease.count())) < 0)
            return std::nullopt;
        asked = true;
        if (!answer(r, until))
            return std::nullopt;
        return r.pnu.newportmapping.mappedpublicport;
    }

    // A mapping was asked for: the router may hold one even when its answer did not arrive.
    bool asked = false;

    void unmap(int port)
    {
        natpmpresp_t r{};
        const auto p = static_cast<std::uint16_t>(port);
        // A lifetime of 0 deletes. The stop has come already, so this waits on its own bound.
        if (sendnewportmappingrequest(&n_, NATPMP_PROTOCOL_TCP, p, 0, 0) >= 0)
            answer(r, Clock::now() + std::chrono::seconds(1), false);
    }

private:
    bool answer(natpmpresp_t& r, Clock::time_point until, bool stoppable = true)
    {
        for (;;) {
            const int got = readnatpmpresponseorretry(&n_, &r);
            if (got != NATPMP_TRYAGAIN)
                return got >= 0;
            timeval t{};
            getnatpmprequesttimeout(&n_, &t);
            const auto retry = Clock::now() + std::chrono::seconds(t.tv_sec) + std::chrono::microseconds(t.tv_usec);
            const auto next = std::min(retry, until);
            if (stoppable) {
                map_.wait(n_.s, next);
                if (!map_.running_)
                    return false;
            } else {
                pollfd p{n_.s, POLLIN, 0};
                ::poll(&p, 1, msUntil(next));
            }
            if (Clock::now() >= until)
                return false;
        }
    }

    PortMap& map_;
    natpmp_t n_{};
    bool open_;
};

PortMap::PortMap(std::shared_ptr<tk::HandOff> ui, in_addr local, int port, Report report, PortMapLimits limits)
    : tk::Thread(std::move(ui)), local_(local), port_(port), report_(std::move(report)), limits_(limits)
{
}

void PortMap::stop()
{
    running_ = false;
    wake_.signal();
}

bool PortMap::wait(int fd, Clock::time_point until)
{
    pollfd p[2] = {{wake_.fd(), POLLIN, 0}, {fd, POLLIN, 0}};
    if (::poll(p, fd >= 0 ? 2 : 1, msUntil(until)) <= 0)
        return false;
    if (p[0].revents)
        wake_.clear();
    return fd >= 0 && p[1].revents != 0;
}

void PortMap::Execute()
{
    const auto start = Clock::now();
    const auto answerBy = start + limits_.answer;
    std::optional<in_addr> external;
    std::optional<int> publicPort;

    Upnp upnp;
    std::optional<NatPmp> natpmp;
    const bool viaUpnp = upnp.find(*this, limits_.discovery);
    if (viaUpnp) {
        external = upnp.external();
        if (external && !isPrivate(*external) && running_ && upnp.map(local_, port_, limits_.lease))
            publicPort = port_;
    } else if (running_) {
        natpmp.emplace(*this);
        external = natpmp->external(answerBy);
        if (external && !isPrivate(*external) && running_)
            publicPort = natpmp->map(port_, limits_.lease, answerBy);
    }
    const auto renew = [&] {
        if (viaUpnp)
            return upnp.map(local_, port_, limits_.lease);
        return natpmp->map(port_, limits_.lease, Clock::now() + limits_.answer).has_value();
    };
    const auto unmap = [&] {
        if (viaUpnp)
            upnp.unmap(port_);
        else
            natpmp->unmap(port_);
    };

    if (running_ && report_) {
        if (publicPort)
            report_("*** Friends on the internet can join at " + dotted(*external) + ", port " +
                    std::to_string(*publicPort) + ".");
        else if (external && isPrivate(*external))
            report_("*** The router's own address " + dotted(*external) +
                    " is private: it sits behind another router or the provider's, so friends on the "
                    "internet cannot join here.");
        else
            report_("*** No router opened the port: friends outside this network can join only if you "
                    "forward TCP port " + std::to_string(port_) + " to this computer (" + dotted(local_) + ").");
    }
    if (!publicPort) {
        if (natpmp && natpmp->asked)
            natpmp->unmap(port_);
        return;
    }
    // Renewed at half the lease while the game waits, and deleted once it no longer does. A
    // failed renewal is told once and tried again at a tenth of the lease, while the mapping
    // still holds.
    const std::chrono::milliseconds lease = limits_.lease;
    const bool renews = !(viaUpnp && upnp.permanent());
    bool failed = false;
    auto next = Clock::now() + lease / 2;
    while (running_) {
        wait(-1, renews ? next : Clock::time_point::max());
        if (!running_ || !renews || Clock::now() < next)
            continue;
        const bool renewed = renew();
        if (!renewed && !failed && running_ && report_)
            report_("*** The router did not renew the opening of port " + std::to_string(port_) +
                    "; asking it again.");
        failed = !renewed;
        next = Clock::now() + (renewed ? lease / 2 : lease / 10);
    }
    unmap();
}

} // namespace net
