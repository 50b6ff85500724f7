#pragma once

#include "app/Attention.h"
#include "app/BoardSpeech.h"
#include "game/BoardView.h"
#include "game/Game.h"
#include "net/Client.h"
#include "net/Listener.h"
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

// The main window: the board, the chat log and the status line, the game menu, and the
// state the dialogs and the connection threads share.
class TForm1 : public QMainWindow, public net::Window {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // The dialogs the menu and the first showing open.
    void attachDialogs(TForm2& settings, TForm3& connect, TForm4& namePrompt);

    // Play
    void updateStatus() override;
    void newMatch() override;

    // Game control and chat
    void stopGame();
    bool isConnected() const;
    void sendChat();
    void startHosting();
    void startJoining();
    void joinGame();
    net::Connection* current() const;

    // The board picture
    void saveCleanBoard();
    void restoreCleanBoard();
    void showBanner(const std::string& text);
    void drawStones() override;

    // The window side of a connection
    bool isCurrent(const net::Connection& c) const override;
    net::Settings settings() const override;
    game& board() override { return theGame; }
    bool matchOver() const override { return gameOver; }
    void setStatus(const std::string& text) override;
    void appendChat(const std::string& line) override;
    // Asks for the player's attention when the window is not the active one.
    void peerActivity() override;

    std::unique_ptr<Ui::TForm1> ui;

    // The current connection thread: a listener while hosting, a client while joining.
    std::unique_ptr<net::Connection> hostThread;
    std::unique_ptr<net::Connection> joinThread;
    std::string playerName;
    std::int32_t serverPort = 0;
    std::int32_t joinPort = 0;
    std::string joinAddress;
    bool gameOver = false;
    tk::Picture* boardPicture = nullptr;
    tk::Picture cleanBoard;
    game theGame;
    // Where hosting listens; tests put the game on the loopback address.
    net::AddressLookup hostLookup = net::ownAddress;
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

private:
    void FormCreate();
    void FormShow();
    // Stops the current connection thread, if any, and keeps it until its body has ended.
    void forgetCurrent();
    void writeChat(const std::string& line);
    // Tells a screen reader the last move and whose turn it is.
    void describeBoard();

    std::shared_ptr<tk::HandOff> handOff_;
    // Stopped threads that may still be running; released once their body has ended.
    std::vector<std::unique_ptr<net::Connection>> retired_;
    TForm2* settingsDialog_ = nullptr;
    TForm3* connectDialog_ = nullptr;
    TForm4* namePrompt_ = nullptr;
    bool shown_ = false;
    MoveWatch moves_;
};
