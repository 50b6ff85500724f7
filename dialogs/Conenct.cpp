#include "dialogs/Conenct.h"

#include "app/Main.h"

TForm3::TForm3(TForm1& main) : tk::Dialog(&main), main_(main) {}
