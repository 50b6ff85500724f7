#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// The wire format between two copies of the game: one kind byte followed by its payload,
// with no length and no terminator. Texts go as UTF-8 (see net/Text.h).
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
    bool rest = false; // the rest of the text handed on just before, which came after it
    bool operator==(const Message&) const = default;
};

// One receive takes at most this many bytes.
constexpr std::size_t receiveSize = 999;
// The longest text we put in one message, so that a whole message fits one receive.
constexpr std::size_t maxText = receiveSize - 1;

std::string encode(const Message& m);

// Control characters become blanks, so that a text is always one line of the chat log
// and never holds a byte that the receiver takes for the start of a message. UTF-8 keeps its
// characters: none of their bytes is below 0x80.
std::string clean(std::string text);

Message greeting(const std::string& name);
// A name or a text is cut on a character's boundary. A text too long for one message goes as
// several chat messages, in order.
std::vector<Message> chat(const std::string& text);
Message move(int column, int row);

// Reads a move payload the way "%i %i" does; true only for two numbers within 0 to 14.
bool readMove(const std::string& payload, int& column, int& row);
// True when a move payload written as a sender writes it (decimal, no leading zeros) cannot go
// on into another move: "7 1" may still become "7 14", "7 4" cannot.
bool finalMove(const std::string& payload);

// The longest message a receiver keeps together; the rest of a longer one is dropped, so a
// peer cannot make us hold an endless text.
constexpr std::size_t maxMessage = 65536;

// Cuts received blocks into messages. A peer's messages may arrive together in one receive,
// and one message may be split over several, its pieces apart in time: a message that cannot
// be whole yet is held for its rest, and one that may be whole but may go on (a text, or "7 1"
// of "7 14") is held until the line stays quiet; a move that cannot go on is not held.
// Bytes of no known kind that come right after a text was handed on at a quiet line are the
// rest of that text, handed on as such; nothing is joined to a move.
class Cutter {
public:
    // How the held message may end.
    enum class Held {
        none,
        partial, // it cannot be whole yet (a kind byte alone, a move without both numbers)
        whole,   // it may be whole as it stands, and may go on
        bare,    // a greeting with no name yet: an empty name is a name, but one may still come
    };

    // `data` is what one receive returned; the complete messages in it, in order.
    std::vector<Message> feed(const char* data, std::size_t size);
    Held held() const { return state_; }
    // The held message is handed on when the line stays quiet (`flush`); one that cannot be
    // whole yet waits for its rest however long.
    bool timed() const { return state_ == Held::whole || state_ == Held::bare; }
    // The kind of the message held.
    std::optional<Kind> heldKind() const { return held_ ? std::optional(held_->kind) : dropping_; }
    // The line stayed quiet, or the peer left: the held message is complete as it stands.
    std::optional<Message> flush();

private:
    Held judge() const;

    std::optional<Message> held_;
    std::optional<Kind> dropping_; // the rest of an over-long message of this kind goes
    Held state_ = Held::none;
    std::optional<Kind> open_; // the text last handed on at a quiet line, which may go on
    std::size_t openSize_ = 0; // its size so far, against maxMessage
};

} // namespace net
