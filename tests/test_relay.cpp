// Two tables, one hosting and one joining, playing through a relay on 127.0.0.1 that cuts what
// it forwards into pieces with gaps between them (tests/Relay.h): both sides must end with the
// same board, the same chat texts and the same result.
#include "Loopback.h"
#include "Relay.h"
#include "UiStandIn.h"
#include "table/Table.h"
#include "table/Texts.h"

#include <QTest>

using namespace std::chrono_literals;
using Sizes = std::vector<int>;
Q_DECLARE_METATYPE(Sizes)

namespace {

// What a window shows: the chat log, where the rest of a text that came late joins its line.
class Seen : public TableView {
public:
    void turn(const Turn&) override {}
    void ended(const Ended&) override {}
    void joined(const Joined& j) override { log.push_back(texts::joined(j)); }
    void sides(const Sides&) override {}
    void left(const Left&) override {}
    void connectionNews(const std::string&, bool) override {}
    void showChat(const std::string& line) override { log.push_back(line); }
    void chatContinued(const std::string& line) override
    {
        ++wentOn;
        if (!log.empty() && line.starts_with(log.back()))
            log.back() = line;
        else
            log.push_back(line);
    }
    void showStones() override {}
    void showEmptyBoard() override {}
    void peerActivity() override {}
    void listening(int p) override { port = p; }

    bool has(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }
    // What `name` said, all lines joined: a long text goes as several chat messages, each a line.
    std::string said(const std::string& name) const
    {
        std::string all;
        for (const std::string& line : log)
            if (line.starts_with(name + ": "))
                all += line.substr(name.size() + 2);
        return all;
    }

    std::vector<std::string> log;
    int port = 0;
    int wentOn = 0; // lines that went on
};

struct Player {
    UiStandIn ui;
    Seen seen;
    Table table{seen, ui.handOff};
    std::string name;
    std::string said; // all this player wrote
};

// A text of `size` bytes with blanks and many r's, which a cut before would make a restart.
std::string text(int size, int seed)
{
    static const std::string words = "rare error rr or mirror carrier ";
    std::string t;
    for (int i = 0; i < size; ++i)
        t += words[(i + seed) % words.size()];
    return t;
}

} // namespace

class RelayTest : public QObject {
    Q_OBJECT

private slots:
    void bothSidesAgree_data();
    void bothSidesAgree();
};

void RelayTest::bothSidesAgree_data()
{
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
    QTest::addColumn<QString>("hostName");
    QTest::addColumn<QString>("joinName");
    QTest::addColumn<Sizes>("chats");
    QTest::addColumn<int>("matches");

    QTest::newRow("moves, gaps 0-5 ms") << 0 << 5 << "Alice" << "Bob" << Sizes{} << 2;
    QTest::newRow("moves, gaps 20-60 ms") << 20 << 60 << "Alice" << "Bob" << Sizes{} << 1;
    QTest::newRow("moves and restarts, gaps 0-300 ms") << 0 << 300 << "Alice" << "Bob" << Sizes{} << 2;
    QTest::newRow("greetings, gaps 0-300 ms") << 0 << 300 << "Ann-Marie of the Carrera Rr" << "Bartholomew R. Ruiz"
                                              << Sizes{} << 0;
    QTest::newRow("chats of 1 to 3,000 bytes, gaps 0-5 ms")
        << 0 << 5 << "Alice" << "Bob" << Sizes{1, 2, 40, 997, 998, 999, 3000} << 0;
    QTest::newRow("chats, gaps 0-300 ms") << 0 << 300 << "Alice" << "Bob" << Sizes{1, 300, 3000} << 0;
    QTest::newRow("everything, gaps 0-40 ms") << 0 << 40 << "Carrie" << "Rory" << Sizes{1, 500, 2000} << 2;
}

void RelayTest::bothSidesAgree()
{
    QFETCH(int, low);
    QFETCH(int, high);
    QFETCH(QString, hostName);
    QFETCH(QString, joinName);
    QFETCH(Sizes, chats);
    QFETCH(int, matches);

    Player host, join;
    host.name = hostName.toStdString();
    join.name = joinName.toStdString();
    // Runs both sides' hand-offs until `done` holds; bounded.
    const auto until = [&](const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            host.ui.pumpFor(1ms);
            join.ui.pumpFor(1ms);
        }
        return true;
    };

    host.table.setPlayerName(host.name);
    host.table.startHosting(loopback, 0);
    QVERIFY(until([&] { return host.seen.port != 0; }));
    Relay relay(host.seen.port, {low, high, 2}, 22);
    QVERIFY(relay.port() != 0);
    join.table.setPlayerName(join.name);
    join.table.startJoining("127.0.0.1", relay.port());
    QVERIFY(until([&] {
        return host.seen.has("*** " + join.name + " has joined your game.") &&
               join.seen.has("*** " + host.name + " has accepted your game.");
    }));

    int seed = 0;
    for (int size : chats)
        for (Player* p : {&host, &join}) {
            const std::string t = text(size, seed++);
            p->table.sendChat(t);
            p->said += t;
        }

    // Black (the host) on row 1 and white on column 1, rows 10 to 14: "x 1" may be whole or go
    // on, "1" cannot. Black wins the first match; white, who lost, begins the second and wins.
    const auto play = [&](Player& p, int x, int y) {
        Player& other = &p == &host ? join : host;
        p.table.choose(x, y);
        return until([&] { return other.table.board().at(x, y) != -1; });
    };
    for (int match = 0; match < matches; ++match) {
        Player& first = match == 0 ? host : join;
        Player& second = match == 0 ? join : host;
        for (int i = 0; i < 5; ++i) {
            QVERIFY(play(first, match == 0 ? 2 + i : 1, match == 0 ? 1 : 10 + i));
            if (i < 4)
                QVERIFY(play(second, match == 0 ? 1 : 2 + i, match == 0 ? 10 + i : 1));
        }
        QVERIFY(until([&] { return host.table.over() && join.table.over(); }));
        QCOMPARE(host.table.board().moves(), join.table.board().moves());
        QCOMPARE(host.table.board().winner(), join.table.board().winner());
        QCOMPARE(host.table.board().winner(), match == 0 ? 1 : 0);
        // The loser asks for the next match: it starts on both sides.
        Player& loser = second;
        loser.table.choose(7, 7);
        QVERIFY(until([&] { return !host.table.over() && !join.table.over() && host.table.board().moves().empty() &&
                                   join.table.board().moves().empty(); }));
    }

    QVERIFY(until([&] {
        return host.seen.said(join.name) == join.said && join.seen.said(host.name) == host.said;
    }));
    QCOMPARE(host.seen.said(join.name), join.said);
    QCOMPARE(join.seen.said(host.name), host.said);
    qInfo("%d pieces, %d chat lines went on, greetings seen %zu and %zu times", relay.pieces(),
          host.seen.wentOn + join.seen.wentOn,
          std::count_if(host.seen.log.begin(), host.seen.log.end(), [](auto& l) { return l.starts_with("*** "); }),
          std::count_if(join.seen.log.begin(), join.seen.log.end(), [](auto& l) { return l.starts_with("*** "); }));
}

QTEST_APPLESS_MAIN(RelayTest)
#include "test_relay.moc"
