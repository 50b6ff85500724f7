#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The program's texts are UTF-8. A peer may send 8-bit text of an older code page: what is not
// valid UTF-8 is read as Windows-1252, which holds Latin-1's letters.
namespace net {

bool validUtf8(std::string_view bytes);
// The bytes as they are when they are valid UTF-8, else each byte read as Windows-1252.
std::string readText(std::string_view bytes);
// How many bytes from the start of UTF-8 `text` fit in `size` without cutting a character.
std::size_t fitting(std::string_view text, std::size_t size);
// The first `count` characters of UTF-8 text.
std::string firstChars(std::string_view text, std::size_t count);

// A received text is shown with at most this many characters: more than one message of ours
// holds, so nothing our own copies write is cut, while a peer's longer text cannot hold up the
// window.
constexpr std::size_t textShown = 1000;
// The text as shown: its first textShown characters, and "…" where it was cut.
std::string shown(std::string_view text);

} // namespace net
