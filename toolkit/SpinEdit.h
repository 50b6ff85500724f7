#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace tk {

// A one-line edit for a whole number, with up and down arrows at its right end. Unlike
// QSpinBox it lets the player type anything: what was typed stays as typed while it is a
// number within the bounds, and is only corrected when read, set, stepped or left.
// Equal bounds (the default 0 and 0) mean no bounds.
class SpinEdit : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int minValue READ minValue WRITE setMinValue)
    Q_PROPERTY(int maxValue READ maxValue WRITE setMaxValue)
    Q_PROPERTY(int value READ value WRITE setValue)

public:
    explicit SpinEdit(QWidget* parent = nullptr);

    int minValue() const { return min_; }
    void setMinValue(int v) { min_ = v; }
    int maxValue() const { return max_; }
    void setMaxValue(int v) { max_ = v; }

    // The typed number, also when it lies outside the bounds. Text that is no 32-bit decimal
    // number is replaced by the lower bound, which is returned.
    int value();
    // Writes the number, brought within the bounds, in decimal.
    void setValue(int v);

    QLineEdit* lineEdit() const { return edit_; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent*) override;
    // The field's accessible name and description, as the form sets them, go to the line
    // edit, which is what has the keyboard.
    void showEvent(QShowEvent*) override;

private:
    qint64 bounded(qint64 v) const;
    void step(int by);
    void leave();

    int min_ = 0;
    int max_ = 0;
    QLineEdit* edit_;
    QToolButton* up_;
    QToolButton* down_;
};

} // namespace tk
