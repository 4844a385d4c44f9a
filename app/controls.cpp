/*
 * Gives labels, panels, radio buttons and check boxes a common OnClick signal with different rules
 * for when it is sent. Labels and panels need a left press and release inside the widget, tracked
 * by ClickTracker. Radio buttons report only a click that newly selects them, check boxes every
 * change of state.
 */
#include "controls.h"

#include "look.h"

#include <QMouseEvent>
#include <QPainter>

namespace tonalis {

TLabel::TLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
    setColour(Colour::LightYellow);
}

void TLabel::setColour(Colour c) {
    colour_ = c;
    QPalette p = palette();
    p.setColor(QPalette::WindowText, toQColor(c));
    setPalette(p);
}

// Text 125 pixels wide in a 100 pixel label gives 0.8; text that fits is not stretched.
void TLabel::fitTextToWidth() {
    const int needed = fontMetrics().horizontalAdvance(text());
    squeeze_ = needed > width() ? qreal(width()) / needed : 1.0;
    update();
}

void TLabel::paintEvent(QPaintEvent* e) {
    if (squeeze_ >= 1.0) {
        QLabel::paintEvent(e);
        return;
    }
    QPainter p(this);
    p.scale(squeeze_, 1.0);
    p.setPen(palette().color(QPalette::WindowText));
    p.setFont(font());
    // The painter is scaled, so the area is widened to match: 100 / 0.8 = 125 units, drawn 100
    // pixels wide.
    p.drawText(QRectF(0, 0, width() / squeeze_, height()), int(alignment()), text());
}

void ClickTracker::press(QMouseEvent* e) {
    pressed_ = e->button() == Qt::LeftButton;
    // Accepting keeps the click from also reaching the panel under a label.
    e->accept();
}

bool ClickTracker::release(QMouseEvent* e, const QRect& area) {
    e->accept();
    const bool click =
        pressed_ && e->button() == Qt::LeftButton && area.contains(e->position().toPoint());
    pressed_ = false;
    return click;
}

void TLabel::mousePressEvent(QMouseEvent* e) {
    click_.press(e);
}

void TLabel::mouseReleaseEvent(QMouseEvent* e) {
    if (click_.release(e, rect()))
        emit OnClick();
}

TPanel::TPanel(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
}

void TPanel::mousePressEvent(QMouseEvent* e) {
    click_.press(e);
}

void TPanel::mouseReleaseEvent(QMouseEvent* e) {
    if (click_.release(e, rect()))
        emit OnClick();
}

TRadioButton::TRadioButton(const QString& text, QWidget* parent) : QRadioButton(text, parent) {
    // Only the selected button of a group is reached by Tab; arrows move inside the group.
    connect(this, &QAbstractButton::toggled, this,
            [this](bool on) { setFocusPolicy(on ? Qt::StrongFocus : Qt::ClickFocus); });
    setFocusPolicy(Qt::ClickFocus);
    // A click on the selected button of a group does not come through nextCheckState().
    connect(this, &QAbstractButton::clicked, this, [this] {
        const bool selected = selecting_ && isChecked();
        // Cleared after each click; otherwise another click on the selected button would be
        // reported again.
        selecting_ = false;
        if (selected)
            emit OnClick();
    });
}

void TRadioButton::nextCheckState() {
    // Noted before the base class changes the state.
    selecting_ = !isChecked();
    QRadioButton::nextCheckState();
}

bool TRadioButton::hitButton(const QPoint& pos) const {
    return rect().contains(pos);
}

TCheckBox::TCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) {
    connect(this, &QAbstractButton::toggled, this, [this] { emit OnClick(); });
}

bool TCheckBox::hitButton(const QPoint& pos) const {
    return rect().contains(pos);
}

} // namespace tonalis
