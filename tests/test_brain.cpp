// The bot: our engine behind the Gomocup brain protocol (scripts of commands), external brains
// driven over the protocol (small shell-script brains written here), and the command line.
#include "Loopback.h"
#include "bot/Brain.h"
#include "player/ExternalBrain.h"
#include "player/Gomocup.h"
#include "bot/Options.h"
#include "player/Player.h"
#include "net/Protocol.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>

#include <cerrno>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

using engine::Move;
using namespace std::chrono_literals;

namespace {

QStringList lines(const std::ostringstream& out)
{
    return QString::fromStdString(out.str()).split('\n', Qt::SkipEmptyParts);
}

// Gives the brain one line at a time, each after the answer to the one before, as a manager does.
QStringList run(const QString& script)
{
    std::ostringstream out;
    bot::Brain brain(1, out);
    for (const QString& line : script.split('\n', Qt::SkipEmptyParts)) {
        if (!brain.handle(line.toStdString()))
            break;
        brain.finish();
    }
    return lines(out);
}

int openDescriptors()
{
    return int(QDir("/proc/self/fd").entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
}

bool noChildren()
{
    return ::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

// A process that still runs: neither gone nor a zombie waiting for a parent that is not us.
bool running(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    const std::size_t end = text.rfind(')');
    return end != std::string::npos && end + 2 < text.size() && text[end + 2] != 'Z';
}

// The lowest descriptor limit under which exactly `free` more descriptors can be opened.
rlim_t limitLeaving(int free)
{
    int fd = 0;
    for (; free > 0; ++fd)
        if (::fcntl(fd, F_GETFD) == -1)
            --free;
    return rlim_t(fd);
}

} // namespace

class BrainTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void commands_data();
    void commands();
    void stopsThinking_data();
    void stopsThinking();
    void readingLeavesTheAnswersAlone();
    void thinkingTime_data();
    void thinkingTime();
    void rules_data();
    void rules();
    void external_data();
    void external();
    void externalThatCannotStart();
    void externalLeavesNothingRunning_data();
    void externalLeavesNothingRunning();
    void externalIsReapedAfterItsGroup();
    void externalWithoutDescriptorsLeaksNone();
    void cells_data();
    void cells();
    void cancelWhileWaiting();
    void ourBrainAsAnExternalOne();
    void splitting_data();
    void splitting();
    void options_data();
    void options();
    void program_data();
    void program();
    void joinsAndLeavesWithThePeer();

private:
    QString brain(const QString& name, const QString& body);
    QTemporaryDir dir;
};

void BrainTest::initTestCase()
{
    QVERIFY(dir.isValid());
}

// Writes a shell-script brain that handles the commands in `body` (a case on the first word
// in $c, the rest in $r) and returns its path.
QString BrainTest::brain(const QString& name, const QString& body)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(QString("#!/bin/sh\nn=0\nwhile read -r c r; do\n case \"$c\" in\n%1\n END) exit 0;;\n esac\ndone\n").arg(body).toUtf8());
    f.close();
    f.setPermissions(f.permissions() | QFile::ExeOwner);
    return path;
}

void BrainTest::commands_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("answers");   // one pattern per line written

    const QString move = R"(\d{1,2},\d{1,2})";
    QTest::newRow("we begin in the centre") << "START 15\nBEGIN\n" << QStringList{"OK", "7,7"};
    QTest::newRow("CRLF line ends") << "START 15\r\nBEGIN\r\n" << QStringList{"OK", "7,7"};
    QTest::newRow("other sizes") << "START 20\nSTART\nSTART x\n" << QStringList{"ERROR.*", "ERROR.*", "ERROR.*"};
    QTest::newRow("moves before START") << "BEGIN\nTURN 1,1\n" << QStringList{"ERROR.*", "ERROR.*"};
    QTest::newRow("a turn gets another cell") << "START 15\nTURN 7,7\n" << QStringList{"OK", "(?!7,7$)" + move};
    QTest::newRow("a taken cell") << "START 15\nBEGIN\nTURN 7,7\n" << QStringList{"OK", "7,7", "ERROR.*"};
    QTest::newRow("bad moves") << "START 15\nTURN 15,3\nTURN 3\nTURN a,b\nTURN -1,0\nTURN 1,2,3\n"
                               << QStringList{"OK", "ERROR.*", "ERROR.*", "ERROR.*", "ERROR.*", "ERROR.*"};
    QTest::newRow("a turn that must block a four") << "START 15\nBOARD\n0,0,2\n1,0,2\n2,0,2\n3,0,2\n7,7,2\n7,8,2\n7,9,2\n7,6,1\n1,1,1\n2,2,1\n5,5,1\nDONE\nTURN 7,10\n"
                                                   << QStringList{"OK", "4,0", "7,11"};
    QTest::newRow("a board we win on") << "START 15\nBOARD\n3,5,1\n4,5,1\n5,5,1\n6,5,1\n2,5,2\n0,0,2\n1,0,2\nDONE\n"
                                       << QStringList{"OK", "7,5"};
    QTest::newRow("winning-line stones are not ours") << "START 15\nBOARD\n3,0,3\n4,0,3\n5,0,3\n6,0,3\n2,0,1\n9,9,1\nDONE\n"
                                                     << QStringList{"OK", "7,0"};
    QTest::newRow("an empty board") << "START 15\nBOARD\nDONE\n" << QStringList{"OK", "7,7"};
    QTest::newRow("bad board lines") << "START 15\nBOARD\n1,2\n1,2,4\nx\nDONE\n"
                                     << QStringList{"OK", "ERROR.*", "ERROR.*", "ERROR.*", "7,7"};
    QTest::newRow("a board cell given twice") << "START 15\nBOARD\n7,7,2\n7,7,1\nDONE\n"
                                              << QStringList{"OK", "ERROR 7,7 is given twice", "(?!7,7$)" + move};
    QTest::newRow("restart") << "START 15\nTURN 7,7\nRESTART\nBEGIN\n" << QStringList{"OK", move, "OK", "7,7"};
    QTest::newRow("takeback") << "START 15\nBEGIN\nTAKEBACK 7,7\nBEGIN\nTAKEBACK 3,3\nTAKEBACK\n"
                              << QStringList{"OK", "7,7", "OK", "7,7", "ERROR.*", "ERROR.*"};
    QTest::newRow("information needs no answer") << "START 15\nINFO timeout_turn 100\nINFO timeout_match 60000\nINFO time_left 5000\nINFO rule 0\nINFO timeout_turn x\nBEGIN\n"
                                                 << QStringList{"OK", "ERROR.*", "7,7"};
    QTest::newRow("about") << "ABOUT\n" << QStringList{R"(name="pentalink", version="[^"]+", author="[^"]+", country="[^"]*")"};
    QTest::newRow("unknown and empty lines") << "HELLO world\n\n\r\nstart 15\n" << QStringList{"UNKNOWN.*", "OK"};
    QTest::newRow("nothing after END") << "START 15\nEND\nBEGIN\n" << QStringList{"OK"};
}

void BrainTest::commands()
{
    QFETCH(QString, script);
    QFETCH(QStringList, answers);
    const QStringList lines = run(script);
    QCOMPARE(lines.size(), answers.size());
    for (int i = 0; i < lines.size(); ++i)
        QVERIFY2(QRegularExpression("^(?:" + answers[i] + ")$").match(lines[i]).hasMatch(), qPrintable(lines.join(" | ")));
}

// The search thread writes its move under the brain's lock; reading the next command must not
// write out what is buffered at the same time (a stream tied to the answers' stream, as std::cin
// is to std::cout, flushes it before each read), or a move can be sent twice.
void BrainTest::readingLeavesTheAnswersAlone()
{
    struct Counted : std::stringbuf {
        int syncs = 0;
        int sync() override { ++syncs; return std::stringbuf::sync(); }
    } answers;
    std::ostream out(&answers);
    std::istringstream in("START 15\nINFO timeout_turn 1000\n\nINFO time_left 9000\nEND\n");
    in.tie(&out);
    QCOMPARE(bot::runBrain(in, out, 1), 0);
    QCOMPARE(QString::fromStdString(answers.str()), QString("OK\n"));
    QCOMPARE(answers.syncs, 1);   // START's answer, and nothing for the lines that need none
}

void BrainTest::stopsThinking_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("answers");   // after the command, with no move before them
    QTest::addColumn<bool>("goesOn");
    QTest::newRow("END") << "END" << QStringList{} << false;
    QTest::newRow("RESTART") << "RESTART" << QStringList{"OK"} << true;
    QTest::newRow("a new board") << "BOARD" << QStringList{} << true;
    QTest::newRow("ABOUT") << "ABOUT" << QStringList{"name=.*"} << true;
}

// A search with no limit of time or positions ends only because a command came: the brain then
// writes no move, and obeys the command (END: it is done).
void BrainTest::stopsThinking()
{
    QFETCH(QString, command);
    QFETCH(QStringList, answers);
    QFETCH(bool, goesOn);
    std::ostringstream out;
    bot::Brain brain(5, out, std::chrono::hours(24 * 365));
    for (const char* line : {"START 15", "BOARD", "7,7,1", "8,8,2", "8,6,1", "DONE"})
        QVERIFY(brain.handle(line));
    QCOMPARE(brain.handle(command.toStdString()), goesOn);
    brain.finish();
    QStringList got = lines(out);
    QVERIFY2(!got.isEmpty() && got.takeFirst() == "OK", qPrintable(got.join(" | ")));
    QCOMPARE(got.size(), answers.size());
    for (int i = 0; i < got.size(); ++i)
        QVERIFY2(QRegularExpression("^(?:" + answers[i] + ")$").match(got[i]).hasMatch(), qPrintable(got.join(" | ")));
}

void BrainTest::rules_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("board");    // BOARD lines: 1 ours, 2 the other side's
    QTest::addColumn<QString>("answer");   // a pattern
    // Ours are black (as many stones as the other side's, or more): 6,7 makes two fours, our
    // only win.
    const QString doubleFour = "6,4,1\n6,5,1\n6,6,1\n3,7,1\n4,7,1\n5,7,1\n7,7,2\n6,8,2\n1,7,2\n6,2,2\n";
    QTest::newRow("five or more: two fours win") << "0" << doubleFour << "6,7";
    QTest::newRow("exactly five: two fours win") << "1" << doubleFour << "6,7";
    QTest::newRow("renju: black may not make two fours") << "4" << doubleFour << R"((?!6,7$)\d+,\d+)";
    QTest::newRow("renju with exactly five's bit") << "5" << doubleFour << R"((?!6,7$)\d+,\d+)";
    // Ours are white (the other side has a stone more): our four at 5,6 can only be blocked on
    // 6,7, where black may not play under renju.
    const QString blocked = "6,4,2\n6,5,2\n6,6,2\n3,7,2\n4,7,2\n5,7,2\n1,2,2\n7,7,1\n6,8,1\n2,3,1\n3,4,1\n4,5,1\n12,12,1\n";
    QTest::newRow("renju: white wins where black may not block") << "4" << blocked << "5,6";
}

// INFO rule: what the brain plays under each rule, as black or white.
void BrainTest::rules()
{
    QFETCH(QString, rule);
    QFETCH(QString, board);
    QFETCH(QString, answer);
    std::ostringstream out;
    bot::Brain brain(4, out, 500ms);
    for (const QString& line : ("START 15\nINFO rule " + rule + "\nBOARD\n" + board + "DONE").split('\n'))
        QVERIFY(brain.handle(line.toStdString()));
    brain.finish();
    const QStringList got = lines(out);
    QCOMPARE(got.size(), 2);
    QVERIFY2(QRegularExpression("^(?:" + answer + ")$").match(got[1]).hasMatch(), qPrintable(got.join(" | ")));
}

void BrainTest::thinkingTime_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("expected");   // ms
    QTest::newRow("the level's time less a margin") << 4 << "" << 950;
    QTest::newRow("a shorter turn") << 4 << "INFO timeout_turn 500" << 470;
    QTest::newRow("a longer turn") << 4 << "INFO timeout_turn 3000" << 950;
    QTest::newRow("as fast as possible") << 4 << "INFO timeout_turn 0" << 10;
    QTest::newRow("the match's time before any is used") << 5 << "INFO timeout_match 48000" << 1900;
    QTest::newRow("what is left of the match") << 5 << "INFO timeout_match 48000\nINFO time_left 12000" << 470;
    QTest::newRow("what is left, the match's time unsaid") << 5 << "INFO time_left 24000" << 950;
    QTest::newRow("a match without a limit") << 5 << "INFO timeout_match 0\nINFO time_left 1000" << 4750;
    QTest::newRow("a turn within the match's share") << 5 << "INFO timeout_turn 1000\nINFO timeout_match 480000" << 950;
    QTest::newRow("the latest time left counts") << 5 << "INFO time_left 1000\nINFO time_left 240000" << 4750;
}

// What the next move may take after the manager's limits, on an empty board; nothing is timed.
void BrainTest::thinkingTime()
{
    QFETCH(int, level);
    QFETCH(QString, script);
    QFETCH(int, expected);
    std::ostringstream out;
    bot::Brain brain(level, out);
    QVERIFY(brain.handle("START 15"));
    for (const QString& line : script.split('\n', Qt::SkipEmptyParts))
        QVERIFY(brain.handle(line.toStdString()));
    QCOMPARE(brain.thinkingTime().count(), expected);
    QCOMPARE(lines(out), QStringList{"OK"});
}

void BrainTest::external_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("error");   // what the first failing answer says; empty: none fails

    const QString greets = " START) printf 'OK \\r\\n';;\n";
    QTest::newRow("a good game") << greets + " BEGIN|TURN) echo 'MESSAGE thinking'; echo \"$n,0\"; n=$((n+1));;\n RESTART) echo OK;;" << QString();
    QTest::newRow("garbage") << greets + " BEGIN|TURN) echo 'I resign';;" << "instead of a move";
    QTest::newRow("off the board") << greets + " BEGIN|TURN) echo '15,0';;" << "instead of a move";
    QTest::newRow("a number past the int range") << greets + " BEGIN|TURN) echo '4294967303,7';;" << "instead of a move";
    QTest::newRow("a move with a tail") << greets + " BEGIN|TURN) echo '7,7x';;" << "instead of a move";
    QTest::newRow("the cell just played") << greets + " BEGIN) echo 0,0;;\n TURN) echo \"$r\";;" << "taken";
    QTest::newRow("silence") << greets << "no answer within";
    QTest::newRow("leaves") << greets + " BEGIN|TURN) exit 3;;" << "exit status 3";
    QTest::newRow("refuses the board") << " START) echo 'ERROR no';;" << "did not accept START";
}

// A match of three of our turns (moving first, then after two peer moves), a new match and one
// more turn, against a scripted brain; a failure must name the brain's fault, and the brain is
// gone with no descriptor left open.
void BrainTest::external()
{
    QFETCH(QString, body);
    QFETCH(QString, error);
    const int descriptors = openDescriptors();
    {
        std::string why;
        // A second a move: plenty for a script that answers at once, however busy the machine.
        auto p = bot::externalPlayer("'" + brain(QTest::currentDataTag(), body).toStdString() + "'", 1s, why);
        bool ok = p != nullptr;
        QStringList moves;
        const std::optional<Move> peer[] = {std::nullopt, Move{1, 1}, Move{2, 2}, std::nullopt, Move{3, 3}};
        for (int turn = 0; ok && turn < 5; ++turn) {
            Move ours;
            if (turn == 3)
                ok = p->newMatch(why);
            else if ((ok = p->reply(peer[turn], ours, why)))
                moves << QString("%1,%2").arg(ours.x).arg(ours.y);
        }
        if (error.isEmpty()) {
            QVERIFY2(ok, why.c_str());
            QCOMPARE(moves, QStringList({"0,0", "1,0", "2,0", "3,0"}));
        } else {
            QVERIFY(!ok);
            QVERIFY2(QString::fromStdString(why).contains(error), why.c_str());
        }
    }
    QVERIFY(noChildren());
    QCOMPARE(openDescriptors(), descriptors);
}

void BrainTest::externalThatCannotStart()
{
    std::string why;
    QVERIFY(!bot::externalPlayer(dir.filePath("missing").toStdString(), 100ms, why));
    QVERIFY2(QString::fromStdString(why).contains("cannot start"), why.c_str());
    QVERIFY(!bot::externalPlayer("'unclosed", 100ms, why));
    QVERIFY2(QString::fromStdString(why).contains("quote"), why.c_str());
    QVERIFY(noChildren());
}

// Whatever a brain starts is gone with the player, whether the brain ended by itself before
// (and was reaped then) or was still running.
void BrainTest::externalLeavesNothingRunning_data()
{
    QTest::addColumn<QString>("then");
    QTest::newRow("the brain ends by itself") << "exit 3";
    QTest::newRow("the brain still runs") << "echo 0,0";
}

void BrainTest::externalLeavesNothingRunning()
{
    QFETCH(QString, then);
    const QString childFile = dir.filePath("child");
    QFile::remove(childFile);
    const QString body = QString(" START) echo OK;;\n BEGIN) sleep 300 </dev/null >/dev/null 2>&1 & echo $! > '%1'; %2;;")
                             .arg(childFile, then);
    {
        std::string why;
        auto p = bot::externalPlayer(brain("starter", body).toStdString(), 5s, why);
        QVERIFY2(p, why.c_str());
        Move ours;
        p->reply(std::nullopt, ours, why);
    }
    QFile f(childFile);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const pid_t child = f.readAll().trimmed().toInt();
    QVERIFY(child > 0);
    QTRY_VERIFY_WITH_TIMEOUT(!running(child), 10000);
    QVERIFY(noChildren());
}

// A brain that ends by itself is reaped only after its process group has been killed: until
// then its id, which is the group's, cannot pass to another process.
void BrainTest::externalIsReapedAfterItsGroup()
{
    const QString body = " START) echo OK;;\n BEGIN) echo $$; exit 3;;";
    bot::ExternalBrain b;
    std::string why, line;
    QVERIFY2(b.start(brain("ends", body).toStdString(), why), why.c_str());
    QVERIFY(b.send("START 15", why) && b.receive(line, 5s, why));
    QVERIFY(b.send("BEGIN", why) && b.receive(line, 5s, why));
    const pid_t pid = QString::fromStdString(line).toInt();
    QVERIFY(pid > 0);
    QVERIFY(!b.receive(line, 5s, why));
    QVERIFY2(QString::fromStdString(why).contains("the brain ended (exit status 3)"), why.c_str());
    // Ended, and still ours: a zombie whose parent is this process.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    const std::size_t end = text.rfind(')');
    QVERIFY2(end != std::string::npos, "the brain was reaped before its group was killed");
    std::istringstream fields(text.substr(end + 2));
    char state = 0;
    pid_t parent = 0;
    fields >> state >> parent;
    QCOMPARE(state, 'Z');
    QCOMPARE(parent, ::getpid());
    b.stop();
    QVERIFY(noChildren());
}

// A brain cannot be started when the descriptors run out half-way: none of those already made
// stays open.
void BrainTest::externalWithoutDescriptorsLeaksNone()
{
    const int descriptors = openDescriptors();
    rlimit saved{};
    QCOMPARE(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    std::string why;
    bool started = true;
    // Room for the socket pair and the first pipe but not the second, and then less and less.
    for (int free : {5, 4, 3, 2, 1, 0}) {
        rlimit tight = saved;
        tight.rlim_cur = limitLeaving(free);
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &tight), 0);
        bot::ExternalBrain b;
        started = b.start("true", why);
        b.stop();
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &saved), 0);
        QVERIFY(!started);
        QVERIFY2(QString::fromStdString(why).contains("cannot make a"), why.c_str());
        QCOMPARE(openDescriptors(), descriptors);
    }
}

// The one reader of cells and numbers in the protocol's text, for our brain and for an external one.
void BrainTest::cells_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("withField");
    QTest::addColumn<QString>("read");   // "x,y" or "x,y,field"; empty: refused

    QTest::newRow("a cell") << "7,14" << false << "7,14";
    QTest::newRow("leading zeros") << "007,0" << false << "7,0";
    QTest::newRow("a board line") << "0,14,2" << true << "0,14,2";
    QTest::newRow("past the int range") << "4294967303,7" << false << "";
    QTest::newRow("past the int range, second") << "7,4294967303" << false << "";
    QTest::newRow("past long long in the field") << "1,1,99999999999999999999" << true << "";
    QTest::newRow("negative") << "-1,0" << false << "";
    QTest::newRow("plus sign") << "+1,0" << false << "";
    QTest::newRow("off the board") << "15,0" << false << "";
    QTest::newRow("blank inside") << "7, 7" << false << "";
    QTest::newRow("a tail") << "7,7x" << false << "";
    QTest::newRow("a field too many") << "7,7,1" << false << "";
    QTest::newRow("no field") << "7,7" << true << "";
    QTest::newRow("no second number") << "7," << false << "";
    QTest::newRow("empty") << "" << false << "";
}

void BrainTest::cells()
{
    QFETCH(QString, text);
    QFETCH(bool, withField);
    QFETCH(QString, read);
    Move m;
    long long field = -7;
    const bool ok = bot::readCell(text.toStdString(), m, withField ? &field : nullptr);
    QString got;
    if (ok)
        got = QString::fromStdString(bot::cellText(m)) + (withField ? "," + QString::number(field) : QString());
    QCOMPARE(got, read);
}

// A brain thinking for a minute is cancelled from another thread: the reply ends with an error
// (a hang here ends the test by its time-out), and the next match starts cleanly after the late
// answer.
void BrainTest::cancelWhileWaiting()
{
    const QString slow = brain("slow", " START) echo OK;;\n BEGIN|TURN) read -r c r; echo '4,4'; echo OK;;\n RESTART) echo OK;;");
    std::string why;
    auto p = bot::externalPlayer(slow.toStdString(), 60s, why);
    QVERIFY2(p, why.c_str());
    std::thread canceller([&p] {
        std::this_thread::sleep_for(50ms);
        p->cancel();
    });
    Move ours;
    const bool ok = p->reply(std::nullopt, ours, why);
    canceller.join();
    QVERIFY(!ok);
    QCOMPARE(why, std::string("cancelled"));
    // The brain answers its BEGIN once it reads RESTART, then acknowledges the RESTART.
    QVERIFY2(p->newMatch(why), why.c_str());
}

// pentalink-bot --brain, driven as an external brain, against our own player.
void BrainTest::ourBrainAsAnExternalOne()
{
    std::string why;
    // Level 1 thinks 0.1 s a move; the rest of the second is slack for a busy machine.
    auto theirs = bot::externalPlayer(std::string(BOT_PROGRAM) + " --brain --level 1", 1s, why);
    QVERIFY2(theirs, why.c_str());
    auto ours = bot::ownPlayer(1);
    QVERIFY(ours->newMatch(why) && theirs->newMatch(why));
    std::optional<Move> last;
    std::set<std::pair<int, int>> taken;
    for (int turn = 0; turn < 8; ++turn) {
        bot::Player& p = turn % 2 ? *ours : *theirs;
        Move m;
        QVERIFY2(p.reply(last, m, why), why.c_str());
        QVERIFY(m.onBoard());
        QVERIFY(taken.insert({m.x, m.y}).second);
        last = m;
    }
    QVERIFY2(theirs->newMatch(why), why.c_str());
}

void BrainTest::splitting_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("plain") << "brain  -x\t1" << QStringList{"brain", "-x", "1"};
    QTest::newRow("quotes") << R"("my brain" 'a b' c"d e"f)" << QStringList{"my brain", "a b", "cd ef"};
    QTest::newRow("escapes") << R"(a\ b "q\"q" 'x\y')" << QStringList{"a b", "q\"q", R"(x\y)"};
    QTest::newRow("empty word") << R"(a "" b)" << QStringList{"a", "", "b"};
    QTest::newRow("nothing") << "   " << QStringList{};
    QTest::newRow("open quote") << "a 'b" << QStringList{};
}

void BrainTest::splitting()
{
    QFETCH(QString, command);
    QFETCH(QStringList, words);
    std::string error;
    QStringList got;
    for (const std::string& w : bot::splitCommand(command.toStdString(), error))
        got << QString::fromStdString(w);
    QCOMPARE(got, words);
    QCOMPARE(error.empty(), !words.isEmpty());
}

void BrainTest::options_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("parsed");   // mode address port name level threads games quiet engine

    using L = QStringList;
    QTest::newRow("brain") << L{"--brain"} << -1 << "brain  2002 Computer 4 0 0 0 ";
    QTest::newRow("brain level") << L{"--brain", "--level", "1"} << -1 << "brain  2002 Computer 1 0 0 0 ";
    QTest::newRow("host defaults") << L{"--host"} << -1 << "host  2002 Computer 4 0 0 0 ";
    QTest::newRow("host all") << L{"--host", "--address", "127.0.0.1", "--port", "0", "--name", "Deep Blue", "--games", "3", "--quiet"}
                              << -1 << "host 127.0.0.1 0 Deep Blue 4 0 3 1 ";
    QTest::newRow("join") << L{"--join", "127.0.0.2", "--port=65535", "--level=5"} << -1 << "join 127.0.0.2 65535 Computer 5 0 0 0 ";
    QTest::newRow("join with a brain") << L{"--join", "127.0.0.1", "--engine", "brain -x"} << -1 << "join 127.0.0.1 2002 Computer 4 0 0 0 brain -x";
    QTest::newRow("help") << L{"--help"} << 0 << "";
    QTest::newRow("version") << L{"--version"} << 0 << "";
    QTest::newRow("no mode") << L{} << 2 << "";
    QTest::newRow("two modes") << L{"--host", "--brain"} << 2 << "";
    QTest::newRow("unknown option") << L{"--brain", "--fast"} << 2 << "";
    QTest::newRow("stray argument") << L{"--brain", "now"} << 2 << "";
    QTest::newRow("level 0") << L{"--brain", "--level", "0"} << 2 << "";
    QTest::newRow("level 6") << L{"--brain", "--level", "6"} << 2 << "";
    QTest::newRow("level word") << L{"--brain", "--level", "four"} << 2 << "";
    QTest::newRow("level missing") << L{"--brain", "--level"} << 2 << "";
    QTest::newRow("port 0 to join") << L{"--join", "127.0.0.1", "--port", "0"} << 2 << "";
    QTest::newRow("port too big") << L{"--host", "--port", "65536"} << 2 << "";
    QTest::newRow("port negative") << L{"--host", "--port", "-1"} << 2 << "";
    QTest::newRow("join a name") << L{"--join", "friend.invalid"} << -1 << "join friend.invalid 2002 Computer 4 0 0 0 ";
    QTest::newRow("join digits that are no address") << L{"--join", "999.1.1.1"} << 2 << "";
    QTest::newRow("host without the router") << L{"--host", "--no-upnp", "--greeting-limit", "500"} << -1 << "host  2002 Computer 4 0 0 0 ";
    QTest::newRow("no-upnp to join") << L{"--join", "127.0.0.1", "--no-upnp"} << 2 << "";
    QTest::newRow("greeting limit 0") << L{"--host", "--greeting-limit", "0"} << 2 << "";
    QTest::newRow("bad address") << L{"--host", "--address", "1.2.3"} << 2 << "";
    QTest::newRow("address to join") << L{"--join", "127.0.0.1", "--address", "127.0.0.1"} << 2 << "";
    QTest::newRow("empty name") << L{"--host", "--name", "  "} << 2 << "";
    QTest::newRow("no games") << L{"--host", "--games", "0"} << 2 << "";
    QTest::newRow("network option as a brain") << L{"--brain", "--port", "5"} << 2 << "";
    QTest::newRow("engine as a brain") << L{"--brain", "--engine", "x"} << 2 << "";
    QTest::newRow("engine and level") << L{"--host", "--engine", "x", "--level", "3"} << -1 << "host  2002 Computer 3 0 0 0 x";
    QTest::newRow("brain threads") << L{"--brain", "--threads", "2"} << -1 << "brain  2002 Computer 4 2 0 0 ";
    QTest::newRow("join threads") << L{"--join", "127.0.0.1", "--threads=16", "--level", "5"} << -1 << "join 127.0.0.1 2002 Computer 5 16 0 0 ";
    QTest::newRow("threads 0") << L{"--brain", "--threads", "0"} << 2 << "";
    QTest::newRow("threads word") << L{"--host", "--threads", "two"} << 2 << "";
    QTest::newRow("threads too many") << L{"--host", "--threads", "257"} << 2 << "";
    QTest::newRow("threads with a brain's engine") << L{"--host", "--engine", "x", "--threads", "2"} << 2 << "";
    QTest::newRow("empty engine") << L{"--host", "--engine", ""} << 2 << "";
}

void BrainTest::options()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, parsed);
    const bot::Parsed r = bot::parseOptions(QStringList{"pentalink-bot"} + arguments);
    QCOMPARE(r.exitCode, exitCode);
    if (exitCode == 2) {
        QVERIFY(!r.message.isEmpty());
        QVERIFY(!r.message.contains('\n'));
    }
    if (exitCode != -1)
        return;
    const bot::Options& o = r.options;
    const char* mode = o.mode == bot::Options::Mode::Brain ? "brain" : o.mode == bot::Options::Mode::Host ? "host" : "join";
    if (o.mode == bot::Options::Mode::Host && !o.address.isEmpty()) {
        in_addr at{};
        std::string error;
        QVERIFY(o.hostLookup(at, error));
        QCOMPARE(QString::fromStdString(net::dotted(at)), o.address);
    }
    QCOMPARE(QString("%1 %2 %3 %4 %5 %6 %7 %8 %9").arg(mode, o.address).arg(o.port).arg(o.name).arg(o.level).arg(o.threads).arg(o.games).arg(int(o.quiet)).arg(o.engine),
             parsed);
}

// The program itself: exit codes, where its messages go, and a short session as a brain.
void BrainTest::program_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");    // pattern for standard output
    QTest::addColumn<QString>("err");    // pattern for standard error

    QTest::newRow("brain until END") << QStringList{"--brain", "--level", "1"} << QByteArray("START 15\r\nEND\r\nBEGIN\r\n") << 0 << "OK\r?\n" << "";
    QTest::newRow("a move at the end of input") << QStringList{"--brain", "--level", "1"} << QByteArray("START 15\nBEGIN\n") << 0 << "OK\n7,7\n" << "";
    QTest::newRow("a brain on two threads") << QStringList{"--brain", "--level", "2", "--threads", "2"} << QByteArray("START 15\nTURN 7,7\n")
                                            << 0 << "OK\n(?!7,7\n)\\d{1,2},\\d{1,2}\n" << "";
    QTest::newRow("brain until end of input") << QStringList{"--brain"} << QByteArray("ABOUT\n") << 0 << "name=.*\n" << "";
    QTest::newRow("bad level") << QStringList{"--brain", "--level", "9"} << QByteArray() << 2 << "" << "pentalink-bot: [^\n]*level[^\n]*\n";
    QTest::newRow("unknown option") << QStringList{"--brian"} << QByteArray() << 2 << "" << "pentalink-bot: [^\n]*brian[^\n]*\n";
    QTest::newRow("version") << QStringList{"--version"} << QByteArray() << 0 << "pentalink-bot \\d+\\.\\d+\n" << "";
    QTest::newRow("help") << QStringList{"--help"} << QByteArray() << 0 << "Usage: (.|\n)*--engine(.|\n)*" << "";
    QTest::newRow("host refuses") << QStringList{"--join", "127.0.0.1", "--port", QString::number(freePort())} << QByteArray()
                                  << 1 << "" << "pentalink-bot: Connection refused\n";
    QTest::newRow("name that does not resolve") << QStringList{"--join", "nowhere.invalid"} << QByteArray() << 1 << ""
                                                << "pentalink-bot: Name or service not known\n";
}

void BrainTest::program()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QProcess p;
    p.start(BOT_PROGRAM, arguments);
    QVERIFY(p.waitForStarted());
    p.write(input);
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), exitCode);
    const QString stdOut = QString::fromLocal8Bit(p.readAllStandardOutput());
    const QString stdErr = QString::fromLocal8Bit(p.readAllStandardError());
    QVERIFY2(QRegularExpression("^(?:" + out + ")$").match(stdOut).hasMatch(), qPrintable(stdOut));
    QVERIFY2(QRegularExpression("^(?:" + err + ")$").match(stdErr).hasMatch(), qPrintable(stdErr));
}

// The program joins a game on 127.0.0.1 as any player would, greeting with its name in UTF-8,
// and leaves when the host does.
void BrainTest::joinsAndLeavesWithThePeer()
{
    int port = 0;
    net::Socket server = reservePort(port);
    QCOMPARE(::listen(server.fd(), 1), 0);
    QProcess p;
    p.start(BOT_PROGRAM, {"--join", "127.0.0.1", "--port", QString::number(port), "--level", "1", "--name",
                          QString::fromUtf8("Zo\u00eb \u4f60\u597d")});
    QVERIFY(p.waitForStarted());
    QVERIFY(QTest::qWaitFor([&] { return readable(server.fd(), 0); }, 10000));
    net::Socket host(::accept(server.fd(), nullptr, nullptr));
    const auto receive = [&](std::size_t size) {
        std::string got;
        char buf[256];
        for (int i = 0; i < 1000 && got.size() < size; ++i)
            if (readable(host.fd(), 10)) {
                const ssize_t n = ::recv(host.fd(), buf, std::min(sizeof buf, size - got.size()), 0);
                if (n <= 0)
                    break;
                got.append(buf, std::size_t(n));
            }
        return got;
    };
    const std::string greeting = "\x0A" "Zo\xC3\xAB \xE4\xBD\xA0\xE5\xA5\xBD";
    QCOMPARE(receive(greeting.size()), greeting);
    QVERIFY(sendAll(host.fd(), "\x0A" "Host"));
    const std::string hello = "\x0B" "Hello! I play at level 1.";
    QCOMPARE(receive(hello.size()), hello);
    // Black moves; the computer, white, answers with a move of its own.
    QVERIFY(sendAll(host.fd(), "\x0C" "7 7"));
    std::string answer = receive(4);
    for (int more = 0; more < 2 && answer.size() >= 4 && !net::finalMove(answer.substr(1)); ++more)
        answer += receive(1);
    int x = -1, y = -1;
    QVERIFY2(answer.size() >= 4 && answer[0] == 0x0C && net::readMove(answer.substr(1), x, y), answer.c_str());
    QVERIFY(!(x == 7 && y == 7));
    host.reset();
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitCode(), 0);
    const QString out = QString::fromLatin1(p.readAllStandardOutput());
    QVERIFY2(out.contains("*** Host has accepted your game.\npeer 7 7\nmove "), qPrintable(out));
    QVERIFY2(out.endsWith("127.0.0.1 has quit the game.\n"), qPrintable(out));
}

QTEST_GUILESS_MAIN(BrainTest)
#include "test_brain.moc"
