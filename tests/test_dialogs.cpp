// The spin field and the three player dialogs, driven by simulated keys and clicks.
#include "Loopback.h"
#include "MainWindowProbe.h"
#include "dialogs/Conenct.h"
#include "dialogs/Entername.h"
#include "dialogs/Settings.h"
#include "toolkit/SpinEdit.h"
#include "ui_Conenct.h"
#include "ui_Entername.h"
#include "ui_Main.h"
#include "ui_Settings.h"

#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <arpa/inet.h>

#include <climits>
#include <cstring>
#include <tuple>

namespace {

constexpr int waitMs = 5000;

enum class Which { settings, connect, prompt };

// The windows as the program makes them, up to the name prompt of the first showing.
struct Program {
    TForm1 form1{loopback}; // hosting listens on the loopback address
    TForm2 form2{form1, form1};
    TForm3 form3{form1, form1};
    TForm4 form4{form1, form1};

    Program()
    {
        // Hosting listens on a port the system picks.
        form1.setServerPort(0);
        form1.attachDialogs(form2, form3, form4);
        form1.show();
    }

    tk::Dialog& dialog(Which w)
    {
        switch (w) {
        case Which::settings:
            return form2;
        case Which::connect:
            return form3;
        default:
            return form4;
        }
    }

    // Opens the settings or the connect dialog from the menu.
    bool open(Which w)
    {
        (w == Which::settings ? in(form1).ui.Playersettings1 : in(form1).ui.Joingame1)->trigger();
        return QTest::qWaitForWindowActive(&dialog(w));
    }

    // Waits for the name prompt; for the other dialogs closes it and opens the dialog.
    bool show(Which w)
    {
        if (!QTest::qWaitForWindowActive(&form4))
            return false;
        if (w == Which::prompt)
            return true;
        form4.close();
        return open(w);
    }

    QString status() { return in(form1).ui.status->text(); }
};

QByteArray bytes(const std::string& s)
{
    return QByteArray::fromStdString(s);
}

// Clicks into the field, as the player would, and types `text` in place of what it holds.
bool typeInto(QLineEdit* edit, const QString& text)
{
    QTest::mouseClick(edit, Qt::LeftButton);
    if (!edit->hasFocus())
        return false;
    edit->clear();
    // Qt's key codes of Latin-1 characters are their upper-case code points.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
    return edit->text() == text;
}

QToolButton* arrow(tk::SpinEdit& spin, Qt::ArrowType type)
{
    for (QToolButton* b : spin.findChildren<QToolButton*>())
        if (b->arrowType() == type)
            return b;
    return nullptr;
}

// The name of the control that has the keyboard focus; the spin field's inner edit counts as the field.
QString focused()
{
    QWidget* w = QApplication::focusWidget();
    while (w && w->objectName().isEmpty())
        w = w->parentWidget();
    return w ? w->objectName() : QString();
}

// " Error: " and the C library's text for some error number.
enum class Path { click, keyOnButton, keyInField, closeBox, escape };

} // namespace

Q_DECLARE_METATYPE(Path)
Q_DECLARE_METATYPE(Which)

class TestDialogs : public QObject {
    Q_OBJECT

private slots:
    void init() { settings_.reset(); }
    void spinField_data();
    void spinField();
    void tabOrder_data();
    void tabOrder();
    void firstFieldAtEveryOpening_data();
    void firstFieldAtEveryOpening();
    void settingsStayBetweenRuns();
    void placement_data();
    void placement();
    void settingsAbandoned_data();
    void settingsAbandoned();
    void settingsOk_data();
    void settingsOk();
    void enterAccepts_data();
    void enterAccepts();
    void escapeCloses_data();
    void escapeCloses();
    void connectKeepsTyped_data();
    void connectKeepsTyped();
    void connectJoins_data();
    void connectJoins();
    void namePrompt_data();
    void namePrompt();
    void mainIgnoresInputUnderPrompt();

private:
    FreshSettings settings_;
};

void TestDialogs::spinField_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("read");
    QTest::addColumn<QString>("afterRead");
    QTest::addColumn<QString>("afterLeaving");
    QTest::addColumn<QString>("afterUp");
    QTest::addColumn<QString>("afterDown");

    QTest::newRow("letters, settings") << "abc" << 0 << 65535 << 0 << "0" << "0" << "1" << "0";
    QTest::newRow("letters, connect") << "abc" << 1 << 65535 << 1 << "1" << "1" << "2" << "1";
    QTest::newRow("digits then letters") << "12a" << 0 << 65535 << 0 << "0" << "0" << "1" << "0";
    QTest::newRow("empty, settings") << "" << 0 << 65535 << 0 << "0" << "0" << "1" << "0";
    QTest::newRow("empty, connect") << "" << 1 << 65535 << 1 << "1" << "1" << "2" << "1";
    QTest::newRow("sign only") << "-" << 1 << 65535 << 1 << "1" << "1" << "2" << "1";
    QTest::newRow("above the upper bound") << "70000" << 0 << 65535 << 70000 << "70000" << "65535" << "65535" << "65535";
    QTest::newRow("-5, settings") << "-5" << 0 << 65535 << -5 << "-5" << "0" << "0" << "0";
    QTest::newRow("-5, connect") << "-5" << 1 << 65535 << -5 << "-5" << "1" << "1" << "1";
    QTest::newRow("0, connect") << "0" << 1 << 65535 << 0 << "0" << "1" << "1" << "1";
    QTest::newRow("0, settings") << "0" << 0 << 65535 << 0 << "0" << "0" << "1" << "0";
    QTest::newRow("leading zeros") << "0042" << 0 << 65535 << 42 << "0042" << "0042" << "43" << "41";
    QTest::newRow("plus sign") << "+7" << 0 << 65535 << 7 << "+7" << "+7" << "8" << "6";
    QTest::newRow("up at the upper bound") << "65535" << 0 << 65535 << 65535 << "65535" << "65535" << "65535" << "65534";
    QTest::newRow("down at 1, connect") << "1" << 1 << 65535 << 1 << "1" << "1" << "2" << "1";
    QTest::newRow("beyond 32 bits") << "2147483648" << 0 << 65535 << 0 << "0" << "0" << "1" << "0";
    QTest::newRow("lowest 32-bit number") << "-2147483648" << 1 << 65535 << INT_MIN << "-2147483648" << "1" << "1" << "1";
    QTest::newRow("equal bounds do not bound") << "-5" << 3 << 3 << -5 << "-5" << "-5" << "-4" << "-6";
    QTest::newRow("equal bounds, letters") << "x" << 3 << 3 << 3 << "3" << "3" << "4" << "2";
}

// Each action starts from the typed text, in a field that has the focus; leaving is a Tab.
// Up and Down are tried as keys and as arrow buttons.
void TestDialogs::spinField()
{
    QFETCH(QString, typed);
    QFETCH(int, min);
    QFETCH(int, max);

    QWidget window;
    auto* spin = new tk::SpinEdit(&window);
    auto* next = new QLineEdit(&window);
    spin->setGeometry(8, 8, 100, 22);
    next->setGeometry(8, 40, 100, 21);
    spin->setMinValue(min);
    spin->setMaxValue(max);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QLineEdit* edit = spin->lineEdit();

    QVERIFY(typeInto(edit, typed));
    QTEST(spin->value(), "read");
    QTEST(edit->text(), "afterRead");

    QVERIFY(typeInto(edit, typed));
    QTest::keyClick(edit, Qt::Key_Tab);
    QVERIFY(next->hasFocus());
    QTEST(edit->text(), "afterLeaving");

    for (const auto& [key, type, column] : {std::tuple(Qt::Key_Up, Qt::UpArrow, "afterUp"),
                                            std::tuple(Qt::Key_Down, Qt::DownArrow, "afterDown")}) {
        QVERIFY(typeInto(edit, typed));
        QTest::keyClick(edit, key);
        QTEST(edit->text(), column);

        QVERIFY(typeInto(edit, typed));
        QToolButton* button = arrow(*spin, type);
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        QTEST(edit->text(), column);
        QVERIFY(edit->hasFocus());
    }
}

void TestDialogs::tabOrder_data()
{
    QTest::addColumn<Which>("which");
    QTest::addColumn<QStringList>("order");

    QTest::newRow("settings") << Which::settings << QStringList{"name", "port", "Button1", "Button2", "name"};
    QTest::newRow("connect") << Which::connect << QStringList{"ip", "port", "Button1", "Button2", "ip"};
    QTest::newRow("name prompt") << Which::prompt << QStringList{"name", "Button1", "name"};
}

// The focus a dialog opens with, then where each Tab takes it.
void TestDialogs::tabOrder()
{
    QFETCH(Which, which);
    QFETCH(QStringList, order);

    Program p;
    QVERIFY(p.show(which));
    QStringList seen{focused()};
    for (int i = 1; i < order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        seen << focused();
    }
    QCOMPARE(seen, order);
    QVERIFY(p.dialog(which).isVisible());
}

void TestDialogs::firstFieldAtEveryOpening_data()
{
    QTest::addColumn<Which>("which");
    QTest::addColumn<QString>("first");
    QTest::newRow("settings") << Which::settings << "name";
    QTest::newRow("connect") << Which::connect << "ip";
}

// Left on Cancel, the focus is back in the first field at the next opening, its text selected.
void TestDialogs::firstFieldAtEveryOpening()
{
    QFETCH(Which, which);
    QFETCH(QString, first);
    Program p;
    QVERIFY(p.show(which));
    auto* field = p.dialog(which).findChild<QLineEdit*>(first);
    QVERIFY(field);
    field->setText("text");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(focused(), QStringLiteral("Button2"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(!p.dialog(which).isVisible());
    QVERIFY(p.open(which));
    QCOMPARE(focused(), first);
    QCOMPARE(field->selectedText(), field->text());
    QVERIFY(!field->text().isEmpty());
}

// The name, the hosting port and the game last joined come back at the next start; the name
// prompt offers the name selected, so that Return keeps it and typing replaces it.
void TestDialogs::settingsStayBetweenRuns()
{
    {
        Program first;
        QVERIFY(first.show(Which::prompt));
        Ui::TForm4& prompt = *first.form4.ui;
        QCOMPARE(prompt.name->selectedText(), QStringLiteral("Unnamed"));
        // Typing replaces the offered name.
        for (const QChar c : QStringLiteral("Ann"))
            QTest::sendKeyEvent(QTest::Click, prompt.name, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
        QTest::keyClick(prompt.name, Qt::Key_Return);
        QCOMPARE(bytes(first.form1.playerName()), QByteArray("Ann"));

        QVERIFY(first.open(Which::settings));
        QVERIFY(typeInto(first.form2.ui->port->lineEdit(), "2100"));
        QTest::mouseClick(first.form2.ui->Button1, Qt::LeftButton);
        QCOMPARE(first.form1.serverPort(), 2100);

        QVERIFY(first.open(Which::connect));
        QVERIFY(typeInto(first.form3.ui->ip, "127.0.0.9"));
        QVERIFY(typeInto(first.form3.ui->port->lineEdit(), "2200"));
        QTest::mouseClick(first.form3.ui->Button1, Qt::LeftButton);
        QCOMPARE(bytes(in(first.form1).joinAddress()), QByteArray("127.0.0.9"));
        first.form1.stopGame();
    }
    QCOMPARE(TForm1().serverPort(), 2100);
    Program next;
    QCOMPARE(bytes(next.form1.playerName()), QByteArray("Ann"));
    QVERIFY(next.show(Which::prompt));
    QCOMPARE(next.form4.ui->name->selectedText(), QStringLiteral("Ann"));
    QTest::keyClick(next.form4.ui->name, Qt::Key_Return);
    QCOMPARE(bytes(next.form1.playerName()), QByteArray("Ann"));
    QVERIFY(next.open(Which::connect));
    QCOMPARE(next.form3.ui->ip->text(), QStringLiteral("127.0.0.9"));
    QCOMPARE(next.form3.ui->port->value(), 2200);
}

void TestDialogs::placement_data()
{
    QTest::addColumn<Which>("which");
    QTest::addColumn<QSize>("size");

    QTest::newRow("settings") << Which::settings << QSize(355, 168);
    QTest::newRow("connect") << Which::connect << QSize(354, 154);
    QTest::newRow("name prompt") << Which::prompt << QSize(250, 101);
}

// Fixed size; first showing centred over the main window, the prompt over the screen; a
// later showing where the player left it.
void TestDialogs::placement()
{
    QFETCH(Which, which);
    QFETCH(QSize, size);

    Program p;
    // Away from the middle of the screen, so that over the screen and over it differ.
    p.form1.move(p.form1.pos() + QPoint(60, 40));
    QVERIFY(p.show(which));
    tk::Dialog& d = p.dialog(which);
    QCOMPARE(d.minimumSize(), size);
    QCOMPARE(d.maximumSize(), size);
    const QRect over = which == Which::prompt ? d.screen()->availableGeometry() : p.form1.frameGeometry();
    // Rounding and the frame leave it up to 2 pixels off along each axis.
    const QPoint off = d.frameGeometry().center() - over.center();
    QVERIFY2(qAbs(off.x()) <= 2 && qAbs(off.y()) <= 2,
             qPrintable(QStringLiteral("off centre by %1,%2").arg(off.x()).arg(off.y())));

    const QPoint moved = d.pos() + QPoint(30, 20);
    d.move(moved);
    d.close();
    if (which == Which::prompt)
        d.showDialog();
    else
        QVERIFY(p.open(which));
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QCOMPARE(d.pos(), moved);
}

void TestDialogs::settingsAbandoned_data()
{
    QTest::addColumn<Path>("path");

    QTest::newRow("Cancel") << Path::click;
    QTest::newRow("close box") << Path::closeBox;
    QTest::newRow("Escape") << Path::escape;
    QTest::newRow("Enter on Cancel") << Path::keyOnButton;
}

void TestDialogs::settingsAbandoned()
{
    QFETCH(Path, path);

    Program p;
    p.form1.setPlayerName("Ann");
    p.form1.setServerPort(4000);
    QVERIFY(p.show(Which::settings));
    Ui::TForm2& ui = *p.form2.ui;
    QCOMPARE(ui.name->text(), QStringLiteral("Ann"));
    QCOMPARE(ui.port->lineEdit()->text(), QStringLiteral("4000"));

    QVERIFY(typeInto(ui.name, "Bob"));
    QVERIFY(typeInto(ui.port->lineEdit(), "5000"));
    // Choosing "Settings" again while it is open keeps what is typed.
    QVERIFY(p.open(Which::settings));
    QCOMPARE(ui.name->text(), QStringLiteral("Bob"));
    QCOMPARE(ui.port->lineEdit()->text(), QStringLiteral("5000"));

    if (path == Path::click) {
        QTest::mouseClick(ui.Button2, Qt::LeftButton);
    } else if (path == Path::escape) {
        QTest::keyClick(ui.port->lineEdit(), Qt::Key_Escape);
    } else if (path == Path::keyOnButton) {
        ui.Button2->setFocus();
        QTest::keyClick(ui.Button2, Qt::Key_Return);
    } else {
        p.form2.close();
    }
    QVERIFY(!p.form2.isVisible());
    QCOMPARE(bytes(p.form1.playerName()), QByteArray("Ann"));
    QCOMPARE(p.form1.serverPort(), 4000);

    QVERIFY(p.open(Which::settings));
    QCOMPARE(ui.name->text(), QStringLiteral("Ann"));
    QCOMPARE(ui.port->lineEdit()->text(), QStringLiteral("4000"));
}

void TestDialogs::settingsOk_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("port");
    QTest::addColumn<Path>("path");
    QTest::addColumn<QByteArray>("storedName");
    QTest::addColumn<int>("storedPort");
    QTest::addColumn<QString>("shownPort");

    QTest::newRow("empty nickname, port above") << "" << "70000" << Path::click << QByteArray("") << 65535 << "65535";
    QTest::newRow("blanks kept, negative port") << "  Bob " << "-5" << Path::click << QByteArray("  Bob ") << 0 << "0";
    QTest::newRow("Latin-1 nickname, letters")
        << "Zo\u00eb" << "abc" << Path::keyOnButton << QByteArray("Zo\xc3\xab") << 0 << "0";
    QTest::newRow("Hebrew and Chinese nickname")
        << "\u05e9\u05dc\u05d5\u05dd \u4f60\u597d" << "1" << Path::click
        << QByteArray("\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xe4\xbd\xa0\xe5\xa5\xbd") << 1 << "1";
    QTest::newRow("leading zeros") << "Eve" << "0042" << Path::keyOnButton << QByteArray("Eve") << 42 << "42";
    // Return where the field has no use for it: the port is settled as when the field is left.
    QTest::newRow("Return in the port, above") << "Cy" << "70000" << Path::keyInField << QByteArray("Cy") << 65535 << "65535";
}

// "OK", clicked or given Enter after tabbing to it, stores the fields; the next opening shows
// what was stored.
void TestDialogs::settingsOk()
{
    QFETCH(QString, name);
    QFETCH(QString, port);
    QFETCH(Path, path);
    QFETCH(QByteArray, storedName);
    QFETCH(int, storedPort);

    Program p;
    QVERIFY(p.show(Which::settings));
    Ui::TForm2& ui = *p.form2.ui;
    QVERIFY(typeInto(ui.name, name));
    QVERIFY(typeInto(ui.port->lineEdit(), port));
    if (path == Path::click) {
        QTest::mouseClick(ui.Button1, Qt::LeftButton);
    } else if (path == Path::keyInField) {
        QTest::keyClick(ui.port->lineEdit(), Qt::Key_Return);
    } else {
        QTest::keyClick(ui.port->lineEdit(), Qt::Key_Tab);
        QVERIFY(ui.Button1->hasFocus());
        QTest::keyClick(ui.Button1, Qt::Key_Return);
    }
    QVERIFY(!p.form2.isVisible());
    QCOMPARE(bytes(p.form1.playerName()), storedName);
    QCOMPARE(p.form1.serverPort(), storedPort);

    QVERIFY(p.open(Which::settings));
    QCOMPARE(ui.name->text(), name);
    QTEST(ui.port->lineEdit()->text(), "shownPort");
}

void TestDialogs::enterAccepts_data()
{
    QTest::addColumn<Which>("which");
    QTest::addColumn<QString>("field");
    QTest::addColumn<Qt::Key>("key");

    QTest::newRow("settings nickname, Return") << Which::settings << "name" << Qt::Key_Return;
    QTest::newRow("settings port, keypad Enter") << Which::settings << "port" << Qt::Key_Enter;
    QTest::newRow("connect port, Return") << Which::connect << "port" << Qt::Key_Return;
}

// Return or Enter in a field that has no use for it does what the dialog's first button does.
void TestDialogs::enterAccepts()
{
    QFETCH(Which, which);
    QFETCH(QString, field);
    QFETCH(Qt::Key, key);

    Program p;
    const net::Settings before{p.form1.playerName(), p.form1.serverPort(), in(p.form1).joinAddress(), in(p.form1).joinPort()};
    QVERIFY(p.show(which));
    tk::Dialog& d = p.dialog(which);
    if (which == Which::connect)
        QVERIFY(typeInto(p.form3.ui->ip, "127.0.0.1"));
    QWidget* target = d.findChild<QWidget*>(field);
    auto* spin = qobject_cast<tk::SpinEdit*>(target);
    QLineEdit* edit = spin ? spin->lineEdit() : qobject_cast<QLineEdit*>(target);
    QVERIFY(edit);
    QVERIFY(typeInto(edit, "3000"));

    QTest::keyClick(edit, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    QVERIFY(!d.isVisible());
    const bool name = which == Which::settings && field == "name";
    const bool port = which == Which::settings && field == "port";
    QCOMPARE(bytes(p.form1.playerName()), name ? QByteArray("3000") : bytes(before.playerName));
    QCOMPARE(p.form1.serverPort(), port ? 3000 : before.serverPort);
    if (which == Which::connect) {
        QCOMPARE(bytes(in(p.form1).joinAddress()), QByteArray("127.0.0.1"));
        QCOMPARE(in(p.form1).joinPort(), 3000);
        QVERIFY(in(p.form1).joinThread());
    } else {
        QVERIFY(!in(p.form1).joinThread());
    }
}

void TestDialogs::escapeCloses_data()
{
    QTest::addColumn<Which>("which");
    QTest::newRow("settings") << Which::settings;
    QTest::newRow("connect") << Which::connect;
}

// Escape leaves the dialog as Cancel does: nothing stored, nothing joined.
void TestDialogs::escapeCloses()
{
    QFETCH(Which, which);
    Program p;
    const std::string name = p.form1.playerName();
    QVERIFY(p.show(which));
    tk::Dialog& d = p.dialog(which);
    QLineEdit* edit = which == Which::settings ? p.form2.ui->name : p.form3.ui->ip;
    QVERIFY(typeInto(edit, "127.0.0.1"));
    QTest::keyClick(edit, Qt::Key_Escape);
    QVERIFY(!d.isVisible());
    QCOMPARE(p.form1.playerName(), name);
    QVERIFY(!in(p.form1).joinThread());
}

void TestDialogs::connectKeepsTyped_data()
{
    QTest::addColumn<Path>("path");

    QTest::newRow("Cancel") << Path::click;
    QTest::newRow("close box") << Path::closeBox;
    QTest::newRow("Escape") << Path::escape;
    QTest::newRow("Enter on Cancel") << Path::keyOnButton;
}

// What was typed stays for the next opening; nothing is stored and the hosted game goes on.
void TestDialogs::connectKeepsTyped()
{
    QFETCH(Path, path);

    Program p;
    QVERIFY(p.show(Which::prompt));
    p.form4.close();
    in(p.form1).ui.Hostgame1->trigger();
    const auto* hosted = in(p.form1).hostThread();
    QVERIFY(hosted);

    QVERIFY(p.open(Which::connect));
    Ui::TForm3& ui = *p.form3.ui;
    QCOMPARE(ui.ip->text(), QString());
    QCOMPARE(ui.port->lineEdit()->text(), QStringLiteral("2002"));

    QVERIFY(typeInto(ui.ip, "127.0.0.1"));
    QVERIFY(typeInto(ui.port->lineEdit(), "0042"));
    if (path == Path::click)
        QTest::mouseClick(ui.Button2, Qt::LeftButton);
    else
        p.form3.close();
    QVERIFY(!p.form3.isVisible());
    QCOMPARE(bytes(in(p.form1).joinAddress()), QByteArray());
    QCOMPARE(in(p.form1).joinPort(), 0);
    QVERIFY(!in(p.form1).joinThread());
    QCOMPARE(in(p.form1).hostThread(), hosted);

    QVERIFY(p.open(Which::connect));
    QCOMPARE(ui.ip->text(), QStringLiteral("127.0.0.1"));
    QCOMPARE(ui.port->lineEdit()->text(), QStringLiteral("0042"));
}

void TestDialogs::connectJoins_data()
{
    QTest::addColumn<Path>("path");
    QTest::addColumn<QString>("port");
    QTest::addColumn<int>("storedPort");

    QTest::newRow("Connect clicked") << Path::click << "-5" << 1;
    QTest::newRow("Enter in the address") << Path::keyInField << "70000" << 65535;
}

// With an empty address: the hosted game stops, joining starts and fails on the status line.
void TestDialogs::connectJoins()
{
    QFETCH(Path, path);
    QFETCH(QString, port);
    QFETCH(int, storedPort);

    Program p;
    QVERIFY(p.show(Which::prompt));
    p.form4.close();
    in(p.form1).ui.Hostgame1->trigger();
    QVERIFY(in(p.form1).hostThread());
    QTRY_VERIFY_WITH_TIMEOUT(p.status().contains("127.0.0.1"), waitMs);

    QVERIFY(p.open(Which::connect));
    Ui::TForm3& ui = *p.form3.ui;
    QVERIFY(typeInto(ui.port->lineEdit(), port));
    if (path == Path::click) {
        QTest::mouseClick(ui.Button1, Qt::LeftButton);
    } else {
        QTest::mouseClick(ui.ip, Qt::LeftButton);
        QVERIFY(ui.ip->hasFocus());
        QTest::keyClick(ui.ip, Qt::Key_Return);
    }

    QVERIFY(!p.form3.isVisible());
    QCOMPARE(bytes(in(p.form1).joinAddress()), QByteArray());
    QCOMPARE(in(p.form1).joinPort(), storedPort);
    QVERIFY(!in(p.form1).hostThread());
    QVERIFY(in(p.form1).joinThread());
    QTRY_COMPARE_WITH_TIMEOUT(p.status(), QString(" Error: Invalid IPv4 address"), waitMs);
}

void TestDialogs::namePrompt_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Path>("path");
    QTest::addColumn<QByteArray>("stored");

    QTest::newRow("Enter in the name") << " Zo\u00eb " << Path::keyInField << QByteArray(" Zo\xc3\xab ");
    QTest::newRow("Enter on OK") << "Bob" << Path::keyOnButton << QByteArray("Bob");
    QTest::newRow("OK clicked") << "" << Path::click << QByteArray("");
    QTest::newRow("close box") << "Bob" << Path::closeBox << QByteArray("Unnamed");
    QTest::newRow("Escape") << "Bob" << Path::escape << QByteArray("Unnamed");
}

void TestDialogs::namePrompt()
{
    QFETCH(QString, typed);
    QFETCH(Path, path);
    QFETCH(QByteArray, stored);

    Program p;
    QVERIFY(p.show(Which::prompt));
    Ui::TForm4& ui = *p.form4.ui;
    QCOMPARE(ui.name->text(), QStringLiteral("Unnamed"));
    QVERIFY(!p.form1.isEnabled());

    QVERIFY(typeInto(ui.name, typed));
    switch (path) {
    case Path::keyInField:
        QTest::keyClick(ui.name, Qt::Key_Return);
        break;
    case Path::keyOnButton:
        QTest::keyClick(ui.name, Qt::Key_Tab);
        QVERIFY(ui.Button1->hasFocus());
        QTest::keyClick(ui.Button1, Qt::Key_Enter);
        break;
    case Path::click:
        QTest::mouseClick(ui.Button1, Qt::LeftButton);
        break;
    case Path::closeBox:
        p.form4.close();
        break;
    case Path::escape:
        QTest::keyClick(ui.name, Qt::Key_Escape);
        break;
    }
    QVERIFY(!p.form4.isVisible());
    QVERIFY(p.form1.isEnabled());
    QCOMPARE(bytes(p.form1.playerName()), stored);
}

// While the prompt shows, the board, the chat entry and the menu take nothing; once it is
// gone the same clicks and keys work.
void TestDialogs::mainIgnoresInputUnderPrompt()
{
    Program p;
    QVERIFY(p.show(Which::prompt));
    QVERIFY(QTest::qWaitForWindowExposed(&p.form1));
    Ui::TForm1& ui = in(p.form1).ui;
    QSignalSpy boardClicks(ui.im, &tk::Image::mouseDown);
    QMenuBar* bar = p.form1.menuBar();
    const QPoint game = bar->actionGeometry(ui.File1->menuAction()).center();

    for (const bool prompted : {true, false}) {
        if (!prompted)
            p.form4.close();
        QCOMPARE(p.form1.isEnabled(), !prompted);

        QTest::mouseClick(ui.im, Qt::LeftButton, {}, QPoint(100, 100));
        QCOMPARE(boardClicks.size(), prompted ? 0 : 1);

        ui.message->clear();
        QTest::keyClicks(ui.message, "hi");
        QCOMPARE(ui.message->text(), prompted ? QString() : QStringLiteral("hi"));

        // "Host game" from the menu, as far as the menu opens. The pointer goes to each item before
        // the click on it, as a player's does: Qt 6.8's menus (not 6.4's) take no click while the
        // pointer is where it was when the menu opened, and a test's click alone moves no pointer.
        QTest::mouseMove(bar, game);
        QTest::mouseClick(bar, Qt::LeftButton, {}, game);
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::activePopupWidget() == ui.File1, !prompted);
        if (!prompted) {
            const QPoint host = ui.File1->actionGeometry(ui.Hostgame1).center();
            QTest::mouseMove(ui.File1, host);
            QTest::mouseClick(ui.File1, Qt::LeftButton, {}, host);
            QTRY_VERIFY_WITH_TIMEOUT(!ui.File1->isVisible(), waitMs);
        }
        QCOMPARE(bool(in(p.form1).hostThread()), !prompted);
    }
}

QTEST_MAIN(TestDialogs)
#include "test_dialogs.moc"
