#include "app/Attention.h"

#include <QApplication>

void Attention::request(QWidget* window) const
{
    if (window->isActiveWindow())
        return;
    if (alert)
        alert(window);
    else
        QApplication::alert(window); // no time-out: until the window is activated
}
