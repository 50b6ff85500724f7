#pragma once

#include "toolkit/Dialog.h"

class TForm1;

class TForm2 : public tk::Dialog {
    Q_OBJECT

public:
    explicit TForm2(TForm1& main);

private:
    TForm1& main_;
};
