#include "net/Protocol.h"

#include <cerrno>
#include <cstdlib>

namespace net {
namespace {

// A move payload held back at the end of a full block is at most this long; anything
// longer is no move we could read and is dispatched as it stands.
constexpr std::size_t maxHeldMove = 16;

bool startsMessage(unsigned char b)
{
    return b == 0x0A || b == 0x0B || b == 0x0C;
}

// Index of the first byte at or after `from` that ends a text: a kind byte or a zero byte.
std::size_t textEnd(const std::string& s, std::size_t from)
{
    while (from < s.size() && !startsMessage(s[from]) && s[from] != '\0')
        ++from;
    return from;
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
    return {Kind::Greeting, clean(name.substr(0, maxText))};
}

std::vector<Message> chat(const std::string& text)
{
    std::vector<Message> out;
    const std::string t = clean(text);
    for (std::size_t at = 0; at < t.size(); at += maxText)
        out.push_back({Kind::Chat, t.substr(at, maxText)});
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

std::vector<Message> Cutter::feed(const char* data, std::size_t size)
{
    const bool full = size >= receiveSize;
    std::string block = held_ + std::string(data, size);
    held_.clear();
    std::vector<Message> out;
    std::size_t i = 0;

    if (continuing_) {
        // A text that filled the last block goes on up to the next kind byte. The rest of a
        // cut nickname is dropped; the rest of a chat line shows as a line of its own.
        const std::size_t end = textEnd(block, 0);
        if (*continuing_ == Kind::Chat && end > 0)
            out.push_back({Kind::Chat, clean(block.substr(0, end))});
        if (!(full && end == block.size()))
            continuing_.reset();
        i = end;
    }

    while (i < block.size()) {
        const auto b = static_cast<unsigned char>(block[i]);
        if (b == 0x0A || b == 0x0B) {
            const std::size_t end = textEnd(block, i + 1);
            out.push_back({Kind(b), clean(block.substr(i + 1, end - i - 1))});
            if (full && end == block.size())
                continuing_ = Kind(b);
            i = end;
        } else if (b == 0x0C) {
            std::size_t end = i + 1;
            while (end < block.size() && !startsMessage(block[end]) && block[end] != 'r' && block[end] != '\0')
                ++end;
            if (full && end == block.size() && end - i <= maxHeldMove) {
                held_ = block.substr(i);
            } else {
                out.push_back({Kind::Move, block.substr(i + 1, end - i - 1)});
            }
            i = end;
        } else if (b == static_cast<unsigned char>(Kind::Restart)) {
            out.push_back({Kind::Restart, {}});
            ++i;
        } else {
            // No known kind (or a zero byte): skip to the next message.
            ++i;
            while (i < block.size() && !startsMessage(block[i]))
                ++i;
        }
    }
    return out;
}

std::optional<Message> Cutter::flush()
{
    if (held_.empty())
        return std::nullopt;
    Message m{Kind::Move, held_.substr(1)};
    held_.clear();
    return m;
}

} // namespace net
