#include "app/Main.h"
#include "app/Options.h"
#include "dialogs/Conenct.h"
#include "dialogs/Entername.h"
#include "dialogs/Settings.h"
#include "toolkit/Application.h"

#include <QIcon>

int main(int argc, char** argv)
{
    tk::Application app(argc, argv);
    try {
        QApplication::setApplicationName("Pentalink");
        // The display choices are kept in ~/.config/Pentalink/Pentalink.conf.
        QApplication::setOrganizationName("Pentalink");
        QApplication::setApplicationVersion(PENTALINK_VERSION);
        const Options options = readOptions(QApplication::arguments());
        QIcon icon;
        icon.addFile(":/icon16.png");
        icon.addFile(":/icon32.png");
        icon.addFile(":/icon64.png");
        QApplication::setWindowIcon(icon);

        TForm1 form1(options.hostLookup);
        TForm2 form2(form1, form1);
        TForm3 form3(form1, form1);
        TForm4 form4(form1, form1);
        form1.attachDialogs(form2, form3, form4);
        if (options.computerLevel > 0)
            form1.playComputer(options.computerLevel, options.side);
        form1.show();
        QApplication::exec();
    } catch (...) {
        tk::Application::showException(std::current_exception());
    }
    return 0;
}
