#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// The wire format between two copies of the game: one kind byte followed by its payload,
// with no length and no terminator. Texts are 8-bit (Latin-1).
namespace net {

enum class Kind : unsigned char {
    Greeting = 0x0A,
    Chat = 0x0B,
    Move = 0x0C,
    Restart = 0x72, // 'r'
};

struct Message {
    Kind kind;
    std::string payload;
    bool operator==(const Message&) const = default;
};

// One receive takes at most this many bytes.
constexpr std::size_t receiveSize = 999;
// The longest text we put in one message, so that a whole message fits one receive.
constexpr std::size_t maxText = receiveSize - 1;

std::string encode(const Message& m);

// Control characters become blanks, so that a text is always one line of the chat log
// and never holds a byte that the receiver takes for the start of a message.
std::string clean(std::string text);

Message greeting(const std::string& name);
// A text too long for one message goes as several chat messages, in order.
std::vector<Message> chat(const std::string& text);
Message move(int column, int row);

// Reads a move payload the way "%i %i" does; true only for two numbers within 0 to 14.
bool readMove(const std::string& payload, int& column, int& row);

// Cuts received blocks into messages. A peer's messages may arrive together in one
// receive, and a long one may be split over several.
class Cutter {
public:
    // `data` is what one receive returned; a block of receiveSize bytes may be cut short.
    std::vector<Message> feed(const char* data, std::size_t size);
    // Called when the line has gone quiet: a move held back at the end of a full block.
    std::optional<Message> flush();

private:
    std::optional<Kind> continuing_;
    std::string held_;
};

} // namespace net
