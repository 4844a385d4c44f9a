/*
 * Paints the two icons in code on a transparent square. Later shapes cover earlier ones, so the
 * order of the drawing calls is part of the picture.
 */
#include "pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace tonalis {

namespace {

// The coordinates below are absolute and fit this size; another value would crop or pad the
// pictures, not scale them.
constexpr int kSize = 26;

QPixmap canvas() {
    QPixmap pm(kSize, kSize);
    // A new QPixmap holds undefined pixels until it is filled.
    pm.fill(Qt::transparent);
    return pm;
}

} // namespace

QIcon openedFolderPicture() {
    QPixmap pm = canvas();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QPen outline(QColor(120, 80, 10), 1.2);
    // The back of the folder with its tab.
    QPainterPath back;
    // The path stays open: the fill closes it from (20, 12) to (2, 21), but no outline is drawn
    // there, and the front flap covers that edge.
    back.moveTo(2, 21);
    back.lineTo(2, 6);
    back.lineTo(9, 6);
    back.lineTo(11, 8);
    back.lineTo(20, 8);
    back.lineTo(20, 12);
    p.setPen(outline);
    p.setBrush(QColor(230, 180, 60));
    p.drawPath(back);
    // A sheet of paper sticking out.
    p.setBrush(Qt::white);
    p.setPen(QPen(QColor(140, 140, 140), 1));
    p.drawRect(QRectF(6, 4, 12, 9));
    // The opened front flap.
    QPolygonF front;
    // Starts at y = 12 while the sheet reaches y = 13, so the paper seems to stand inside.
    front << QPointF(2, 21) << QPointF(7, 12) << QPointF(24, 12) << QPointF(19, 21);
    p.setPen(outline);
    p.setBrush(QColor(250, 210, 90));
    p.drawPolygon(front);
    return QIcon(pm);
}

QIcon diskettePicture() {
    QPixmap pm = canvas();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The body with a cut corner.
    QPolygonF body;
    body << QPointF(3, 3) << QPointF(20, 3) << QPointF(23, 6) << QPointF(23, 23) << QPointF(3, 23);
    p.setPen(QPen(QColor(10, 30, 80), 1.2));
    p.setBrush(QColor(40, 80, 170));
    p.drawPolygon(body);
    // The metal shutter.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 200, 210));
    p.drawRect(QRectF(7, 3.5, 11, 7));
    // The body's blue over the shutter makes its slot.
    p.setBrush(QColor(40, 80, 170));
    p.drawRect(QRectF(14, 4.5, 2.5, 5));
    // The label.
    p.setBrush(Qt::white);
    p.drawRect(QRectF(6, 14, 14, 8));
    p.setPen(QPen(QColor(150, 150, 150), 0.8));
    p.drawLine(QPointF(8, 17), QPointF(18, 17));
    p.drawLine(QPointF(8, 19.5), QPointF(18, 19.5));
    return QIcon(pm);
}

} // namespace tonalis
