// The painted 16 x 16 state light; a blinking row alternates its colours every 500 ms.
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include "client/webhost/StateLight.h"

namespace webhost {

class StateLightWidget : public QWidget {
    Q_OBJECT
  public:
    explicit StateLightWidget(QWidget* parent = nullptr);
    void SetRow(const TLightRow& row);
    bool IsLit() const;
    QColor CurrentColour() const;
    QSize sizeHint() const override { return {16, 16}; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QColor Colour(const TRgb& rgb, bool tooltipBase) const;
    const TLightRow* row_ = nullptr;
    QElapsedTimer since_;
    QTimer blink_;
};

}  // namespace webhost
