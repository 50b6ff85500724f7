#pragma once

#include "toolkit/Dialog.h"

class TForm1;

class TForm3 : public tk::Dialog {
    Q_OBJECT

public:
    explicit TForm3(TForm1& main);

private:
    TForm1& main_;
};
