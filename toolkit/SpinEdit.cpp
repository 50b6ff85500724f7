#include "toolkit/SpinEdit.h"

#include "toolkit/Keys.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>

namespace tk {

namespace {

// Width of the arrow buttons, inside the edit's frame.
constexpr int arrowWidth = 15;

// A decimal 32-bit number with an optional sign, and nothing else.
std::optional<int> parse(const QString& text)
{
    const QByteArray b = text.toLatin1();
    const char* p = b.constData();
    const char* const end = p + b.size();
    const bool negative = p != end && *p == '-';
    if (p != end && (*p == '-' || *p == '+'))
        ++p;
    // from_chars would take a second sign
    if (p == end || *p < '0' || *p > '9')
        return std::nullopt;
    std::int64_t v = 0;
    const auto [stop, ec] = std::from_chars(p, end, v);
    if (ec != std::errc() || stop != end)
        return std::nullopt;
    if (negative)
        v = -v;
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(v);
}

QToolButton* arrow(QWidget* parent, Qt::ArrowType type)
{
    auto* b = new QToolButton(parent);
    b->setArrowType(type);
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoRepeat(true);
    b->setCursor(Qt::ArrowCursor);
    return b;
}

} // namespace

SpinEdit::SpinEdit(QWidget* parent)
    : QWidget(parent), edit_(new QLineEdit(this)), up_(arrow(edit_, Qt::UpArrow)), down_(arrow(edit_, Qt::DownArrow))
{
    edit_->setTextMargins(0, 0, arrowWidth, 0);
    setFocusPolicy(edit_->focusPolicy());
    setFocusProxy(edit_);
    edit_->installEventFilter(this);
    onKeyDown(edit_, [this](int key, Qt::KeyboardModifiers) {
        if (key == keyUp)
            step(1);
        else if (key == keyDown)
            step(-1);
    });
    connect(up_, &QToolButton::clicked, this, [this] { step(1); });
    connect(down_, &QToolButton::clicked, this, [this] { step(-1); });
    // A click on an arrow puts the keyboard in the field, as a click on the text would.
    for (QToolButton* b : {up_, down_})
        connect(b, &QToolButton::pressed, edit_, [this] { edit_->setFocus(Qt::MouseFocusReason); });
    up_->setAccessibleName(QStringLiteral("Up"));
    down_->setAccessibleName(QStringLiteral("Down"));
    setValue(0);
}

void SpinEdit::showEvent(QShowEvent*)
{
    edit_->setAccessibleName(accessibleName());
    edit_->setAccessibleDescription(accessibleDescription());
}

int SpinEdit::value()
{
    if (const auto v = parse(edit_->text()))
        return *v;
    edit_->setText(QString::number(min_));
    return min_;
}

qint64 SpinEdit::bounded(qint64 v) const
{
    return min_ == max_ ? v : std::clamp<qint64>(v, min_, max_);
}

void SpinEdit::setValue(int v)
{
    edit_->setText(QString::number(bounded(v)));
}

void SpinEdit::step(int by)
{
    // Without bounds, stepping past the end of the 32-bit range stays at its end.
    const qint64 v = qint64(value()) + by;
    setValue(int(std::clamp<qint64>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())));
}

void SpinEdit::leave()
{
    const int v = value();
    if (bounded(v) != v)
        setValue(v);
}

bool SpinEdit::eventFilter(QObject* watched, QEvent* e)
{
    // Only a move to another control is leaving: the window losing the focus is not.
    if (watched == edit_ && e->type() == QEvent::FocusOut) {
        const Qt::FocusReason why = static_cast<QFocusEvent*>(e)->reason();
        if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason)
            leave();
    }
    return QWidget::eventFilter(watched, e);
}

void SpinEdit::resizeEvent(QResizeEvent*)
{
    edit_->setGeometry(rect());
    // Inside the edit's frame, one above the other.
    const QRect inner = rect().adjusted(2, 2, -2, -2);
    const int half = inner.height() / 2;
    up_->setGeometry(inner.right() + 1 - arrowWidth, inner.top(), arrowWidth, half);
    down_->setGeometry(inner.right() + 1 - arrowWidth, inner.top() + half, arrowWidth, inner.height() - half);
}

} // namespace tk
