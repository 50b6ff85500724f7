#pragma once

#include "app/Attention.h"
#include "app/BoardSpeech.h"
#include "dialogs/PlayerSettings.h"
#include "app/BoardView.h"
#include "game/Computer.h"
#include "game/Record.h"
#include "game/Replay.h"
#include "net/Address.h"
#include "table/Table.h"
#include "toolkit/Canvas.h"

#include <QMainWindow>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Ui {
class TForm1;
}
class TForm2;
class TForm3;
class TForm4;

// The main window: the board, the chat log and the status line, the game menu and the player's
// settings. It shows one table, which keeps the play and the connection.
class TForm1 : public QMainWindow, public TableView, public PlayerSettings {
    Q_OBJECT

public:
    // `hostLookup` decides where hosting listens.
    explicit TForm1(net::AddressLookup hostLookup = net::hostAddress);
    ~TForm1() override;

    // The dialogs the menu and the first showing open.
    void attachDialogs(TForm2& settings, TForm3& connect, TForm4& namePrompt);

    // Once the name prompt has closed, a game against the computer starts in this program: our
    // engine at this level, or the external Gomocup brain that `engine` starts, given as long a
    // move as the level takes. The player takes `side` (none: the choice remembered from the menu).
    void playComputer(int level, std::optional<computer::Side> side = std::nullopt, const std::string& engine = {});

    // Game control
    void stopGame();
    bool isConnected() const;
    void startHosting();
    // Whether hosting asks the home router to open the port (on unless --no-upnp).
    void setPortMapping(bool on) { hosting_.mapPort = on; }

    // The player's settings, remembered from run to run with the display choices.
    std::string playerName() const override { return table_.playerName(); }
    void setPlayerName(const std::string& name) override;
    std::int32_t serverPort() const override { return serverPort_; }
    void setServerPort(std::int32_t port) override;
    // Hosts on `port` for this run only (the command line's --port).
    void hostOnPortThisRun(std::int32_t port) { serverPort_ = port; }
    std::string lastJoinAddress() const override { return lastJoin_.first; }
    std::int32_t lastJoinPort() const override { return lastJoin_.second; }
    void joinGame(const std::string& address, std::int32_t port) override;

    // What the table shows
    void turn(const Turn& t) override;
    void ended(const Ended& e) override;
    void joined(const Joined& j) override;
    void sides(const Sides& s) override;
    void left(const Left& l) override;
    void connectionNews(const std::string& text, bool failed) override;
    void showChat(const std::string& line) override { appendChat(line); }
    void chatContinued(const std::string& line) override;
    void showStones() override { drawStones(); }
    void showEmptyBoard() override
    {
        banner_.clear();
        restoreCleanBoard();
    }
    // Asks for the player's attention when the window is not the active one.
    void peerActivity() override;

    Attention attention;

public slots:
    void Hostgame1Click();
    void Joingame1Click();
    void Playersettings1Click();
    void Exit1Click();
    void SpeedButton1Click();
    void messageKeyDown(int key, Qt::KeyboardModifiers shift);
    void imMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);

protected:
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    // Closing the window while a peer is connected asks first, as Exit does.
    void closeEvent(QCloseEvent* e) override;

private:
    friend struct MainWindowProbe; // the tests' view of the window's insides

    void FormCreate();
    void FormShow();

    // Game control and chat
    // Asks the player whether to drop the connected peer; true without a question when no
    // peer is connected.
    bool mayDropPeer();
    void sendChat();
    void startJoining(const std::string& address, std::int32_t port);

    // The board picture
    void saveCleanBoard();
    void restoreCleanBoard();
    void drawStones();

    void setStatus(const std::string& text);
    void appendChat(const std::string& line);
    // Tells a screen reader the last move and whose turn it is.
    void describeBoard();

    std::unique_ptr<Ui::TForm1> ui;
    Table table_;
    std::int32_t serverPort_ = 0;
    std::pair<std::string, std::int32_t> lastJoin_{std::string(), 2002};
    tk::Picture* boardPicture = nullptr;
    tk::Picture cleanBoard;
    net::AddressLookup hostLookup_;
    net::Hosting hosting_;
    TForm2* settingsDialog_ = nullptr;
    TForm3* connectDialog_ = nullptr;
    TForm4* namePrompt_ = nullptr;
    bool shown_ = false;
    bool chatEmpty_ = true;
    std::string lastLine_; // the chat log's last line, as it was given
    int computerLevel_ = 0;
    std::string computerEngine_;
    bool computerPending_ = false; // asked for, and waiting for the name prompt to close

    // ---- The Match menu and what it shows on the board (MatchMenu.cpp) ----
public:
    // Writes the match on the board, or else the last one, as a game record; false with the
    // status line saying why.
    bool saveRecord(const QString& path);
    // Opens a game record to replay while no game is on; false with the status line saying why.
    bool openRecord(const QString& path);
    // Against the computer, in the player's turn: takes back the computer's reply and the
    // player's move before it.
    void undo() { table_.undo(); }

private:
    void setUpMatchMenu();
    void updateMatchMenu();
    // Checks the menu's colour for the computer game.
    void showSide();
    // Shows the board at the size and with the coordinates the menu has checked, and lays the
    // window out round it.
    void showBoardView();
    void drawMarks();
    // The banner of the match that has ended, where it hides none of the winning line.
    void drawBanner();
    // The board picture again from the clean board: stones, marks, line and banner.
    void redrawBoard();
    Record recordOf(Record::Result result) const;
    void replayStep(void (Replay::*step)());

    view::Marks marks_;
    // The controls below the board as laid out at 100%, which a bigger board moves down.
    std::vector<std::pair<QWidget*, QRect>> belowBoard_;
    std::string banner_; // of the match that has ended
    std::string peerName_;
    std::optional<Record> lastRecord_;
    std::optional<Replay> replay_;
    computer::Side side_ = computer::Side::alternate;
};
