#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTest>
#include <QTimer>

// Answers the window's question boxes, while it lives, with one key (Escape keeps the game,
// Return goes ahead), as a player would; remembers what each asked. It looks every 10 ms for
// a box, from the event loop the box runs.
class Answerer {
public:
    explicit Answerer(Qt::Key key)
    {
        QObject::connect(&timer_, &QTimer::timeout, [this, key] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                asked << box->text();
                QTest::keyClick(box, key);
            }
        });
        timer_.start(10);
    }

    QStringList asked;

private:
    QTimer timer_;
};
