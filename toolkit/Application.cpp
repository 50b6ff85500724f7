#include "toolkit/Application.h"

#include <QMessageBox>

#include <stdexcept>

namespace tk {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        showException(std::current_exception());
        return false;
    }
}

void Application::showException(std::exception_ptr e)
{
    QString text;
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        text = QString::fromLocal8Bit(ex.what());
    } catch (...) {
        // Anything else shows like an exception with an empty message.
    }
    QMessageBox::critical(nullptr, QApplication::applicationName(), text);
}

} // namespace tk
