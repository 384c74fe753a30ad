/*
 * The plot is kept in an offscreen image, so points already drawn survive repaints: plotSample
 * draws onto the image and paintEvent copies it to the widget. fill clears the image to one
 * colour. resizeEvent keeps the old picture in the top-left corner on a white ground.
 */
#include "device/adapter/windows/DrawBox.h"

#include <QPainter>

#include "device/adapter/VoltagePlot.h"

namespace pendrel {

TDrawBox::TDrawBox(QWidget* parent) : QWidget(parent) {
    setObjectName("DrawBox");
}

void TDrawBox::resizeEvent(QResizeEvent*) {
    QImage resized(size(), QImage::Format_RGB32);
    resized.fill(Qt::white);
    if (!canvas_.isNull()) {
        QPainter p(&resized);
        p.drawImage(0, 0, canvas_);
    }
    canvas_ = resized;
}

void TDrawBox::fill(const QColor& color) {
    // A canvas whose size differs from the widget's is replaced before filling, so the whole
    // widget is covered.
    if (canvas_.size() != size()) {
        canvas_ = QImage(size(), QImage::Format_RGB32);
    }
    canvas_.fill(color);
    update();
}

void TDrawBox::plotSample(int index, int value, int previousValue) {
    // If the widget's size no longer matches the canvas, earlier points are lost and the canvas
    // restarts white.
    if (canvas_.size() != size()) {
        fill(Qt::white);
    }
    const int w = canvas_.width();
    const int h = canvas_.height();
    const TPlotPoint at = PlotPointOf(index, value, w, h);
    QPainter p(&canvas_);
    // Index 0 has no previous point, so it gets no line. The line goes before the square, so it
    // covers the previous square's centre while the new square covers the line's end.
    if (index > 0) {
        const TPlotPoint from = PlotPointOf(index - 1, previousValue, w, h);
        p.setPen(QPen(kPlotLine, 1));
        p.drawLine(from.x, from.y, at.x, at.y);
    }
    // The square covers x-2 .. x+1 and y-2 .. y+1, its far edges excluded.
    p.fillRect(QRect(at.x - 2, at.y - 2, 4, 4), kPlotPoint);
    update();
}

void TDrawBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, canvas_);
}

}  // namespace pendrel
