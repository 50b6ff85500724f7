#include "dialogs/Entername.h"

#include "app/Main.h"

TForm4::TForm4(TForm1& main) : tk::Dialog(&main), main_(main) {}
