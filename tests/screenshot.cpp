// Two windows play a match over 127.0.0.1 and stay on the screen for a screenshot; see
// scripts/screenshot.sh. Usage: screenshot SECONDS  (prints "ready" once the match is over)
#include "Loopback.h"
#include "MainWindowProbe.h"
#include "toolkit/Application.h"
#include "ui_Main.h"

#include <QTest>

#include <cstdio>
#include <cstdlib>

namespace {

bool waitFor(const std::function<bool()>& done)
{
    for (int i = 0; i < 500 && !done(); ++i)
        QTest::qWait(10);
    return done();
}

void click(TForm1& w, int column, int row)
{
    QTest::mouseClick(in(w).ui.im, Qt::LeftButton, Qt::NoModifier, QPoint(30 * column + 17, 30 * row + 17));
}

} // namespace

int main(int argc, char** argv)
{
    tk::Application app(argc, argv);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
    TForm1 host(loopback), joiner;
    host.setPlayerName("Alice");
    joiner.setPlayerName("Bob");
    host.setServerPort(freePort());
    host.show();
    joiner.show();
    host.move(10, 10);
    joiner.move(530, 10);

    host.Hostgame1Click();
    if (!waitFor([&] { return in(host).ui.status->text().startsWith(" Game started"); }))
        return 1;
    joiner.joinGame("127.0.0.1", host.serverPort());
    if (!waitFor([&] { return host.isConnected() && joiner.isConnected() && in(joiner).theGame.started == 1; }))
        return 2;
    // The joiner numbers the stones; the host keeps the mark of the last move alone.
    in(joiner).ui.Numbers1->setChecked(true);
    QTest::keyClicks(in(joiner).ui.message, "Good luck, Alice!");
    QTest::keyClick(in(joiner).ui.message, Qt::Key_Return);

    // Black (the host) five down column 8; white answers beside it and down the left edge.
    const QPoint black[] = {{7, 7}, {7, 8}, {7, 9}, {7, 10}, {7, 11}};
    const QPoint white[] = {{8, 7}, {0, 0}, {0, 1}, {0, 2}};
    for (int i = 0; i < 5; ++i) {
        click(host, black[i].x(), black[i].y());
        if (!waitFor([&] { return in(joiner).theGame.at(black[i].x(), black[i].y()) == 1; }))
            return 3;
        if (i == 4)
            break;
        click(joiner, white[i].x(), white[i].y());
        if (!waitFor([&] { return in(host).theGame.at(white[i].x(), white[i].y()) == 0; }))
            return 4;
    }
    if (!waitFor([&] { return in(host).gameOver() && in(joiner).gameOver(); }))
        return 5;
    std::puts("ready");
    std::fflush(stdout);
    QTest::qWait(seconds * 1000);
    host.stopGame();
    joiner.stopGame();
    return 0;
}
