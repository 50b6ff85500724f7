#include "toolkit/Application.h"

#include <QMessageBox>

#include <fontconfig/fontconfig.h>

#include <stdexcept>

namespace tk {

namespace {

// Debian's fonts-wine ships a Tahoma outside fontconfig's folders. It is added before Qt
// reads the list of fonts, so that it is an ordinary font to Qt; without it the system's
// sans-serif stands in.
int& addTahoma(int& argc)
{
    for (const char* file : {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"})
        FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(file));
    return argc;
}

} // namespace

Application::Application(int& argc, char** argv) : QApplication(addTahoma(argc), argv) {}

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
