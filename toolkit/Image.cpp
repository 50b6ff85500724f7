#include "toolkit/Image.h"

#include <QMouseEvent>
#include <QPainter>
#include <QtMath>

namespace tk {

namespace {

// The picture at `path` for a screen of device pixel ratio `ratio`: above 1, its twin drawn
// at twice the size (`board@2x.png` beside `board.png`) with a device pixel ratio of 2, when
// there is one; else the picture itself.
QImage loadPicture(const QString& path, qreal ratio)
{
    if (ratio > 1) {
        const qsizetype dot = path.lastIndexOf('.');
        QImage sharp(path.left(dot) + QStringLiteral("@2x") + path.mid(dot));
        if (!sharp.isNull()) {
            sharp.setDevicePixelRatio(2);
            return sharp;
        }
    }
    return QImage(path);
}

} // namespace

Image::Image(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    picture_.canvas().changed = [this] { update(); };
}

void Image::setSource(const QString& path)
{
    source_ = path;
    picture_.load(loadPicture(path, devicePixelRatioF() * zoom_));
    update();
}

bool Image::setScale(qreal zoom, int margin)
{
    const bool sharper = (devicePixelRatioF() * zoom > 1) != (devicePixelRatioF() * zoom_ > 1) && !source_.isEmpty();
    zoom_ = zoom;
    margin_ = margin;
    if (sharper)
        setSource(source_);
    const QSizeF shown = (QSizeF(picture_.image().size()) / picture_.image().devicePixelRatio() +
                          QSizeF(margin, margin)) * zoom;
    setFixedSize(shown.toSize());
    update();
    return sharper;
}

void Image::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Between 1x and 2x (say 1.5x) the 2x picture is scaled down to the screen: smoothly.
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.fillRect(rect(), palette().window());
    p.scale(zoom_, zoom_);
    p.drawImage(margin_, margin_, picture_.image());
}

void Image::mousePressEvent(QMouseEvent* e)
{
    const QPointF in = e->position() / zoom_ - QPointF(margin_, margin_);
    const QPoint at(qFloor(in.x()), qFloor(in.y()));
    emit mouseDown(e->button(), e->modifiers(), at.x(), at.y());
}

} // namespace tk
