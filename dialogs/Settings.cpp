#include "dialogs/Settings.h"

#include "app/Main.h"

TForm2::TForm2(TForm1& main) : tk::Dialog(&main), main_(main) {}
