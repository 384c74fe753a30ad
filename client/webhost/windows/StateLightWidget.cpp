/*
 * Paints a 16 x 16 light whose colour comes from the current TLightRow. The blink timer only
 * triggers repaints; each paint asks LightLitAt, given how long the row has been shown, whether
 * the light is lit or off.
 */
#include "client/webhost/windows/StateLightWidget.h"

#include <QPainter>

#include "platform/windows/AccessibleWidgets.h"

namespace webhost {

StateLightWidget::StateLightWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ledAgent"));
    setFixedSize(16, 16);
    // Read as "状态灯" with the state's name.
    platform::SetAccessibleRole(this, QAccessible::Indicator);
    setAccessibleName(QStringLiteral("状态灯"));
    blink_.setInterval(kLightBlinkMs);
    connect(&blink_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    since_.start();
}

void StateLightWidget::SetRow(const TLightRow& row) {
    row_ = &row;
    // Restarting the clock starts each new row at the beginning of its blink cycle. Only a pointer
    // to row is kept, so the row must outlive its use here.
    since_.restart();
    setToolTip(QString::fromUtf8(row.name));
    setAccessibleDescription(QString::fromUtf8(row.name));
    // Only a blinking light keeps a timer running.
    if (row.blinks)
        blink_.start();
    else
        blink_.stop();
    update();
}

bool StateLightWidget::IsLit() const {
    // With no row set, the light counts as lit.
    return row_ == nullptr || LightLitAt(*row_, since_.elapsed());
}

QColor StateLightWidget::Colour(const TRgb& rgb, bool tooltipBase) const {
    // A lit colour flagged as tooltip base follows the widget's palette instead of the row's RGB.
    if (tooltipBase)
        return palette().color(QPalette::ToolTipBase);
    return QColor(rgb.r, rgb.g, rgb.b);
}

QColor StateLightWidget::CurrentColour() const {
    if (row_ == nullptr)
        return Qt::black;
    return IsLit() ? Colour(row_->lit, row_->litIsTooltipBase) : Colour(row_->off, false);
}

void StateLightWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = CurrentColour();
    // The gradient is lighter at its centre, which is offset towards the upper left. The 13 px
    // circle drawn from 1.5 leaves room for its 1 px outline inside the 16 px widget.
    QRadialGradient gradient(QPointF(6, 6), 9);
    gradient.setColorAt(0, colour.lighter(160));
    gradient.setColorAt(1, colour);
    painter.setBrush(gradient);
    painter.setPen(QPen(QColor(40, 40, 40), 1));
    painter.drawEllipse(QRectF(1.5, 1.5, 13, 13));
}

}  // namespace webhost
