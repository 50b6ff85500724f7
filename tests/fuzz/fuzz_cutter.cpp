// Fuzzes the pure reading of what a peer sends, with no thread and no socket: cutting received
// blocks into messages, and reading a move. Two differential checks: the messages our own sender
// builds, received in pieces cut anywhere, come out as they were sent; and the move reader agrees
// with "%i %i", which it stands in for, wherever neither number is too long for it.
//
// Input: two bytes that choose the size of every receive (1 to the receive size), then the bytes
// the peer sends; the same bytes also describe the messages and cuts of the first check.
#include "Check.h"
#include "net/Protocol.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// glibc's scanf takes a bare "0x" for 0 where strtol stops after the 0; no sender writes one.
bool bareHexPrefix(const std::string& s)
{
    for (std::size_t i = 0; i + 1 < s.size(); ++i)
        if (s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X') &&
            (i + 2 == s.size() || !std::isxdigit(static_cast<unsigned char>(s[i + 2]))))
            return true;
    return false;
}

// The move reader against sscanf's "%li %li" on a payload short enough that no number in it
// overflows a long.
void checkMove(const std::string& payload)
{
    int x = -1, y = -1;
    const bool read = net::readMove(payload, x, y);
    if (read)
        check(x >= 0 && x <= 14 && y >= 0 && y <= 14);
    if (payload.size() > 16 || bareHexPrefix(payload))
        return;
    long a = -1, b = -1;
    const bool scanned = std::sscanf(payload.c_str(), "%li %li", &a, &b) == 2 && a >= 0 && a <= 14 && b >= 0 && b <= 14;
    check(read == scanned);
    if (read)
        check(a == x && b == y);
}

void checkMessage(const net::Message& m)
{
    switch (m.kind) {
    case net::Kind::Greeting:
    case net::Kind::Chat:
        check(oneLine(m.payload));
        break;
    case net::Kind::Move:
        for (char c : m.payload)
            check(c != '\0' && c != 'r' && c != 0x0A && c != 0x0B && c != 0x0C);
        checkMove(m.payload);
        break;
    case net::Kind::Restart:
        check(m.payload.empty());
        break;
    }
}

bool isText(const net::Message& m)
{
    return m.kind == net::Kind::Greeting || m.kind == net::Kind::Chat;
}

// Reads the input as messages our sender builds and cuts their bytes into receives: a cut may
// fall anywhere, and the line may go quiet between any two messages, and within a text but
// before an 'r' (which would begin a restart). Between a text and what follows it the sender
// always leaves a quiet spell, and the receiver sees it. The rest of a text that came after a
// quiet spell joins it.
void differential(const std::uint8_t* data, std::size_t size)
{
    // Kept from input to input, emptied: growing them again each time was a good part of the cost.
    static std::vector<net::Message> sent, got, joined;
    static std::string line;
    static std::vector<std::pair<std::size_t, bool>> ends;
    sent.clear();
    got.clear();
    joined.clear();
    line.clear();
    ends.clear();
    std::size_t i = 0;
    const auto next = [&] { return i < size ? data[i++] : std::uint8_t(0); };
    while (i < size) {
        const std::uint8_t op = next();
        switch (op % 4) {
        case 0:
        case 1: {
            const std::size_t n = std::min<std::size_t>(next() * 9u, size - i);
            const std::string text(reinterpret_cast<const char*>(data + i), n);
            i += n;
            if (op % 4 == 0)
                sent.push_back(net::greeting(text));
            else
                for (net::Message& m : net::chat(text))
                    sent.push_back(std::move(m));
            break;
        }
        case 2:
            sent.push_back(net::move(next() % 15, next() % 15));
            break;
        default:
            sent.push_back({net::Kind::Restart, {}});
        }
    }

    // The bytes on the line, and where each message ends: after a text the line goes quiet.
    for (const net::Message& m : sent) {
        line += net::encode(m);
        ends.push_back({line.size(), isText(m)});
    }

    net::Cutter cutter;
    std::size_t at = 0, cut = 0, end = 0;
    while (at < line.size()) {
        while (ends[end].first <= at)
            ++end;
        std::size_t len = std::min<std::size_t>(1 + data[cut++ % size] % 64, line.size() - at);
        // A receive never reaches past the end of a text: the line is quiet there.
        for (std::size_t k = end; k < ends.size() && ends[k].first <= at + len; ++k)
            if (ends[k].second) {
                len = ends[k].first - at;
                break;
            }
        for (net::Message& m : cutter.feed(line.data() + at, len))
            got.push_back(std::move(m));
        at += len;
        // Where a message ends, the line may go quiet; after a text it does. Within a text it
        // may too, where the text so far can be whole.
        const auto here = std::find_if(ends.begin() + static_cast<std::ptrdiff_t>(end), ends.end(),
                                       [&](const auto& e) { return e.first >= at; });
        const bool boundary = here != ends.end() && here->first == at;
        const bool inText = !boundary && cutter.heldKind() && cutter.heldKind() != net::Kind::Move &&
                            cutter.held() != net::Cutter::Held::partial && line[at] != 'r';
        if ((boundary && (here->second || data[cut++ % size] & 1)) || (inText && data[cut++ % size] & 1))
            if (auto m = cutter.flush())
                got.push_back(*m);
    }
    if (auto m = cutter.flush())
        got.push_back(*m);
    for (net::Message& m : got) {
        if (m.rest) {
            check(!joined.empty() && joined.back().kind == m.kind && m.kind != net::Kind::Move);
            joined.back().payload += m.payload;
        } else {
            joined.push_back(std::move(m));
        }
    }
    check(joined == sent);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::size_t chunk = 1 + ((std::size_t(data[0]) << 8 | data[1]) % net::receiveSize);
    const char* stream = reinterpret_cast<const char*>(data + 2);
    const std::size_t length = size - 2;

    net::Cutter cutter;
    for (std::size_t at = 0; at < length; at += chunk)
        for (const net::Message& m : cutter.feed(stream + at, std::min(chunk, length - at)))
            checkMessage(m);
    if (auto held = cutter.flush())
        checkMessage(*held);

    differential(data, size);
    return 0;
}
