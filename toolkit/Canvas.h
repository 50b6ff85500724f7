#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QRegion>

#include <functional>
#include <string>

namespace tk {

// The typeface of the game's windows: Tahoma where the system has it, else its sans-serif.
QFont uiFont(int pixelSize, bool bold = false);
// Pixel height of a font size in points, at 96 dots per inch.
int pointsToPixels(int points);

class Picture;

// Drawing operations on a picture. Like a device canvas it keeps its font state between
// calls; text is UTF-8.
class Canvas {
public:
    explicit Canvas(QImage& target) : target_(target) {}

    struct Font {
        int size = 8; // points
        QColor color = Qt::black;
    } font;

    // Copies `from` of `source` onto the same-sized rectangle `to`. Both rectangles are in
    // logical pixels: on a picture of device pixel ratio 2 each covers twice the pixels.
    void copyRect(const QRect& to, const QImage& source, const QRect& from);
    // Draws the picture with the colour of its bottom-left pixel left out.
    void draw(int x, int y, const Picture& picture);
    int textWidth(const std::string& text) const;
    int textHeight() const;
    // Draws the text with its top-left corner at (x, y), without a background box.
    void textOut(int x, int y, const std::string& text);
    // Draws the text one pixel left, right, above and below (x, y), only inside `within`: an
    // outline of the font's colour round the same text drawn at (x, y) afterwards.
    void textOutline(int x, int y, const std::string& text, const QRegion& within);

    // A filled circle, and a circle's outline of the given pen width, both smoothed.
    void disc(QPointF centre, qreal radius, const QColor& colour);
    void ring(QPointF centre, qreal radius, const QColor& colour, qreal width);

    // Called after every drawing operation, so that whatever shows the picture repaints.
    std::function<void()> changed;

private:
    QFont qfont() const;
    void notify();

    QImage& target_;
};

// A bitmap with its canvas.
class Picture {
public:
    Picture() = default;
    explicit Picture(QImage image);
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    void load(QImage image);
    const QImage& image() const { return image_; }
    Canvas& canvas() { return canvas_; }
    // The picture with its transparent colour (the bottom-left pixel's) made fully transparent.
    const QImage& keyed() const { return keyed_; }

private:
    QImage image_;
    QImage keyed_;
    Canvas canvas_{image_};
};

} // namespace tk
