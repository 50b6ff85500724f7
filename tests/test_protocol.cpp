// Building messages, cutting received blocks into messages, and reading move payloads.
#include "net/Protocol.h"
#include "net/Text.h"

#include <QTest>

using net::Kind;
using net::Message;
using Messages = std::vector<Message>;
// QTest keeps the values of a data row as QVariants, so each type used as a column has to be known
// to Qt's meta-type system.
Q_DECLARE_METATYPE(Messages)
Q_DECLARE_METATYPE(std::vector<std::string>)
Q_DECLARE_METATYPE(net::Cutter::Held)

namespace {

// Takes numbers, so that kind bytes and zero bytes can stand beside letters. A plain literal
// turned into a std::string would end at its first zero.
std::string bytes(std::initializer_list<int> b)
{
    std::string s;
    for (int c : b)
        s += static_cast<char>(c);
    return s;
}

// Hebrew, Chinese and an emoji.
const std::string hello = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xE4\xBD\xA0\xE5\xA5\xBD \xF0\x9F\x98\x80 ";

// Messages as one line of text, so that a failed comparison can be read: the kind in two hex
// digits, a colon and the payload, with a plus in front of the rest of an earlier text. The
// payload is filled in last, so a percent sign in it is not taken for a place marker. Bytes that
// are not valid UTF-8 show as replacement characters and so cannot be told apart here.
QString show(const Messages& ms)
{
    QStringList out;
    for (const Message& m : ms)
        out << QString(m.rest ? "+%1:%2" : "%1:%2").arg(int(m.kind), 2, 16, QChar('0')).arg(QString::fromUtf8(m.payload.c_str(), qsizetype(m.payload.size())));
    return out.join(" | ");
}

// Passes the length along, so zero bytes in the block reach the cutter. What comes back is only
// what this block completed; a message that may still go on stays inside c.
Messages feed(net::Cutter& c, const std::string& block)
{
    return c.feed(block.data(), block.size());
}

} // namespace

// Each test that cuts makes a cutter of its own. A cutter remembers what it holds and which text
// came last, so one carried over from another row would change how the next bytes are read.
class ProtocolTest : public QObject {
    Q_OBJECT

private slots:
    void building();
    void longChatGoesInPieces();
    void controlCharactersBecomeBlanks();
    void textInAnyScript();
    void readingText_data();
    void readingText();
    void cuttingIsBlindToUtf8();
    void cutting_data();
    void cutting();
    void piecesComeOutWhole_data();
    void piecesComeOutWhole();
    void quietLineEndsWhatIsHeld();
    void whatAHeldMessageWaitsFor_data();
    void whatAHeldMessageWaitsFor();
    void lateBytesAreTheRestOfAText_data();
    void lateBytesAreTheRestOfAText();
    void movesThatCannotGoOn_data();
    void movesThatCannotGoOn();
    void readingMoves_data();
    void readingMoves();
};

void ProtocolTest::building()
{
    QCOMPARE(net::encode(net::greeting("Bob")), bytes({0x0A, 'B', 'o', 'b'}));
    // An empty name still makes a greeting, the kind byte alone, whereas an empty chat makes no
    // message at all, as the last check shows.
    QCOMPARE(net::encode(net::greeting("")), bytes({0x0A}));
    QCOMPARE(net::encode(net::chat("hi").at(0)), bytes({0x0B, 'h', 'i'}));
    QCOMPARE(net::encode(net::move(7, 10)), bytes({0x0C, '7', ' ', '1', '0'}));
    QCOMPARE(net::move(3, 12).payload, std::string("3 12"));
    QCOMPARE(net::encode({Kind::Restart, {}}), std::string("r"));
    QVERIFY(net::chat("").empty());
}

void ProtocolTest::longChatGoesInPieces()
{
    // Two pieces of 998 bytes, the length a name is cut to below, would carry 1996 bytes, so 2500
    // need a third.
    std::string text(2500, 'x');
    text[998] = 'r'; // would have started a piece that a plain reader takes for a restart
    const Messages pieces = net::chat(text);
    QCOMPARE(pieces.size(), std::size_t(3));
    std::string joined;
    for (const Message& m : pieces) {
        QCOMPARE(m.kind, Kind::Chat);
        // The kind byte counts too: kind and text together must fit into one receive.
        QVERIFY(net::encode(m).size() <= net::receiveSize);
        joined += m.payload;
    }
    QCOMPARE(joined, text);

    // A greeting is never split as a chat is: what exceeds the bound is dropped.
    const std::string name(1200, 'n');
    QCOMPARE(net::greeting(name).payload, name.substr(0, 998));
}

void ProtocolTest::controlCharactersBecomeBlanks()
{
    // Each control byte becomes one blank and runs are not merged, so 0x0C, 0x09 and 0x1F give
    // three. A kind byte left inside a text would be read as the start of a new message.
    QCOMPARE(net::chat(bytes({'a', 0x0A, 'b', 0x0C, 0x09, 0x1F, 'c'})).at(0).payload, std::string("a b   c"));
    QCOMPARE(net::greeting(bytes({'E', 'v', 0x0B, 'e'})).payload, std::string("Ev e"));
    // Letters of 8-bit code pages and of UTF-8 are text, not control characters.
    QCOMPARE(net::clean("caf\xe9"), std::string("caf\xe9"));
    QCOMPARE(net::clean(hello), hello);
}

// Names and texts are cut on a character's boundary, wherever the bound falls.
void ProtocolTest::textInAnyScript()
{
    // The text repeats every 21 bytes, and the skew moves its characters against the bound. With
    // the 998 bytes of a name, a cut there falls inside the first Chinese character for skews 0
    // and 1, and between two characters for 2 and 3. With skew 0 the name therefore ends at 996
    // bytes.
    for (std::size_t skew = 0; skew < 4; ++skew) {
        const std::string text = std::string(skew, 'x') + [] {
            std::string t;
            for (int i = 0; i < 300; ++i)
                t += hello;
            return t;
        }();
        const Messages pieces = net::chat(text);
        std::string joined;
        for (const Message& m : pieces) {
            QVERIFY(m.payload.size() <= net::maxText);
            QVERIFY(net::validUtf8(m.payload));
            joined += m.payload;
        }
        QCOMPARE(joined, text);
        const std::string name = net::greeting(text).payload;
        // A UTF-8 character has at most four bytes, so stepping back to a boundary costs three at
        // the most. A shorter name would mean that more was cut than necessary.
        QVERIFY(name.size() <= net::maxText && name.size() > net::maxText - 4);
        QVERIFY(net::validUtf8(name));
        QVERIFY(text.starts_with(name));
    }

    // Characters, not bytes: 1,001 Hebrew letters of two bytes each are shown as 1,000 and a mark.
    std::string shin;
    for (int i = 0; i < 1001; ++i)
        shin += "\xD7\xA9";
    // The first 1,000 letters are 2,000 bytes. Exactly that many come back unchanged, without the
    // mark.
    QCOMPARE(net::shown(shin), shin.substr(0, 2000) + "\u2026");
    QCOMPARE(net::shown(shin.substr(0, 2000)), shin.substr(0, 2000));
    // Four Hebrew letters and the blank are five characters in nine bytes. Unlike shown(),
    // firstChars() adds no mark where it cuts.
    QCOMPARE(net::firstChars(hello, 5), std::string("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D "));
    QCOMPARE(net::firstChars("\xF0\x9F\x98\x80\xF0\x9F\x98\x80", 1), std::string("\xF0\x9F\x98\x80"));
}

// Received text is UTF-8 where it is valid UTF-8, else each byte is read as Windows-1252.
void ProtocolTest::readingText_data()
{
    QTest::addColumn<std::string>("bytes");
    QTest::addColumn<std::string>("text");
    QTest::newRow("ASCII") << std::string("Bob") << std::string("Bob");
    QTest::newRow("UTF-8") << hello << hello;
    QTest::newRow("8-bit") << std::string("Zo\xEB") << std::string("Zo\xC3\xAB");
    // The bytes 0x80 to 0x9F are where Windows-1252 differs from Latin-1: here they are the euro
    // sign and the curly quotes, not control characters.
    QTest::newRow("Windows-1252's own") << std::string("\x80\x93ok\x94") << std::string("\xE2\x82\xAC\xE2\x80\x9Cok\xE2\x80\x9D");
    // Windows-1252 gives 0x81 no character, so it becomes U+FFFD, the replacement character.
    QTest::newRow("a byte Windows-1252 leaves out") << std::string("a\x81") << std::string("a\xEF\xBF\xBD");
    QTest::newRow("UTF-8 cut short") << std::string("\xC3") << std::string("\xC3\x83");
    // 0xC0 0xAF would be a slash spelt in two bytes, which UTF-8 forbids. Both bytes are then read
    // singly, so no slash appears.
    QTest::newRow("overlong") << std::string("\xC0\xAF") << std::string("\xC3\x80\xC2\xAF");
    // Read as UTF-8 these three bytes would be U+D800, half of a surrogate pair and no character,
    // so each byte is read on its own.
    QTest::newRow("a surrogate") << std::string("\xED\xA0\x80") << std::string("\xC3\xAD\xC2\xA0\xE2\x82\xAC");
    // This would be U+110000, one past the last code point. Read singly, 0xF4 is a letter, 0x90
    // has no character in Windows-1252 and each 0x80 is a euro sign.
    QTest::newRow("above U+10FFFF") << std::string("\xF4\x90\x80\x80") << std::string("\xC3\xB4\xEF\xBF\xBD\xE2\x82\xAC\xE2\x82\xAC");
}

void ProtocolTest::readingText()
{
    QFETCH(std::string, bytes);
    QFETCH(std::string, text);
    QCOMPARE(net::readText(bytes), text);
    // Whatever the bytes were, the result can be passed on as UTF-8.
    QVERIFY(net::validUtf8(net::readText(bytes)));
}

// No byte of a character beyond ASCII is below 0x80, so none is a kind byte, a zero or an 'r':
// UTF-8 text is cut as ASCII text is, wherever the receives split it.
void ProtocolTest::cuttingIsBlindToUtf8()
{
    // The chat ends in an r on purpose: with pieces of one byte that r arrives alone, and it must
    // still join the chat that is held instead of becoming a restart.
    const Messages sent{net::greeting(hello), net::chat(hello + "r").at(0), net::move(1, 14), {Kind::Restart, {}},
                        net::chat("\xF0\x9F\x98\x80").at(0)};
    std::string line;
    for (const Message& m : sent)
        line += net::encode(m);
    for (std::size_t piece = 1; piece <= 7; ++piece) {
        net::Cutter c;
        Messages got;
        for (std::size_t at = 0; at < line.size(); at += piece)
            for (Message& m : c.feed(line.data() + at, std::min(piece, line.size() - at)))
                got.push_back(std::move(m));
        // Only the end of the line is flushed. A flush between the pieces would stand for a quiet
        // line, after which a lone r does begin a restart.
        if (auto last = c.flush())
            got.push_back(*last);
        QCOMPARE(show(got), show(sent));
    }
}

void ProtocolTest::cutting_data()
{
    QTest::addColumn<std::string>("block");
    QTest::addColumn<Messages>("messages");

    QTest::newRow("greeting") << bytes({0x0A, 'B', 'o', 'b'}) << Messages{{Kind::Greeting, "Bob"}};
    QTest::newRow("empty greeting") << bytes({0x0A}) << Messages{{Kind::Greeting, ""}};
    QTest::newRow("chat") << bytes({0x0B, 'h', 'i'}) << Messages{{Kind::Chat, "hi"}};
    QTest::newRow("move") << bytes({0x0C, '7', ' ', '1', '0'}) << Messages{{Kind::Move, "7 10"}};
    QTest::newRow("restart") << std::string("r") << Messages{{Kind::Restart, ""}};
    QTest::newRow("chat then move") << bytes({0x0B, 'h', 'i', 0x0C, '7', ' ', '7'})
                                    << Messages{{Kind::Chat, "hi"}, {Kind::Move, "7 7"}};
    // A move's payload takes in no r, so the letter ends the move and is a message itself, unlike
    // in a chat or a name.
    QTest::newRow("move then restart") << bytes({0x0C, '3', ' ', '1', '2', 'r'})
                                       << Messages{{Kind::Move, "3 12"}, {Kind::Restart, ""}};
    QTest::newRow("restart then chat") << bytes({'r', 0x0B, 'r', 'u', 'n'})
                                       << Messages{{Kind::Restart, ""}, {Kind::Chat, "run"}};
    QTest::newRow("r inside a chat is a letter") << bytes({0x0B, 'o', 'r'}) << Messages{{Kind::Chat, "or"}};
    QTest::newRow("greeting answered by a chat") << bytes({0x0A, 'A', 'l', 0x0B, 'y', 'o'})
                                                 << Messages{{Kind::Greeting, "Al"}, {Kind::Chat, "yo"}};
    QTest::newRow("unknown kind") << std::string("xyz") << Messages{};
    // After a byte of no known kind everything is skipped up to the next control byte that is a
    // kind. The r on the way is skipped too and makes no restart.
    QTest::newRow("unknown kind, then a move") << bytes({'x', 'r', 0x0C, '1', ' ', '2'})
                                               << Messages{{Kind::Move, "1 2"}};
    // A zero byte ends the text, and what follows it is skipped in the same way: the r and the x
    // are lost, and the 0x0B begins the next chat.
    QTest::newRow("text ends at a zero byte") << bytes({0x0B, 'h', 0, 'r', 'x', 0x0B, 'z'})
                                              << Messages{{Kind::Chat, "h"}, {Kind::Chat, "z"}};
    QTest::newRow("two moves") << bytes({0x0C, '1', ' ', '1', 0x0C, '2', ' ', '2'})
                               << Messages{{Kind::Move, "1 1"}, {Kind::Move, "2 2"}};
    QTest::newRow("tab in a chat") << bytes({0x0B, 'a', 0x09, 'b'}) << Messages{{Kind::Chat, "a b"}};
}

void ProtocolTest::cutting()
{
    QFETCH(std::string, block);
    QFETCH(Messages, messages);
    net::Cutter c;
    Messages got = feed(c, block);
    // A text at the end of the block might still go on, so feed() keeps it back and flush() has to
    // fetch it. Afterwards the cutter holds nothing.
    if (auto last = c.flush())
        got.push_back(*last);
    QCOMPARE(show(got), show(messages));
    QCOMPARE(c.held(), net::Cutter::Held::none);
}

using Pieces = std::vector<std::string>;

// What arrives in several receives, each soon after the one before.
void ProtocolTest::piecesComeOutWhole_data()
{
    QTest::addColumn<Pieces>("pieces");
    QTest::addColumn<Messages>("messages");

    const std::string longLine(1200, 'a');
    Pieces longPieces;
    const std::string longChat = bytes({0x0B}) + longLine;
    // Each piece but the last fills a whole receive, as the blocks of a long line do when they are
    // read from a socket.
    for (std::size_t at = 0; at < longChat.size(); at += net::receiveSize)
        longPieces.push_back(longChat.substr(at, net::receiveSize));

    // No quiet line comes between the pieces, so the r belongs to the chat. The same pieces with a
    // flush between them give a restart in lateBytesAreTheRestOfAText().
    QTest::newRow("chat split, the tail begins with r")
        << Pieces{bytes({0x0B}) + "hello wo", "rld"} << Messages{{Kind::Chat, "hello world"}};
    // Row 1 may be the start of rows 10 to 14, so the move is held until the 4 makes it row 14.
    QTest::newRow("move split between digits") << Pieces{bytes({0x0C, '1', ' ', '1'}), "4"}
                                               << Messages{{Kind::Move, "1 14"}};
    QTest::newRow("move split, then a restart") << Pieces{bytes({0x0C, '1', ' ', '1'}), "4r"}
                                                << Messages{{Kind::Move, "1 14"}, {Kind::Restart, ""}};
    QTest::newRow("kind byte alone") << Pieces{bytes({0x0C}), "3 4"} << Messages{{Kind::Move, "3 4"}};
    QTest::newRow("greeting split, then a chat") << Pieces{bytes({0x0A}) + "Al", "ice" + bytes({0x0B}) + "hi"}
                                                 << Messages{{Kind::Greeting, "Alice"}, {Kind::Chat, "hi"}};
    QTest::newRow("a piece that starts a message ends the last")
        << Pieces{bytes({0x0B}) + "hi", bytes({0x0C}) + "1 2"} << Messages{{Kind::Chat, "hi"}, {Kind::Move, "1 2"}};
    QTest::newRow("long line over full receives") << longPieces << Messages{{Kind::Chat, longLine}};
    // The length is given so that the literal is not cut at its zero byte. The skipping outlasts
    // the piece: def goes, and so does gh in the next one, up to the 0x0B.
    QTest::newRow("zero byte ends a text across pieces")
        << Pieces{bytes({0x0B}) + "ab", std::string("c\0def", 5), "gh" + bytes({0x0B}) + "z"}
        << Messages{{Kind::Chat, "abc"}, {Kind::Chat, "z"}};
}

void ProtocolTest::piecesComeOutWhole()
{
    QFETCH(Pieces, pieces);
    QFETCH(Messages, messages);
    net::Cutter c;
    Messages got;
    // One cutter sees all the pieces, with no flush until the last is in: that is how pieces that
    // arrive soon after one another look to it.
    for (const std::string& p : pieces)
        for (Message& m : feed(c, p))
            got.push_back(std::move(m));
    if (auto last = c.flush())
        got.push_back(*last);
    QCOMPARE(show(got), show(messages));
}

void ProtocolTest::quietLineEndsWhatIsHeld()
{
    net::Cutter c;
    // More text could follow, so feed() returns nothing, yet the chat may be complete as it
    // stands. It is therefore held as whole and flush() hands it on.
    QVERIFY(feed(c, bytes({0x0B}) + "hi").empty());
    QCOMPARE(c.held(), net::Cutter::Held::whole);
    const auto held = c.flush();
    QVERIFY(held);
    QCOMPARE(show({*held}), show({{Kind::Chat, "hi"}}));
    // What comes after the quiet spell is judged on its own.
    QCOMPARE(show(feed(c, "r")), show(Messages{{Kind::Restart, ""}}));

    // A text longer than a receiver keeps comes out at its limit; the rest of it goes.
    const std::string flood = bytes({0x0B}) + std::string(net::maxMessage + 5000, 'f');
    Messages got;
    for (std::size_t at = 0; at < flood.size(); at += net::receiveSize)
        for (Message& m : c.feed(flood.data() + at, std::min(net::receiveSize, flood.size() - at)))
            got.push_back(std::move(m));
    // The three letters still belong to the overlong text and are dropped with it. The kind byte
    // ends the skipping, so the next chat is read as usual.
    for (Message& m : feed(c, "fff" + bytes({0x0B}) + "next"))
        got.push_back(std::move(m));
    if (auto last = c.flush())
        got.push_back(*last);
    QCOMPARE(got.size(), std::size_t(2));
    QCOMPARE(got[0].payload.size(), net::maxMessage);
    QCOMPARE(got[1].payload, std::string("next"));
}

// A message that cannot be whole yet is never handed on by a quiet line, only by its rest (or
// the peer leaving); one that may be whole waits for the quiet line.
void ProtocolTest::whatAHeldMessageWaitsFor_data()
{
    using Held = net::Cutter::Held;
    QTest::addColumn<std::string>("block");
    QTest::addColumn<Held>("held");
    // A move needs a column, a blank and a row, so it stays partial until the first digit of its
    // row is there.
    QTest::newRow("a move's kind byte alone") << bytes({0x0C}) << Held::partial;
    QTest::newRow("a move's column") << bytes({0x0C, '7'}) << Held::partial;
    QTest::newRow("a move's column and blank") << bytes({0x0C, '7', ' '}) << Held::partial;
    QTest::newRow("a move on row 1") << bytes({0x0C, '7', ' ', '1'}) << Held::whole;
    // An empty chat is never built, so a lone kind byte must have text to come. A greeting's kind
    // byte differs: the name may be empty or still on its way, hence a state of its own.
    QTest::newRow("a chat's kind byte alone") << bytes({0x0B}) << Held::partial;
    QTest::newRow("a chat") << bytes({0x0B, 'h', 'i'}) << Held::whole;
    QTest::newRow("a greeting's kind byte alone") << bytes({0x0A}) << Held::bare;
    QTest::newRow("a greeting") << bytes({0x0A, 'B'}) << Held::whole;
    // A second digit would make the row 40 or more, off the board. The move is complete and has
    // already left feed(), so nothing is held.
    QTest::newRow("a move that cannot go on") << bytes({0x0C, '7', ' ', '4'}) << Held::none;
    QTest::newRow("a restart") << std::string("r") << Held::none;
}

void ProtocolTest::whatAHeldMessageWaitsFor()
{
    QFETCH(std::string, block);
    QFETCH(net::Cutter::Held, held);
    net::Cutter c;
    feed(c, block);
    QCOMPARE(c.held(), held);
}

// What arrives after the line went quiet on a text: bytes of no known kind are its rest.
void ProtocolTest::lateBytesAreTheRestOfAText_data()
{
    QTest::addColumn<Pieces>("pieces"); // each ends in a quiet line
    QTest::addColumn<Messages>("messages");
    // The rest carries the kind of the text it continues, and the flag set to true tells it from a
    // new message.
    const Message rest{Kind::Chat, "ld", true};
    QTest::newRow("a chat's rest") << Pieces{"\x0B" "hello wo", "ld"}
                                   << Messages{{Kind::Chat, "hello wo"}, rest};
    // The literals are split after each kind byte because a hex escape takes in every hex digit
    // that follows: \x0C and 1 written together would be read as one number.
    QTest::newRow("twice, then a move") << Pieces{"\x0B" "hello wo", "ld", " again" "\x0C" "1 2"}
                                        << Messages{{Kind::Chat, "hello wo"}, rest, {Kind::Chat, " again", true}, {Kind::Move, "1 2"}};
    // The quiet line hands on the bare greeting with an empty name. The name then follows as the
    // rest of that greeting, not as a second one.
    QTest::newRow("a greeting's name after its kind byte") << Pieces{"\x0A", "Bob"}
                                                          << Messages{{Kind::Greeting, ""}, {Kind::Greeting, "Bob", true}};
    QTest::newRow("an r begins a restart") << Pieces{"\x0B" "hello wo", "rld"}
                                           << Messages{{Kind::Chat, "hello wo"}, {Kind::Restart, ""}};
    // The quiet line settled the move as column 7, row 1. The late 4 does not turn it into row 14,
    // and being of no known kind it is dropped.
    QTest::newRow("nothing joins a move") << Pieces{"\x0C" "7 1", "4"} << Messages{{Kind::Move, "7 1"}};
    QTest::newRow("nor a text after another message") << Pieces{"\x0B" "hi" "\x0C" "1 2", "ld"}
                                                      << Messages{{Kind::Chat, "hi"}, {Kind::Move, "1 2"}};
    // The zero byte closed the chat for good, so the late letters have no text left to join.
    QTest::newRow("nor a text ended at a zero byte") << Pieces{std::string("\x0B" "hi\0", 4), "ld"}
                                                     << Messages{{Kind::Chat, "hi"}};
}

void ProtocolTest::lateBytesAreTheRestOfAText()
{
    QFETCH(Pieces, pieces);
    QFETCH(Messages, messages);
    net::Cutter c;
    Messages got;
    for (const std::string& p : pieces) {
        for (Message& m : feed(c, p))
            got.push_back(std::move(m));
        if (auto last = c.flush())
            got.push_back(*last);
    }
    QCOMPARE(show(got), show(messages));

    // The rest of a text is bounded with it: a peer cannot grow one text past what we keep.
    net::Cutter flood;
    // Ten bytes short of the limit, the text is still held after feed(), so the flush on the next
    // line has a message to return.
    feed(flood, "\x0B" + std::string(net::maxMessage - 10, 'a'));
    std::size_t total = flood.flush()->payload.size();
    // Only the first ten of the b's still fit. The others are dropped, and the quiet line after
    // each block does not start the count again.
    for (int i = 0; i < 3; ++i) {
        for (Message& m : feed(flood, std::string(net::receiveSize, 'b')))
            total += m.payload.size();
        if (auto last = flood.flush())
            total += last->payload.size();
    }
    QCOMPARE(total, net::maxMessage);
}

void ProtocolTest::movesThatCannotGoOn_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<bool>("final");
    // Rows run from 0 to 14, so only a 1 can take a second digit; after a 4, a 0 or a 14 no longer
    // row is possible.
    QTest::newRow("row 4") << "7 4" << true;
    QTest::newRow("row 0") << "0 0" << true;
    QTest::newRow("row 14") << "1 14" << true;
    QTest::newRow("row 1 may become 10 to 14") << "7 1" << false;
    QTest::newRow("no row yet") << "12 " << false;
    QTest::newRow("column only") << "1" << false;
    // Not final means only that the cutter does not hand the move on at once. A payload no sender
    // would write, such as this row or the two below it, is held like an unfinished one.
    QTest::newRow("off the board") << "7 19" << false;
    QTest::newRow("leading zero") << "7 07" << false;
    QTest::newRow("not as a sender writes it") << "7 4x" << false;
}

void ProtocolTest::movesThatCannotGoOn()
{
    QFETCH(QString, payload);
    QFETCH(bool, final);
    QCOMPARE(net::finalMove(payload.toStdString()), final);
    // Such a move comes out of the receive that ends with it; any other is held.
    net::Cutter c;
    QCOMPARE(feed(c, "\x0C" + payload.toStdString()).size(), std::size_t(final ? 1 : 0));
    QCOMPARE(c.held() != net::Cutter::Held::none, !final);
}

void ProtocolTest::readingMoves_data()
{
    QTest::addColumn<std::string>("payload");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    QTest::newRow("plain") << std::string("7 10") << true << 7 << 10;
    QTest::newRow("corners") << std::string("0 14") << true << 0 << 14;
    // Numbers are read by the rules of C: a leading 0 means octal, so 010 is row 8, and 0x means
    // hexadecimal, so 0xA is column 10.
    QTest::newRow("octal") << std::string("07 010") << true << 7 << 8;
    QTest::newRow("hex") << std::string("0xA 0x3") << true << 10 << 3;
    QTest::newRow("signs and blanks") << std::string("  +3\t-0") << true << 3 << 0;
    QTest::newRow("trailing bytes") << std::string("3 4 junk") << true << 3 << 4;
    // The plus sign ends the first number and begins the second.
    QTest::newRow("no blank needed") << std::string("3+4") << true << 3 << 4;
    // From here on the payloads are refused: a number outside 0 to 14, no number, or only one. The
    // 0 and 0 in these rows are fillers that the test does not compare.
    QTest::newRow("15 3") << std::string("15 3") << false << 0 << 0;
    QTest::newRow("-1 3") << std::string("-1 3") << false << 0 << 0;
    QTest::newRow("x") << std::string("x") << false << 0 << 0;
    QTest::newRow("7") << std::string("7") << false << 0 << 0;
    QTest::newRow("empty") << std::string("") << false << 0 << 0;
    // Too large for an int, this number must be refused, not wrapped round to some cell on the
    // board.
    QTest::newRow("huge") << std::string("99999999999999999999 1") << false << 0 << 0;
}

void ProtocolTest::readingMoves()
{
    QFETCH(std::string, payload);
    QFETCH(bool, ok);
    QFETCH(int, column);
    QFETCH(int, row);
    // Both start off the board, so a call that reports success without setting them fails the
    // comparison.
    int x = -1, y = -1;
    QCOMPARE(net::readMove(payload, x, y), ok);
    if (ok) {
        QCOMPARE(x, column);
        QCOMPARE(y, row);
    }
}

// Only plain functions are tested here, so no application object or event loop is needed.
QTEST_APPLESS_MAIN(ProtocolTest)
#include "test_protocol.moc"
