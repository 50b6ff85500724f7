#include "net/Protocol.h"

#include "net/Text.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace net {
namespace {

bool startsMessage(unsigned char b)
{
    return b == 0x0A || b == 0x0B || b == 0x0C;
}

// Index of the first byte at or after `from` that ends the payload of a message of kind `k`:
// a kind byte or a zero byte, and for a move also the restart letter after its numbers.
std::size_t payloadEnd(Kind k, const char* s, std::size_t size, std::size_t from)
{
    while (from < size) {
        const auto b = static_cast<unsigned char>(s[from]);
        if (startsMessage(b) || b == 0 || (k == Kind::Move && b == static_cast<unsigned char>(Kind::Restart)))
            break;
        ++from;
    }
    return from;
}

Message finished(Message m)
{
    if (m.kind != Kind::Move)
        m.payload = clean(std::move(m.payload));
    return m;
}

} // namespace

std::string encode(const Message& m)
{
    std::string out(1, static_cast<char>(m.kind));
    out += m.payload;
    return out;
}

std::string clean(std::string text)
{
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20)
            c = ' ';
    return text;
}

Message greeting(const std::string& name)
{
    return {Kind::Greeting, clean(name.substr(0, fitting(name, maxText)))};
}

std::vector<Message> chat(const std::string& text)
{
    std::vector<Message> out;
    const std::string t = clean(text);
    for (std::size_t at = 0; at < t.size();) {
        const std::size_t size = fitting(std::string_view(t).substr(at), maxText);
        out.push_back({Kind::Chat, t.substr(at, size)});
        at += size;
    }
    return out;
}

Message move(int column, int row)
{
    return {Kind::Move, std::to_string(column) + " " + std::to_string(row)};
}

bool readMove(const std::string& payload, int& column, int& row)
{
    const char* p = payload.c_str();
    long values[2];
    for (long& v : values) {
        char* end = nullptr;
        errno = 0;
        v = std::strtol(p, &end, 0);
        if (end == p || errno == ERANGE)
            return false;
        p = end;
    }
    if (values[0] < 0 || values[0] > 14 || values[1] < 0 || values[1] > 14)
        return false;
    column = static_cast<int>(values[0]);
    row = static_cast<int>(values[1]);
    return true;
}

bool finalMove(const std::string& payload)
{
    // A sender writes at most "14 14". Looking no further keeps a long move, held over many
    // small receives, from costing a copy of itself at each one.
    if (payload.size() > 5)
        return false;
    const std::size_t blank = payload.find(' ');
    if (blank == std::string::npos)
        return false;
    const std::string row = payload.substr(blank + 1);
    const auto decimal = [](const std::string& n) {
        return !n.empty() && n.size() <= 2 && (n.size() == 1 || n[0] != '0') &&
               std::all_of(n.begin(), n.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    int column = 0, r = 0;
    // Only a row of "1" may still grow into another row (10 to 14).
    return decimal(payload.substr(0, blank)) && decimal(row) && row != "1" && readMove(payload, column, r);
}

Cutter::Held Cutter::judge() const
{
    if (dropping_)
        return Held::whole;
    if (!held_)
        return Held::none;
    const Message& m = *held_;
    int column = 0, row = 0;
    switch (m.kind) {
    case Kind::Greeting:
        return m.payload.empty() ? Held::bare : Held::whole;
    case Kind::Chat:
        return m.payload.empty() ? Held::partial : Held::whole;
    default:
        // A move longer than any sender writes is not waited for: reading it at every receive
        // would cost a copy of it each time.
        return m.payload.size() > 16 || readMove(m.payload, column, row) ? Held::whole : Held::partial;
    }
}

std::vector<Message> Cutter::feed(const char* data, std::size_t size)
{
    std::vector<Message> out;
    std::size_t i = 0;
    // Goes on with the held message from i, in place: it comes out when it ends within the data
    // or grows too long, and stays held when it runs to the end of the data.
    auto take = [&] {
        Message& m = *held_;
        const std::size_t end = payloadEnd(m.kind, data, size, i);
        const bool runs = end == size;
        const std::size_t room = maxMessage - (m.rest ? openSize_ : 0) - m.payload.size();
        bool done = true;
        if (end - i > room) {
            m.payload.append(data + i, room);
            if (runs)
                dropping_ = m.kind;
        } else {
            m.payload.append(data + i, end - i);
            done = !runs || (m.kind == Kind::Move && finalMove(m.payload));
        }
        if (done) {
            out.push_back(finished(std::move(m)));
            held_.reset();
        }
        i = end;
    };

    const auto first = size > 0 ? static_cast<unsigned char>(data[0]) : 0;
    if (open_ && first != 0 && !startsMessage(first) && first != static_cast<unsigned char>(Kind::Restart) &&
        openSize_ < maxMessage) {
        held_.emplace(Message{*open_, {}, true});
        take();
    } else if (dropping_) {
        i = payloadEnd(*dropping_, data, size, 0);
        if (i < size)
            dropping_.reset();
    } else if (held_) {
        take();
    }
    open_.reset();

    while (i < size) {
        const auto b = static_cast<unsigned char>(data[i]);
        if (startsMessage(b)) {
            ++i;
            held_.emplace(Message{Kind(b), {}});
            take();
        } else if (b == static_cast<unsigned char>(Kind::Restart)) {
            out.push_back({Kind::Restart, {}});
            ++i;
        } else {
            // No known kind (or a zero byte): skip to the next message.
            ++i;
            while (i < size && !startsMessage(static_cast<unsigned char>(data[i])))
                ++i;
        }
    }
    state_ = judge();
    return out;
}

std::optional<Message> Cutter::flush()
{
    dropping_.reset();
    state_ = Held::none;
    if (!held_)
        return std::nullopt;
    Message m = finished(std::move(*held_));
    held_.reset();
    if (m.kind == Kind::Greeting || m.kind == Kind::Chat) {
        openSize_ = (m.rest ? openSize_ : 0) + m.payload.size();
        open_ = m.kind;
    }
    return m;
}

} // namespace net
