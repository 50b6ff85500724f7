/*
 * Writes a match as smart game format text, and reads such text back by replaying its moves on a
 * board. The reader carries one position, i_, forward through the text: read() handles brackets
 * and node starts, node() collects names and values, and property() hands moves to move() and
 * keeps the other facts in r_. The position never goes back, so each helper must leave it just
 * after what it has used. The first error ends the reading and reaches the caller as a message
 * without a record.
 */
#include "game/Record.h"

#include "net/Text.h"

#include <cctype>
#include <ctime>

namespace {

constexpr int size = 15;

// Names and dates from a file are shown in the window: no control characters.
std::string printable(std::string text)
{
    // The cast matters where char is signed: the bytes of a UTF-8 letter would be negative there,
    // fall below 0x20 and be blanked.
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    return text;
}

std::string escaped(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        // Inside a value a bare ] would end it and a backslash would swallow the next character.
        // The name a]b is written a\]b, which value() turns back into a]b.
        if (c == ']' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

std::string point(int x, int y)
{
    // Column 7, row 3 becomes "hd".
    return {char('a' + x), char('a' + y)};
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Reads the text of one record, node by node along the main line.
class Reader {
public:
    // Only a view is kept, so the text must outlive the reader.
    explicit Reader(std::string_view text) : s_(text) {}

    std::optional<Record> read(std::string& error)
    {
        skipSpace();
        if (!take('('))
            return fail(error, "this is not a game record");
        bool root = true;
        for (;;) {
            skipSpace();
            // The loop is left normally only at a closing bracket, so reaching the end of the text
            // means the record was cut short.
            if (i_ == s_.size())
                return fail(error, "the record ends too early");
            const char c = s_[i_++];
            if (c == '(')
                continue; // the first variation is the main line
            if (c == ')')
                break; // the main line ends with its first closing bracket
            if (c != ';')
                return fail(error, "the record is damaged");
            if (!node(root, error))
                return std::nullopt;
            // Cleared only after a whole node, so brackets before the first node do not cost it
            // its place as root.
            root = false;
        }
        // UTF-8 where the names are valid UTF-8, whatever CA says: older programs wrote 8-bit
        // names under any CA, or none.
        r_.black = printable(net::readText(r_.black));
        r_.white = printable(net::readText(r_.white));
        // Cuts the date to 32 bytes; a shorter or empty one passes unchanged.
        r_.date = printable(r_.date.substr(0, 32));
        return r_;
    }

private:
    // Returns nullopt itself, so that read() can set the message and give up in one statement.
    std::nullopt_t fail(std::string& error, const char* text)
    {
        error = text;
        return std::nullopt;
    }

    static bool bad(std::string& error, const char* text)
    {
        error = text;
        return false;
    }

    void skipSpace()
    {
        while (i_ < s_.size() && isSpace(s_[i_]))
            ++i_;
    }

    bool take(char c)
    {
        if (i_ < s_.size() && s_[i_] == c) {
            ++i_;
            return true;
        }
        return false;
    }

    // Starts just after the opening bracket and succeeds once the closing one is consumed; false
    // means that the text ran out first.
    bool value(std::string& out)
    {
        while (i_ < s_.size()) {
            char c = s_[i_++];
            if (c == ']')
                return true;
            if (c == '\\') {
                if (i_ == s_.size())
                    return false;
                // The character after a backslash is taken as it is, so an escaped ] does not end
                // the value.
                c = s_[i_++];
                if (c == '\n' || c == '\r')
                    continue; // a soft line break
            }
            out += c;
        }
        return false;
    }

    bool node(bool root, std::string& error)
    {
        for (;;) {
            skipSpace();
            // Anything but a letter ends the node and is left unread, so that read() sees the next
            // semicolon or bracket.
            if (i_ == s_.size() || !(std::isupper(static_cast<unsigned char>(s_[i_])) ||
                                     std::islower(static_cast<unsigned char>(s_[i_]))))
                return true;
            // Old records spell properties with lower-case letters between the capitals.
            std::string id;
            // Only the capitals are kept: "White" becomes W and "GaMe" becomes GM.
            while (i_ < s_.size() && std::isalpha(static_cast<unsigned char>(s_[i_]))) {
                if (std::isupper(static_cast<unsigned char>(s_[i_])))
                    id += s_[i_];
                ++i_;
            }
            std::vector<std::string> values;
            skipSpace();
            // A property may carry several values. All are read to get past them, but only the
            // first is used.
            while (take('[')) {
                values.emplace_back();
                if (!value(values.back()))
                    return bad(error, "the record ends inside a value");
                skipSpace();
            }
            if (values.empty())
                return bad(error, "the record is damaged");
            if (!property(root, id, values.front(), error))
                return false;
        }
    }

    bool property(bool root, const std::string& id, const std::string& v, std::string& error)
    {
        // Tested before the root check, so moves count in every node, the root included.
        if (id == "B" || id == "W")
            return move(id == "B" ? 1 : 0, v, error);
        if (id == "AB" || id == "AW" || id == "AE")
            return bad(error, "records with set-up stones are not supported");
        if (!root)
            return true;
        // Only a wrong value is refused; a record that leaves out GM or SZ is still read.
        if (id == "GM" && v != "4")
            return bad(error, "this is the record of another game than five in a row");
        if (id == "SZ" && v != "15" && v != "15:15")
            return bad(error, "only records of the 15 x 15 board are supported");
        else if (id == "PB")
            r_.black = v;
        else if (id == "PW")
            r_.white = v;
        else if (id == "DT")
            r_.date = v;
        else if (id == "RE")
            r_.result = v.starts_with("B+")   ? Record::Result::black
                        : v.starts_with("W+") ? Record::Result::white
                        : v == "0" || v == "Draw" || v == "Jigo" ? Record::Result::draw
                                                                  : Record::Result::unfinished;
        return true;
    }

    // Either colour may begin (the engine assumes neither), then they take turns until five
    // in a row ends the match.
    bool move(int colour, const std::string& v, std::string& error)
    {
        // Letters run from a to o: "hd" is column 7, row 3, while "pa" is off the board. An empty
        // value, a pass, fails on its length.
        if (v.size() != 2 || v[0] < 'a' || v[0] >= 'a' + size || v[1] < 'a' || v[1] >= 'a' + size)
            return bad(error, "the record has a pass or a move off the board");
        const int x = v[0] - 'a', y = v[1] - 'a';
        if (!board_.isFree(x, y))
            return bad(error, "the record plays on a taken cell");
        if (!r_.moves.empty() && r_.moves.back().colour == colour)
            return bad(error, "the record has one colour move twice in a row");
        // Asked before the stone is placed, so the move that makes five is accepted and only a
        // later one is refused.
        if (board_.winner() >= 0)
            return bad(error, "the record goes on after five in a row");
        board_.place(colour, x, y);
        r_.moves.push_back({colour, x, y});
        return true;
    }

    std::string_view s_;
    std::size_t i_ = 0;
    Record r_;
    game board_;
};

} // namespace

std::string today()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The ten characters of the date and the closing null fit in 16.
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

std::string toSgf(const Record& r)
{
    std::string s = "(;FF[4]GM[4]SZ[15]CA[UTF-8]AP[Pentalink]";
    s += "PB[" + escaped(r.black) + "]PW[" + escaped(r.white) + "]";
    if (!r.date.empty())
        s += "DT[" + escaped(r.date) + "]";
    switch (r.result) {
    case Record::Result::black: s += "RE[B+]"; break;
    case Record::Result::white: s += "RE[W+]"; break;
    case Record::Result::draw: s += "RE[0]"; break;
    // Nothing is written, and the reader then keeps its default, which is also unfinished.
    case Record::Result::unfinished: break;
    }
    int n = 0;
    for (const Record::Move& m : r.moves) {
        // A new line starts before moves 0, 10, 20 and so on; the reader skips this space between
        // nodes.
        s += (n++ % 10 == 0) ? "\n;" : ";";
        s += (m.colour == 1 ? "B[" : "W[") + point(m.x, m.y) + "]";
    }
    return s + ")\n";
}

std::optional<Record> fromSgf(std::string_view text, std::string& error)
{
    // Checked before any parsing; a text of exactly 1048576 bytes is still read.
    if (text.size() > sgfLimit) {
        error = "the file is too large for a game record";
        return std::nullopt;
    }
    return Reader(text).read(error);
}
