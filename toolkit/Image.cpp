#include "toolkit/Image.h"

#include <QMouseEvent>
#include <QPainter>

namespace tk {

Image::Image(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    picture_.canvas().changed = [this] { update(); };
}

void Image::setSource(const QString& path)
{
    source_ = path;
    picture_.load(QImage(path));
    update();
}

void Image::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    p.drawImage(0, 0, picture_.image());
}

void Image::mousePressEvent(QMouseEvent* e)
{
    const QPoint at = e->position().toPoint();
    emit mouseDown(e->button(), e->modifiers(), at.x(), at.y());
}

} // namespace tk
