#pragma once

#include "toolkit/Canvas.h"

#include <QWidget>

namespace tk {

// An image control: shows its picture at its top-left corner, repaints whenever the
// picture changes, and reports mouse presses with their position in logical pixels.
// Its picture has the device pixel ratio of the screen (1 or 2), so that it stays sharp
// when Qt scales the window.
class Image : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString source READ source WRITE setSource)

public:
    explicit Image(QWidget* parent = nullptr);

    Picture& picture() { return picture_; }
    QString source() const { return source_; }
    void setSource(const QString& path);

    // Shows the picture `zoom` times its size after a margin of `margin` of its pixels on the
    // left and at the top; above 1x on the screen the picture is loaded again from its 2x art,
    // which wipes what was drawn on it (true: it was loaded again). Mouse presses are still
    // reported in the picture's pixels.
    bool setScale(qreal zoom, int margin = 0);
    qreal zoom() const { return zoom_; }
    int margin() const { return margin_; }

signals:
    void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    Picture picture_;
    QString source_;
    qreal zoom_ = 1;
    int margin_ = 0;
};

} // namespace tk
