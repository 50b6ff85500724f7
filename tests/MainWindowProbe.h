#pragma once

// The tests' view of the main window's insides.

#include "app/Main.h"
#include "ui_Main.h"

#include <QSettings>
#include <QTemporaryDir>

struct MainWindowProbe {
    explicit MainWindowProbe(TForm1& form)
        : w(form), ui(*form.ui), table(form.table_), theGame(form.table_.board_), match(form.table_.match_),
          boardPicture(form.boardPicture)
    {
    }

    bool gameOver() const { return match.over(); }
    void drawStones() { w.drawStones(); }
    // The banner of an ended match, drawn over the board as the window draws it.
    void showBanner(const std::string& text)
    {
        w.banner_ = text;
        w.drawBanner();
    }
    void restoreCleanBoard() { w.restoreCleanBoard(); }
    void updateStatus() { table.updateStatus(); }
    void appendChat(const std::string& line) { w.appendChat(line); }
    void setStatus(const std::string& text) { w.setStatus(text); }
    net::Connection* current() { return table.current(); }
    // Puts a peer in place of the current one, as a hosted game's.
    void setPeer(std::unique_ptr<Peer> p) { table.setPeer(std::move(p), true); }
    bool hosting() const { return table.peer_ && table.hosting_; }
    net::Connection* hostThread() const { return table.hosting_ ? table.current() : nullptr; }
    net::Connection* joinThread() const { return table.hosting_ ? nullptr : table.current(); }
    const std::string& joinAddress() const { return table.joinAddress(); }
    std::int32_t joinPort() const { return table.joinPort(); }

    TForm1& w;
    Ui::TForm1& ui;
    Table& table; // the connection's window: its events arrive here
    game& theGame;
    Match& match;
    tk::Picture*& boardPicture;
};

inline MainWindowProbe in(TForm1& w)
{
    return MainWindowProbe(w);
}

// Stones on a board.
inline int stones(const game& g)
{
    int n = 0;
    for (int x = 0; x < game::size; ++x)
        for (int y = 0; y < game::size; ++y)
            n += !g.isFree(x, y);
    return n;
}

// A settings store of the test program's own, emptied before each case: what one case or run
// remembers (a name, a port, a display choice) is never another's start.
class FreshSettings {
public:
    void reset()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir_.path());
        QSettings().clear();
    }

private:
    QTemporaryDir dir_;
};
