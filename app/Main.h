#pragma once

#include "app/Attention.h"
#include "app/BoardSpeech.h"
#include "dialogs/PlayerSettings.h"
#include "game/Game.h"
#include "game/Match.h"
#include "net/Address.h"
#include "net/Connection.h"
#include "net/Listener.h"
#include "net/Socket.h"
#include "net/Window.h"
#include "toolkit/Canvas.h"

#include <QMainWindow>

#include <memory>
#include <string>
#include <vector>

namespace Ui {
class TForm1;
}
class TForm2;
class TForm3;
class TForm4;
namespace bot {
class Opponent;
}

// The main window: the board, the chat log and the status line, the game menu, the player's
// settings, and the window side of the current connection.
class TForm1 : public QMainWindow, public net::Window, public PlayerSettings {
    Q_OBJECT

public:
    // `hostLookup` decides where hosting listens.
    explicit TForm1(net::AddressLookup hostLookup = net::hostAddress);
    ~TForm1() override;

    // The dialogs the menu and the first showing open.
    void attachDialogs(TForm2& settings, TForm3& connect, TForm4& namePrompt);

    // Once the name prompt has closed, the game is hosted on this computer and a computer player
    // of this level joins it.
    void playComputer(int level);

    // Game control
    void stopGame();
    bool isConnected() const;
    void startHosting();
    // Whether hosting asks the home router to open the port (on unless --no-upnp).
    void setPortMapping(bool on) { hosting_.mapPort = on; }

    // The player's settings
    std::string playerName() const override { return playerName_; }
    void setPlayerName(const std::string& name) override { playerName_ = name; }
    std::int32_t serverPort() const override { return serverPort_; }
    void setServerPort(std::int32_t port) override { serverPort_ = port; }
    void joinGame(const std::string& address, std::int32_t port) override;

    // The window side of a connection
    bool isCurrent(const net::Connection& c) const override;
    net::Settings settings() const override;
    void listening(int port) override;
    void routerReported(const std::string& line) override;
    void sideChosen(int color) override;
    void peerGreeted(const std::string& line) override;
    void peerMoved(int column, int row) override;
    void peerRestarted() override;
    void chatReceived(const std::string& line) override;
    void statusChanged(const std::string& text) override;
    void errorOccurred(const std::string& text) override;

    // Asks for the player's attention when the window is not the active one.
    void peerActivity();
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

private:
    friend struct MainWindowProbe; // the tests' view of the window's insides

    void FormCreate();
    void FormShow();

    // Play
    void updateStatus();
    void newMatch();

    // Game control and chat
    void sendChat();
    void startJoining();
    net::Connection* current() const;
    // Stops the current connection thread, if any, and keeps it until its body has ended.
    void forgetCurrent();

    // The board picture
    void saveCleanBoard();
    void restoreCleanBoard();
    void showBanner(const std::string& text);
    void drawStones();

    void setStatus(const std::string& text);
    void appendChat(const std::string& line);
    // Tells a screen reader the last move and whose turn it is.
    void describeBoard();

    std::unique_ptr<Ui::TForm1> ui;
    std::shared_ptr<tk::HandOff> handOff_;
    // The current connection thread: a listener while hosting, a client while joining.
    tk::Running<net::Connection> hostThread;
    tk::Running<net::Connection> joinThread;
    // Stopped threads that may still be running; released once their body has ended.
    std::vector<tk::Running<net::Connection>> retired_;
    std::string playerName_;
    std::int32_t serverPort_ = 0;
    std::int32_t joinPort = 0;
    std::string joinAddress;
    tk::Picture* boardPicture = nullptr;
    tk::Picture cleanBoard;
    game theGame;
    Match match_{theGame};
    net::AddressLookup hostLookup_;
    net::Hosting hosting_;
    TForm2* settingsDialog_ = nullptr;
    TForm3* connectDialog_ = nullptr;
    TForm4* namePrompt_ = nullptr;
    bool shown_ = false;
    bool chatEmpty_ = true;
    MoveWatch moves_;
    int computerLevel_ = 0;
    bool computerPending_ = false; // asked for, and waiting for the name prompt to close
    bool computerGame_ = false; // the current game is the one against the computer
    std::unique_ptr<bot::Opponent> opponent_;
};
