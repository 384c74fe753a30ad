/*
 * Draws the call windows' pictures at run time with QPainter on transparent square pixmaps. A
 * handset outline, shared by the telephone and the warn icon, is combined with the set's body to
 * make the telephone picture in an on-hook and an off-hook form; the two window icons PadIcon and
 * DemoIcon are 32-pixel copies of these. The fold arrows and the clear button are 16-pixel icons.
 * Every picture is drawn with antialiasing and returned by value.
 */
#include "client/callwindows/windows/CallPictures.h"

#include <QPainter>
#include <QPainterPath>

namespace callwindows {

namespace callpictures {

namespace {

const QColor kBody{45, 62, 80};
const QColor kReceiver{30, 120, 200};
const QColor kLifted{40, 160, 70};

QPixmap Canvas(int size) {
    QPixmap pixmap(size, size);
    // Filled transparent so that only the painted parts show and the corners take the background.
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// A handset from (0,0) to (w,h) in the painter's coordinates.
void DrawHandset(QPainter& p, double w, double h, const QColor& colour) {
    // The points are fractions of w and h: a curved top that meets the side edges at 0.55h, two
    // legs reaching down to h, and an arch between them that rises to 0.5h.
    QPainterPath path;
    path.moveTo(0, h * 0.55);
    path.quadTo(0, 0, w * 0.5, 0);
    path.quadTo(w, 0, w, h * 0.55);
    path.lineTo(w * 0.78, h);
    path.lineTo(w * 0.62, h * 0.62);
    path.quadTo(w * 0.5, h * 0.5, w * 0.38, h * 0.62);
    path.lineTo(w * 0.22, h);
    path.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(path);
}

// The set's body with its dial.
void DrawBody(QPainter& p, double s) {
    p.setPen(Qt::NoPen);
    p.setBrush(kBody);
    QPainterPath body;
    // A trapezoid from 0.55s down to 0.92s, wider at the bottom. Six dial buttons follow in two
    // rows of three, centred at x 0.37s, 0.50s, 0.63s and y 0.68s, 0.80s, each with radius 0.04s.
    body.moveTo(s * 0.22, s * 0.55);
    body.lineTo(s * 0.78, s * 0.55);
    body.lineTo(s * 0.92, s * 0.92);
    body.lineTo(s * 0.08, s * 0.92);
    body.closeSubpath();
    p.drawPath(body);
    p.setBrush(QColor(230, 236, 240));
    for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 3; ++col)
            p.drawEllipse(QPointF(s * (0.37 + col * 0.13), s * (0.68 + row * 0.12)), s * 0.04,
                          s * 0.04);
    }
}

QIcon Arrow(bool up) {
    QPixmap pixmap = Canvas(16);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kReceiver, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (int i = 0; i < 2; ++i) {
        // Two chevrons 5 pixels apart with tips 4 pixels away. Pointing up, the bases are at y
        // 11.5 and 6.5 with tips at 7.5 and 2.5; pointing down, the bases are at 4.5 and 9.5 with
        // tips at 8.5 and 13.5. All of this stays inside the 16-pixel canvas.
        const double y = up ? 9.5 - i * 5 + 2 : 4.5 + i * 5;
        const double tip = up ? y - 4 : y + 4;
        p.drawLine(QPointF(3, y), QPointF(8, tip));
        p.drawLine(QPointF(8, tip), QPointF(13, y));
    }
    return QIcon(pixmap);
}

}  // namespace

QPixmap Telephone(bool offHook, int size) {
    QPixmap pixmap = Canvas(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    DrawBody(p, s);
    // Both branches restore the saved state before drawing anything more, so the arc and any later
    // drawing use untransformed coordinates.
    p.save();
    if (offHook) {
        // Lifted and tilted above the set, turned about its own centre.
        p.translate(s * 0.47, s * 0.30);
        p.rotate(-18);
        p.translate(-s * 0.31, -s * 0.14);
        DrawHandset(p, s * 0.62, s * 0.28, kLifted);
        p.restore();
        p.setPen(QPen(kLifted, s * 0.04, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // Arc angles are in sixteenths of a degree, so 0 to 90 * 16 draws the top-right quarter of
        // the circle.
        p.drawArc(QRectF(s * 0.74, s * 0.04, s * 0.22, s * 0.22), 0, 90 * 16);
    } else {
        p.translate(s * 0.12, s * 0.28);
        DrawHandset(p, s * 0.76, s * 0.30, kReceiver);
        p.restore();
    }
    return pixmap;
}

QIcon FoldUp() {
    return Arrow(true);
}

QIcon FoldDown() {
    return Arrow(false);
}

QIcon ClearField() {
    QPixmap pixmap = Canvas(16);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 60, 50));
    p.drawEllipse(QRectF(1, 1, 14, 14));
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(5, 5), QPointF(11, 11));
    p.drawLine(QPointF(11, 5), QPointF(5, 11));
    return QIcon(pixmap);
}

QIcon WarnIcon() {
    QPixmap pixmap = Canvas(32);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(210, 50, 40));
    p.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
    // Draws the 24 by 12 handset centred in the 32-pixel square.
    p.translate(4, 8);
    DrawHandset(p, 24, 12, Qt::white);
    return QIcon(pixmap);
}

QIcon PadIcon() {
    return QIcon(Telephone(false, 32));
}

QIcon DemoIcon() {
    return QIcon(Telephone(true, 32));
}

}  // namespace callpictures

}  // namespace callwindows
