#pragma once

// Which address a hosted game listens on, and the reading of typed IPv4 addresses.

#include "net/Socket.h"

#include <netinet/in.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace net {

// One IPv4 address of a network interface; an interface with several addresses appears once
// for each, in the system's order.
struct Interface {
    std::string name;
    in_addr address{};
    bool up = false;
    bool loopback = false;
};

// What the machine says about its addresses.
struct HostFacts {
    std::optional<in_addr> hostName; // the first IPv4 address of the host name, if it resolved
    std::string hostNameError;       // why it did not
    std::vector<Interface> interfaces;
    std::optional<std::string> defaultRouteInterface;
};

// The host name's address, unless that is a loopback address: many systems map their own name
// to 127.0.1.1, where nobody else can join. Then the address of the interface that holds the
// default route, else the first non-loopback address of an interface that is up, else the
// loopback address after all. False, with the look-up's error text, when the host name did not
// resolve.
bool chooseHostAddress(const HostFacts& facts, in_addr& address, std::string& error);

// The interface of the default route with the lowest metric in the text of /proc/net/route;
// none when there is no default route that is up.
std::optional<std::string> defaultRoute(std::string_view routeTable);

// The facts of this machine: the host name's look-up, getifaddrs and /proc/net/route.
HostFacts gatherHostFacts();

// The address a hosted game listens on: chooseHostAddress over this machine's facts.
// Fits AddressLookup.
bool hostAddress(in_addr& address, std::string& error);

// A lookup that always gives `address`: hosting on an address chosen beforehand.
AddressLookup fixedAddress(in_addr address);
// Where a player asked hosting to listen: the address typed, or this computer's network address
// (hostAddress) when nothing was. Empty, with `error` set, when the text is no dotted IPv4 address.
AddressLookup listenLookup(const std::string& text, std::string& error);
// The lookup that keeps a hosted game on this computer (127.0.0.1).
AddressLookup loopbackAddress();

// 10/8, 172.16/12, 192.168/16 and the providers' shared 100.64/10: addresses the internet does
// not route to, so that a router must forward to them.
bool isPrivate(in_addr address);

// Strictly four decimal parts 0-255, "a.b.c.d", as an address to listen on is given.
std::optional<in_addr> parseIPv4(const std::string& text);

// An address typed to join a game: what inet_addr has always taken, shorthand included
// ("127.1", octal "0177.0.0.1", hex "0x7f.1"), but text that is no address (such as "abc",
// "999.1.1.1" or "") is refused instead of becoming 255.255.255.255. Like inet_addr, it stops
// reading at a blank, so a typed trailing blank does no harm.
std::optional<in_addr> joinAddress(const std::string& text);

} // namespace net
