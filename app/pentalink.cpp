/*
 * Starts the program in two steps. A short-lived core application reads the command line and may
 * end the run; then the windowed application builds the main form and its three dialogs, links
 * them, applies the options and runs the event loop.
 */
#include "app/Main.h"
#include "app/Options.h"
#include "dialogs/Conenct.h"
#include "dialogs/Entername.h"
#include "dialogs/Settings.h"
#include "toolkit/Application.h"

#include <QIcon>

namespace {

void nameTheProgram()
{
    QCoreApplication::setApplicationName("Pentalink");
    QCoreApplication::setApplicationVersion(PENTALINK_VERSION);
    // The display choices are kept in ~/.config/Pentalink/Pentalink.conf.
    QCoreApplication::setOrganizationName("Pentalink");
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    {
        // The command line is read before the window system is reached, so that --help,
        // --version and a bad option work without a display.
        QCoreApplication core(argc, argv);
        nameTheProgram();
        const ParsedOptions parsed = readOptions(QCoreApplication::arguments());
        if (parsed.exitCode >= 0)
            return tk::leave(parsed);
        options = parsed.options;
    }

    // Qt allows one application object at a time, so the block above has to destroy the core one
    // first.
    tk::Application app(argc, argv);
    try {
        nameTheProgram();
        QIcon icon;
        icon.addFile(":/icon16.png");
        icon.addFile(":/icon32.png");
        icon.addFile(":/icon64.png");
        QApplication::setWindowIcon(icon);

        // form1 is built first, as the others take it, and so is destroyed last.
        TForm1 form1(options.hostLookup);
        TForm2 form2(form1, form1);
        TForm3 form3(form1, form1);
        TForm4 form4(form1, form1);
        form1.attachDialogs(form2, form3, form4);
        form1.setPortMapping(options.mapPort);
        // Tests for presence, not value: port 0 is a valid choice.
        if (options.port)
            form1.hostOnPortThisRun(*options.port);
        if (options.computerLevel > 0)
            form1.playComputer(options.computerLevel, options.side, options.engine);
        form1.show();
        QApplication::exec();
    } catch (...) {
        tk::Application::showException(std::current_exception());
    }
    return 0;
}
