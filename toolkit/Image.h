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

signals:
    void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    Picture picture_;
    QString source_;
};

} // namespace tk
