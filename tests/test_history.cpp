// What is kept of the matches: the record and its game-record file, the replay, the score per
// opponent, and the choices against the computer.
#include "game/Computer.h"
#include "game/Game.h"
#include "game/Record.h"
#include "game/Replay.h"
#include "game/Score.h"
#include "table/Texts.h"

#include <QDate>
#include <QFile>
#include <QTest>

using Results = QList<int>;
using Lines = QStringList;
using Moves = std::vector<Record::Move>;
// Checks that match records survive writing and reading, that foreign or broken game records are
// accepted or refused as they should be, and that replay, score and computer sides follow their
// rules. The record tests pass text through fromSgf, which yields a record or fills an error
// string, and toSgf makes the way back. One fixed nine-move match serves the round trips and the
// replay alike, so a change to it touches several expectations. Tests with many cases take their
// rows from a data function. Colours are 1 for black and 0 for white, and cells count from 0.
Q_DECLARE_METATYPE(Moves)

namespace {

// Gives an empty string when the file cannot be opened, so a caller has to check for that before
// it reads the content as a record.
std::string stored(const char* name)
{
    QFile f(QFINDTESTDATA(QString("data/") + name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray b = f.readAll();
    // The size is passed along so that a zero byte would not cut the text short; the round trip
    // compares byte for byte.
    return std::string(b.constData(), std::size_t(b.size()));
}

// The match of data/match.sgf: black closes five down column 8 (index 7) with its fifth stone.
Record storedMatch()
{
    Record r;
    // The names hold a closing bracket and, for white, a final backslash, both of which SGF must
    // escape inside a value, besides a two-byte UTF-8 letter.
    r.black = "Zo\xC3\xAB ] B";
    r.white = "Bob\\";
    r.date = "2026-12-15";
    r.result = Record::Result::black;
    // Black has the cells at even places in the list: rows 7, 8, 9 and 10 of column 7, then row 6,
    // which completes the five. White's four stand beside them in column 8. The replay test relies
    // on this order and on {7, 6} being last.
    const int cells[][2] = {{7, 7}, {8, 7}, {7, 8}, {8, 8}, {7, 9}, {8, 9}, {7, 10}, {8, 10}, {7, 6}};
    int colour = 1;
    for (const auto& c : cells) {
        r.moves.push_back({colour, c[0], c[1]});
        colour = 1 - colour;
    }
    return r;
}

} // namespace

// Qt Test runs the private slots as tests; one whose name ends in _data runs first and fills the
// table for its namesake, which is then called once per row.
class HistoryTest : public QObject {
    Q_OBJECT

private slots:
    void storedRecordRoundTrip();
    void everyResultRoundTrips();
    void recordsOfOtherPrograms_data();
    void recordsOfOtherPrograms();
    void unplayableRecords_data();
    void unplayableRecords();
    void hostileRecords_data();
    void hostileRecords();
    void today();
    void replaySteps();
    void scorePerOpponent_data();
    void scorePerOpponent();
    void computerSides();
};

void HistoryTest::storedRecordRoundTrip()
{
    const std::string file = stored("match.sgf");
    QVERIFY(!file.empty());
    std::string error;
    const auto read = fromSgf(file, error);
    QVERIFY2(read, error.c_str());
    QCOMPARE(*read, storedMatch());
    // Writing must give back the very bytes read, so data/match.sgf has to be laid out exactly as
    // toSgf writes it.
    QCOMPARE(toSgf(*read), file);
}

void HistoryTest::everyResultRoundTrips()
{
    using R = Record::Result;
    for (R result : {R::unfinished, R::black, R::white, R::draw}) {
        Record r = storedMatch();
        r.result = result;
        // An empty date and an empty name must come back empty, and white's name mixes UTF-8
        // sequences of two, three and four bytes.
        r.date.clear();
        r.black = "";
        r.white = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xE4\xBD\xA0\xE5\xA5\xBD \xF0\x9F\x98\x80";
        // More than one line of moves, white first as in a match after a loss by white.
        r.moves.clear();
        // The moves must be playable, or fromSgf refuses them. Column i % 15 repeats after 15
        // moves, but the row is then one further: move 0 is at (0, 0) and move 15 at (0, 1). Rows
        // stay within 0 to 3, too few for a five down a column or along a diagonal, and no row
        // gets one either.
        for (int i = 0; i < 23; ++i)
            r.moves.push_back({i % 2 == 0 ? 0 : 1, i % 15, i / 15 + (i % 3)});
        std::string error;
        const auto back = fromSgf(toSgf(r), error);
        QVERIFY2(back, error.c_str());
        QCOMPARE(*back, r);
    }
}

void HistoryTest::recordsOfOtherPrograms_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<Moves>("moves");
    QTest::addColumn<QByteArray>("black");
    QTest::addColumn<int>("result");

    // Letters count from a = 0, so hh is (7, 7). At each fork the first branch is followed: ii and
    // jj, then aa; bb and oo are left out.
    QTest::newRow("the main line is the first variation")
        << QByteArray("(;GM[4]SZ[15];B[hh](;W[ii];B[jj](;W[aa])(;W[bb]))(;W[oo]))") << Moves{{1, 7, 7}, {0, 8, 8}, {1, 9, 9}, {0, 0, 0}}
        << QByteArray() << int(Record::Result::unfinished);
    // Lower-case letters in property names are skipped, so GaMe reads as GM, PlayerBlack as PB and
    // Black as B. The escaped bracket must not end the comment early.
    QTest::newRow("spaces, comments, old spelling")
        << QByteArray(" \n(\n; GaMe[4] PlayerBlack [Ann]\r\nRE[W+R] C[a \\] comment]\n; Black[ao] ;W[oa]C[x])")
        << Moves{{1, 0, 14}, {0, 14, 0}} << QByteArray("Ann") << int(Record::Result::white);
    // Without SZ the board is taken as this game's own size. The lone byte EB is no valid UTF-8
    // and comes out as the two bytes C3 AB.
    QTest::newRow("no size, 8-bit name, draw")
        << QByteArray("(;GM[4]PB[Zo\xEB]RE[0];B[aa])") << Moves{{1, 0, 0}} << QByteArray("Zo\xC3\xAB")
        << int(Record::Result::draw);
    QTest::newRow("UTF-8 beyond Latin-1")
        << QByteArray("(;CA[UTF-8]PB[\xE2\x82\xAC \xE4\xBD\xA0 \xF0\x9F\x98\x80]RE[Draw])") << Moves{}
        << QByteArray("\xE2\x82\xAC \xE4\xBD\xA0 \xF0\x9F\x98\x80") << int(Record::Result::draw);
    // The C3 at the end starts a sequence that never finishes, so the whole value falls back to
    // 8-bit reading, even its valid first three bytes. Byte 82 becoming E2 80 9A shows that the
    // table is Windows-1252, not Latin-1.
    QTest::newRow("broken UTF-8 is read as 8-bit")
        << QByteArray("(;CA[UTF-8]PB[\xE2\x82\xAC\xC3]RE[Draw])") << Moves{}
        << QByteArray("\xC3\xA2\xE2\x80\x9A\xC2\xAC\xC3\x83") << int(Record::Result::draw);
    // A line break and a control character each become a space, while a backslash before a line
    // break removes both: "c\", break, "d" gives "cd". The literal is split after \x01 because the
    // hex escape would otherwise take in the c.
    QTest::newRow("control characters in a name")
        << QByteArray("(;PB[a\nb\x01" "c\\\nd])") << Moves{} << QByteArray("a b cd") << int(Record::Result::unfinished);
    // Depth must not cost call stack: a reader that calls itself for each bracket could overflow
    // here.
    QTest::newRow("ten thousand nested variations")
        << QByteArray(10000, '(') + ";B[hh]" + QByteArray(10000, ')') << Moves{{1, 7, 7}} << QByteArray()
        << int(Record::Result::unfinished);
    QTest::newRow("white begins")
        << QByteArray("(;GM[4];W[hh];B[ii];W[jj])") << Moves{{0, 7, 7}, {1, 8, 8}, {0, 9, 9}} << QByteArray()
        << int(Record::Result::unfinished);
    QTest::newRow("a hundred thousand properties")
        << "(;" + QByteArray("C[x]").repeated(100000) + ";W[oo])" << Moves{{0, 14, 14}} << QByteArray()
        << int(Record::Result::unfinished);
}

void HistoryTest::recordsOfOtherPrograms()
{
    QFETCH(QByteArray, text);
    QFETCH(Moves, moves);
    QFETCH(QByteArray, black);
    QFETCH(int, result);
    std::string error;
    const auto r = fromSgf(text.toStdString(), error);
    QVERIFY2(r, error.c_str());
    QCOMPARE(r->moves, moves);
    QCOMPARE(QByteArray::fromStdString(r->black), black);
    QCOMPARE(int(r->result), result);
}

// Rows that must be refused with some message; which message is left open, unlike in
// unplayableRecords.
void HistoryTest::hostileRecords_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not a record") << QByteArray("hello");
    QTest::newRow("go") << QByteArray("(;GM[1]SZ[19];B[aa])");
    QTest::newRow("another size") << QByteArray("(;GM[4]SZ[19];B[aa])");
    QTest::newRow("a taken cell") << QByteArray("(;GM[4];B[hh];W[hh])");
    QTest::newRow("a pass") << QByteArray("(;GM[4];B[hh];W[])");
    // On a 19-line board tt lies just outside and was used for a pass; here it is simply off the
    // board.
    QTest::newRow("the pass of old records") << QByteArray("(;GM[4];B[tt])");
    // The last valid letter is o = 14, so p = 15 is the first one outside.
    QTest::newRow("off the board") << QByteArray("(;GM[4];B[ap])");
    QTest::newRow("a three-letter move") << QByteArray("(;GM[4];B[abc])");
    QTest::newRow("set-up stones") << QByteArray("(;GM[4]AB[aa][bb])");
    QTest::newRow("ends inside a value") << QByteArray("(;GM[4];B[a");
    QTest::newRow("ends after an escape") << QByteArray("(;GM[4]C[\\");
    QTest::newRow("no closing bracket") << QByteArray("(;GM[4];B[aa]");
    QTest::newRow("a property without a value") << QByteArray("(;GM[4];B)");
    QTest::newRow("a value without a property") << QByteArray("(;[aa])");
    QTest::newRow("stray text") << QByteArray("(;GM[4]@)");
    QTest::newRow("nothing but openings") << QByteArray(100000, '(');
    QTest::newRow("every cell twice") << [] {
        QByteArray s = "(;GM[4]";
        for (int round = 0; round < 2; ++round)
            for (char x = 'a'; x <= 'o'; ++x)
                for (char y = 'a'; y <= 'o'; ++y)
                    s += QByteArray(";B[") + x + y + "]";
        return s + ")";
    }();
    // The value alone is as long as the limit, so the brackets around it take the text over.
    QTest::newRow("above the size limit") << "(;C[" + QByteArray(int(sgfLimit), 'x') + "])";
}

// Records that no game could make: a colour that moves twice in a row, or a move after five in
// a row. Each is refused with its own line.
void HistoryTest::unplayableRecords_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("error");
    const QString twice = "the record has one colour move twice in a row";
    const QString after = "the record goes on after five in a row";
    // Black's second move already breaks the alternation, so that error is reported and the five
    // is never reached.
    QTest::newRow("black's five alone, then more")
        << QByteArray("(;GM[4];B[aa];B[ab];B[ac];B[ad];B[ae];W[ha];B[hh])") << twice;
    QTest::newRow("black twice") << QByteArray("(;GM[4];B[hh];W[ii];B[jj];B[kk])") << twice;
    QTest::newRow("white twice after white begins") << QByteArray("(;GM[4];W[hh];W[ii])") << twice;
    // The second branch would alternate properly, but only the first belongs to the main line.
    QTest::newRow("twice along the main line") << QByteArray("(;GM[4];B[hh](;B[ii])(;W[jj]))") << twice;
    QTest::newRow("a move after black's five")
        << QByteArray("(;GM[4];B[aa];W[ha];B[ab];W[hb];B[ac];W[hc];B[ad];W[hd];B[ae];W[oo])") << after;
    QTest::newRow("a move after white's five")
        << QByteArray("(;GM[4];W[aa];B[ha];W[ba];B[hb];W[ca];B[hc];W[da];B[hd];W[ea];B[oo])") << after;
    // Black holds (0, 0), (1, 1), (2, 2), (4, 4) and (5, 5); dd fills the gap at (3, 3) and makes
    // six. More than five therefore ends the match too, and W[om] comes too late.
    QTest::newRow("a move after six in a row")
        << QByteArray("(;GM[4];B[aa];W[ha];B[bb];W[hb];B[cc];W[hc];B[ee];W[oo];B[ff];W[on];B[dd];W[om])") << after;
}

void HistoryTest::unplayableRecords()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, error);
    std::string why;
    QVERIFY(!fromSgf(text.toStdString(), why));
    QCOMPARE(QString::fromStdString(why), error);
}

void HistoryTest::hostileRecords()
{
    QFETCH(QByteArray, text);
    std::string error;
    QVERIFY(!fromSgf(text.toStdString(), error));
    QVERIFY(!error.empty());
}

void HistoryTest::today()
{
    // The leading :: is needed, because the slot of the same name hides the free function inside
    // the class.
    const std::string d = ::today();
    QCOMPARE(d.size(), std::size_t(10));
    QCOMPARE(QString::fromStdString(d), QDate::currentDate().toString(Qt::ISODate));
}

void HistoryTest::replaySteps()
{
    Replay replay(storedMatch());
    game g;
    // Known values, so that the last two checks can tell whether show() touched them.
    g.turn = 0;
    g.myColor = 0;
    const auto stones = [&] {
        int n = 0;
        for (int x = 0; x < game::size; ++x)
            for (int y = 0; y < game::size; ++y)
                n += !g.isFree(x, y);
        return n;
    };
    QCOMPARE(replay.length(), 9);
    // Stepping back at the start stays at 0, just as forward at the end below stays at 9.
    replay.back();
    QCOMPARE(replay.position(), 0);
    replay.forward();
    replay.forward();
    replay.show(g);
    QCOMPARE(stones(), 2);
    QCOMPARE(g.at(7, 7), 1);
    QCOMPARE(g.at(8, 7), 0);
    replay.end();
    replay.forward();
    QCOMPARE(replay.position(), 9);
    replay.show(g);
    QCOMPARE(stones(), 9);
    QCOMPARE(g.winner(), 1);
    // Showing an earlier position must also take stones off: without (7, 6) black has four left,
    // and there is no winner.
    replay.back();
    replay.show(g);
    QCOMPARE(stones(), 8);
    QVERIFY(g.isFree(7, 6));
    QCOMPARE(g.winner(), -1);
    replay.start();
    replay.show(g);
    QCOMPARE(stones(), 0);
    // The board only: whose turn it is and the side stay as they were.
    QCOMPARE(g.turn, 0);
    QCOMPARE(g.myColor, 0);
}

// Results are seen from Ann's side: 1 a win, 0 a loss, -1 a draw. The draw count appears in the
// line only once there is a draw.
void HistoryTest::scorePerOpponent_data()
{
    QTest::addColumn<QStringList>("opponents");
    QTest::addColumn<Results>("results");
    QTest::addColumn<Lines>("lines");
    QTest::newRow("a win") << QStringList{"Bob"} << Results{1} << Lines{"*** Score: Ann 1, Bob 0."};
    QTest::newRow("win, loss, win")
        << QStringList{"Bob", "Bob", "Bob"} << Results{1, 0, 1}
        << Lines{"*** Score: Ann 1, Bob 0.", "*** Score: Ann 1, Bob 1.", "*** Score: Ann 2, Bob 1."};
    QTest::newRow("draws")
        << QStringList{"Bob", "Bob", "Bob"} << Results{-1, 0, -1}
        << Lines{"*** Score: Ann 0, Bob 0, 1 draw.", "*** Score: Ann 0, Bob 1, 1 draw.", "*** Score: Ann 0, Bob 1, 2 draws."};
    QTest::newRow("each opponent apart")
        << QStringList{"Bob", "Cy", "Bob", "Cy"} << Results{1, 0, 1, 0}
        << Lines{"*** Score: Ann 1, Bob 0.", "*** Score: Ann 0, Cy 1.", "*** Score: Ann 2, Bob 0.", "*** Score: Ann 0, Cy 2."};
}

void HistoryTest::scorePerOpponent()
{
    QFETCH(QStringList, opponents);
    QFETCH(Results, results);
    QFETCH(Lines, lines);
    // One Score lives through the whole row, so each expected line includes the matches before it.
    Score score;
    for (int i = 0; i < results.size(); ++i) {
        // The outcome is a draw throughout while the expected lines differ, so the text has to
        // come from the tally that add() returns.
        Ended e{Ended::Outcome::draw, -1, {}, "Ann", opponents[i].toStdString(), score.add(opponents[i].toStdString(), results[i])};
        QCOMPARE(QString::fromStdString(texts::score(e)), lines[i]);
    }
}

void HistoryTest::computerSides()
{
    using computer::Side;
    QCOMPARE(computer::sideNamed("black"), Side::black);
    QCOMPARE(computer::sideNamed("white"), Side::white);
    QCOMPARE(computer::sideNamed("alternate"), Side::alternate);
    QCOMPARE(computer::sideNamed("Black"), std::nullopt);
    QCOMPARE(computer::sideNamed(""), std::nullopt);
    for (Side s : {Side::black, Side::white, Side::alternate})
        QCOMPARE(computer::sideNamed(computer::sideName(s)), s);
    // Rows are picked by int(s), so they depend on Side being numbered black, white, alternate
    // from 0. With alternate the player is black in matches 0 and 2 and white in 1 and 3.
    const int expected[3][4] = {{1, 1, 1, 1}, {0, 0, 0, 0}, {1, 0, 1, 0}};
    for (Side s : {Side::black, Side::white, Side::alternate})
        for (int match = 0; match < 4; ++match)
            QCOMPARE(computer::playerColour(s, match), expected[int(s)][match]);
}

QTEST_APPLESS_MAIN(HistoryTest)
#include "test_history.moc"
