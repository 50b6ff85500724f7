#pragma once

#include <QApplication>

#include <exception>

namespace tk {

// Shows an exception that escapes an event handler in the standard error box and goes on.
class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    static void showException(std::exception_ptr e);
};

} // namespace tk
