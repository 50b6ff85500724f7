/*
 * Checks, converts and cuts text byte by byte. Input that passes as UTF-8 is kept as it came;
 * otherwise all of it is reread as Windows-1252 and written out as UTF-8. The cutting functions
 * find character boundaries without decoding, because in UTF-8 the bytes after a character's first
 * have the top bits 10 and no first byte has them.
 */
#include "net/Text.h"

namespace net {
namespace {

bool follows(unsigned char b)
{
    return (b & 0xC0) == 0x80;
}

// Three bytes are the longest form written, enough below U+10000: U+20AC becomes E2 82 AC.
void append(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// Windows-1252's characters for 0x80 to 0x9F; its five unassigned bytes read as U+FFFD.
constexpr char32_t windows1252[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
};

} // namespace

bool validUtf8(std::string_view bytes)
{
    for (std::size_t i = 0; i < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        // The length of the sequence and the range of its second byte, which rules out
        // overlong forms, surrogates and code points above U+10FFFF.
        std::size_t length = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (b >= 0xC2 && b <= 0xDF)
            length = 2;
        else if (b >= 0xE0 && b <= 0xEF)
            length = 3, low = b == 0xE0 ? 0xA0 : 0x80, high = b == 0xED ? 0x9F : 0xBF;
        else if (b >= 0xF0 && b <= 0xF4)
            length = 4, low = b == 0xF0 ? 0x90 : 0x80, high = b == 0xF4 ? 0x8F : 0xBF;
        // Length stays 0 for a byte that cannot start a sequence, such as 0x80 or 0xC0. The size
        // test must come before the reads below, which would otherwise pass the end of a sequence
        // cut short.
        if (length == 0 || i + length > bytes.size())
            return false;
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        if (second < low || second > high)
            return false;
        for (std::size_t k = 2; k < length; ++k)
            if (!follows(static_cast<unsigned char>(bytes[i + k])))
                return false;
        i += length;
    }
    return true;
}

std::string readText(std::string_view bytes)
{
    if (validUtf8(bytes))
        return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        append(out, b >= 0x80 && b < 0xA0 ? windows1252[b - 0x80] : b);
    }
    return out;
}

std::size_t fitting(std::string_view text, std::size_t size)
{
    if (size >= text.size())
        return text.size();
    // text[size] is the first byte left out; while it continues a character, that character would
    // be split. A two-byte letter with size 1 gives 0, so a caller that loops needs room for a
    // whole character.
    while (size > 0 && follows(static_cast<unsigned char>(text[size])))
        --size;
    return size;
}

std::string firstChars(std::string_view text, std::size_t count)
{
    std::size_t end = 0;
    // Only first bytes are counted, so the loop stops at the start of character count + 1 and
    // keeps the last wanted one whole.
    for (std::size_t chars = 0; end < text.size(); ++end)
        if (!follows(static_cast<unsigned char>(text[end])) && chars++ == count)
            break;
    return std::string(text.substr(0, end));
}

std::string shown(std::string_view text)
{
    std::string s = firstChars(text, textShown);
    if (s.size() < text.size())
        s += "\u2026";
    return s;
}

} // namespace net
