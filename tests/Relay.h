#pragma once

// A relay on 127.0.0.1 between two copies of the game that cuts what it forwards into pieces at
// random places, with a random gap before each piece, as a long way across the internet may:
// a peer that writes a message in several writes (Nagle's algorithm then holds the rest for a
// round trip), or a lost segment that comes again 200 ms later. Plain C++.
//
// Two cuts are left out, because no receiver can tell them apart from something else:
// - a piece that begins with a kind byte (an 'r' in a text), coming later than the receiver's
//   wait: it is a new message;
// - a move cut after the first digit of its row ("7 1" of "7 14"), the rest coming later than
//   the receiver's wait: "7 1" is a whole move, and nothing is ever joined to a move.
// So the relay never cuts before an 'r' in a text or within a move's row; anywhere else it may
// cut, with any gap.

#include "Loopback.h"
#include "RawPeer.h"
#include "net/Socket.h"

#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

class Relay {
public:
    struct Gaps {
        int lowMs = 0;
        int highMs = 0;
        int cuts = 2; // at most this many cuts in each block read
    };

    // Forwards one connection made to port() to 127.0.0.1:target, in both directions.
    Relay(int target, Gaps gaps, std::uint32_t seed) : target_(target), gaps_(gaps), random_(seed)
    {
        int port = 0;
        listener_ = reservePort(port);
        if (port == 0 || ::listen(listener_.fd(), 1) != 0)
            return;
        port_ = port;
        accepter_ = std::thread([this] { serve(); });
    }

    ~Relay()
    {
        stopping_ = true;
        ::shutdown(listener_.fd(), SHUT_RDWR);
        {
            std::lock_guard lock(mutex_);
            for (const net::Socket* s : {&inner_, &outer_})
                if (s->valid())
                    ::shutdown(s->fd(), SHUT_RDWR);
        }
        if (accepter_.joinable())
            accepter_.join();
        for (std::thread& t : pumps_)
            t.join();
    }

    int port() const { return port_; }
    // Pieces forwarded so far, in both directions.
    int pieces() const { return pieces_; }

private:
    // Where the stream stands, for the cuts left out.
    struct Reading {
        enum class In { nothing, text, move } in = In::nothing;
        bool blank = false; // a move's blank has come
        bool row = false;   // a move's row has begun

        // Whether a piece may begin with `b`; then takes it in.
        bool mayBegin(unsigned char b)
        {
            if (b == 0x0A || b == 0x0B) {
                in = In::text;
                return true;
            }
            if (b == 0x0C) {
                in = In::move;
                blank = row = false;
                return true;
            }
            if (in == In::text)
                return b != 'r';
            if (b == 'r') {
                in = In::nothing;
                return true;
            }
            if (in != In::move)
                return true;
            const bool ok = !row;
            row = row || (blank && b >= '0' && b <= '9');
            blank = blank || b == ' ';
            return ok;
        }
    };

    void serve()
    {
        net::Socket inner(::accept4(listener_.fd(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!inner.valid() || stopping_)
            return;
        net::Socket outer = connectTo(target_);
        if (!outer.valid())
            return;
        const int on = 1;
        for (const net::Socket* s : {&inner, &outer})
            ::setsockopt(s->fd(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        {
            std::lock_guard lock(mutex_);
            inner_ = std::move(inner);
            outer_ = std::move(outer);
            if (stopping_) {
                ::shutdown(inner_.fd(), SHUT_RDWR);
                ::shutdown(outer_.fd(), SHUT_RDWR);
            }
        }
        std::mt19937 a2b(random_()), b2a(random_());
        pumps_.emplace_back([this, g = a2b]() mutable { pump(inner_.fd(), outer_.fd(), g); });
        pumps_.emplace_back([this, g = b2a]() mutable { pump(outer_.fd(), inner_.fd(), g); });
    }

    // Forwards from `from` to `to` until `from` ends, then ends `to`'s sending side.
    void pump(int from, int to, std::mt19937& random)
    {
        Reading reading;
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::recv(from, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            // The places a piece may begin, from the second byte on.
            std::vector<std::size_t> places;
            reading.mayBegin(static_cast<unsigned char>(buffer[0]));
            for (std::size_t i = 1; i < std::size_t(n); ++i)
                if (reading.mayBegin(static_cast<unsigned char>(buffer[i])))
                    places.push_back(i);
            std::vector<std::size_t> cuts;
            const int wanted = std::uniform_int_distribution<int>(0, gaps_.cuts)(random);
            for (int k = 0; k < wanted && !places.empty(); ++k)
                cuts.push_back(places[std::uniform_int_distribution<std::size_t>(0, places.size() - 1)(random)]);
            std::sort(cuts.begin(), cuts.end());
            cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
            cuts.push_back(std::size_t(n));
            std::size_t at = 0;
            for (std::size_t cut : cuts) {
                if (at > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(
                        std::uniform_int_distribution<int>(gaps_.lowMs, gaps_.highMs)(random)));
                if (!sendAll(to, std::string(buffer + at, cut - at)))
                    return;
                ++pieces_;
                at = cut;
            }
        }
        ::shutdown(to, SHUT_WR);
    }

    int target_;
    Gaps gaps_;
    std::mt19937 random_;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> pieces_{0};
    net::Socket listener_;
    std::mutex mutex_;
    net::Socket inner_, outer_;
    std::thread accepter_;
    std::vector<std::thread> pumps_;
};
