/*
 * Paints shapes, text and pictures onto a QImage held by reference, and prepares pictures whose
 * background colour is left out. Each drawing operation opens its own painter, ends it and only
 * then calls notify, so a listener that reads the picture meets no active painter. Measuring and
 * drawing text both take their font from qfont, so the sizes agree with what is drawn.
 */
#include "toolkit/Canvas.h"
#include "toolkit/Text.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPen>

namespace tk {

QFont uiFont(int pixelSize, bool bold)
{
    QFont f(QStringLiteral("Tahoma"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

int pointsToPixels(int points)
{
    // Adding half of 72 rounds to the nearest pixel: 8 points give (768 + 36) / 72 = 11.
    return (points * 96 + 36) / 72;
}

void Canvas::copyRect(const QRect& to, const QImage& source, const QRect& from)
{
    QPainter p(&target_);
    // Source mode replaces the old pixels, alpha included, instead of blending over them.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    const qreal ratio = source.devicePixelRatio();
    // The source rectangle counts the image's own pixels: at ratio 2, a logical 10 by 5 area reads
    // 20 by 10.
    p.drawImage(to, source, QRect(from.topLeft() * ratio, from.size() * ratio));
    p.end();
    notify();
}

void Canvas::draw(int x, int y, const Picture& picture)
{
    QPainter p(&target_);
    p.drawImage(x, y, picture.keyed());
    p.end();
    notify();
}

QFont Canvas::qfont() const
{
    return uiFont(pointsToPixels(font.size));
}

int Canvas::textWidth(const std::string& text) const
{
    return QFontMetrics(qfont()).horizontalAdvance(qtext(text));
}

int Canvas::textHeight() const
{
    return QFontMetrics(qfont()).height();
}

void Canvas::disc(QPointF centre, qreal radius, const QColor& colour)
{
    QPainter p(&target_);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(centre, radius, radius);
    p.end();
    notify();
}

void Canvas::ring(QPointF centre, qreal radius, const QColor& colour, qreal width)
{
    QPainter p(&target_);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, width));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, radius, radius);
    p.end();
    notify();
}

void Canvas::textOut(int x, int y, const std::string& text)
{
    const QFont f = qfont();
    QPainter p(&target_);
    p.setFont(f);
    p.setPen(font.color);
    p.drawText(x, y + QFontMetrics(f).ascent(), qtext(text));
    p.end();
    notify();
}

void Canvas::textOutline(int x, int y, const std::string& text, const QRegion& within)
{
    const QFont f = qfont();
    QPainter p(&target_);
    p.setClipRegion(within);
    p.setFont(f);
    p.setPen(font.color);
    const int baseline = y + QFontMetrics(f).ascent();
    for (const QPoint off : {QPoint(-1, 0), QPoint(1, 0), QPoint(0, -1), QPoint(0, 1)})
        p.drawText(x + off.x(), baseline + off.y(), qtext(text));
    p.end();
    notify();
}

void Canvas::notify()
{
    if (changed)
        changed();
}

Picture::Picture(QImage image)
{
    load(std::move(image));
}

// Assigns image_ in place, so the canvas keeps a valid reference. keyed_ is computed only here,
// and changed is not called.
void Picture::load(QImage image)
{
    // Without alpha, the key comparison below depends on colour alone.
    image_ = image.convertToFormat(QImage::Format_RGB32);
    keyed_ = image_.convertToFormat(QImage::Format_ARGB32);
    // An empty image stops here, before its height would give row -1.
    if (keyed_.isNull())
        return;
    const QRgb key = image_.pixel(0, image_.height() - 1);
    for (int y = 0; y < keyed_.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(keyed_.scanLine(y));
        for (int x = 0; x < keyed_.width(); ++x)
            if (line[x] == key)
                line[x] = 0;
    }
    keyed_ = keyed_.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace tk
