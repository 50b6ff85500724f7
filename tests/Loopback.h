#pragma once

// Sockets on 127.0.0.1 for tests and benchmarks: nothing here reaches any other address.

#include "RawPeer.h"
#include "net/Address.h"
#include "net/Socket.h"

#include <arpa/inet.h>
#include <sys/socket.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// The address lookup that puts a hosted game on the loopback address.
inline const net::AddressLookup loopback = net::loopbackAddress();

inline sockaddr_in local(int port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    return a;
}

// A port on 127.0.0.1 kept bound (not listening) by the returned socket, or freed at once.
inline net::Socket reservePort(int& port)
{
    net::Socket s(::socket(AF_INET, SOCK_STREAM, 0));
    sockaddr_in a = local(0);
    socklen_t size = sizeof a;
    port = 0;
    if (::bind(s.fd(), reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(s.fd(), reinterpret_cast<sockaddr*>(&a), &size) == 0)
        port = ntohs(a.sin_port);
    return s;
}

// A port on 127.0.0.1 that the system found free a moment ago.
inline int freePort()
{
    int port = 0;
    reservePort(port);
    return port;
}

// A connection to 127.0.0.1:port, or an invalid socket when it is refused.
inline net::Socket connectTo(int port)
{
    net::Socket s(::socket(AF_INET, SOCK_STREAM, 0));
    const sockaddr_in a = local(port);
    if (::connect(s.fd(), reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0)
        s.reset();
    return s;
}

// A connection to 127.0.0.1:port with the smallest receive buffer, for a peer that then reads
// nothing: what is sent to it soon fills the sender's buffer.
inline net::Socket connectWithoutReading(int port)
{
    net::Socket s(::socket(AF_INET, SOCK_STREAM, 0));
    const int small = 1;
    const sockaddr_in a = local(port);
    if (::setsockopt(s.fd(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small) != 0 ||
        ::connect(s.fd(), reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0)
        s.reset();
    return s;
}

// A port on 127.0.0.1 whose listener takes no more connections: its one-place queue is
// filled by a connection kept in `held`, so a later attempt waits unanswered. 0 on failure.
inline int unansweringPort(std::vector<net::Socket>& held)
{
    int port = 0;
    net::Socket server = reservePort(port);
    if (port == 0 || ::listen(server.fd(), 0) != 0)
        return 0;
    net::Socket filler = connectTo(port);
    if (!filler.valid())
        return 0;
    held.push_back(std::move(server));
    held.push_back(std::move(filler));
    return port;
}

// True while a socket of this machine waits for its connection to 127.0.0.1:port to be answered
// (SYN sent), as /proc/net/tcp shows.
inline bool connecting(int port)
{
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line); // the heading
    char remote[32];
    std::snprintf(remote, sizeof remote, "0100007F:%04X", port);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, peer, state;
        if (fields >> slot >> local >> peer >> state && peer == remote && state == "02")
            return true;
    }
    return false;
}
