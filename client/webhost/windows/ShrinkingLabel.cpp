/*
 * Keeps the whole text in full_, separate from what QLabel shows. Size hints are measured on the
 * whole text plus the label's own margins, and Fit recomputes the shown text from the current
 * width whenever the text or the size changes.
 */
#include "client/webhost/windows/ShrinkingLabel.h"

#include <QFontMetrics>
#include <QResizeEvent>

#include <algorithm>

namespace webhost {

ShrinkingLabel::ShrinkingLabel(QWidget* parent, Cut cut, int preferredWidth)
    : QLabel(parent), cut_(cut), preferredWidth_(preferredWidth) {}

void ShrinkingLabel::SetFullText(const QString& text) {
    full_ = text;
    setAccessibleName(text);
    // updateGeometry makes layouts ask for the new size hints; Fit then cuts the text to the width
    // the label has now.
    updateGeometry();
    Fit();
}

int ShrinkingLabel::Overhead() const {
    // What the label adds around its text: margins, indent and the style sheet's padding.
    return std::max(QLabel::sizeHint().width() - fontMetrics().horizontalAdvance(text()), 0);
}

int ShrinkingLabel::TextWidth(const QString& text) const {
    return fontMetrics().horizontalAdvance(text) + Overhead();
}

QSize ShrinkingLabel::minimumSizeHint() const {
    const int whole = TextWidth(full_);
    // Where cutting is allowed, the label may shrink to its first four characters plus an
    // ellipsis, or to the whole text if that is narrower.
    const int least =
        cut_ == Cut::Never ? whole : std::min(whole, TextWidth(full_.left(4) + QChar(0x2026)));
    return {least, QLabel::minimumSizeHint().height()};
}

QSize ShrinkingLabel::sizeHint() const {
    return {std::max(preferredWidth_, TextWidth(full_)), QLabel::sizeHint().height()};
}

void ShrinkingLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    Fit();
}

void ShrinkingLabel::Fit() {
    // The width left for text after the overhead is at least 1 px. setText runs only when the
    // shown text actually changes.
    const QString shown =
        cut_ == Cut::Never
            ? full_
            : fontMetrics().elidedText(full_, Qt::ElideRight, std::max(width() - Overhead(), 1));
    if (shown != text())
        setText(shown);
    // The tip is empty while the whole text fits.
    setToolTip(shown == full_ ? QString() : full_);
}

}  // namespace webhost
