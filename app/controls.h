#pragma once
// Thin Qt controls that fire the window's handlers by the program's event rules:
//  - TRadioButton::OnClick: only when a click (mouse or keyboard) selects the button; not on a
//    click on the selected one, not when code selects it. Only the selected button of a group
//    is a tab stop.
//  - TCheckBox::OnClick: on every change of the tick, also when code makes the change.
//  - TLabel::OnClick and TPanel::OnClick: a click on the label, or on the panel's background.
//    A label takes its clicks even without a handler, so they never reach the panel below.
// Radio buttons and check boxes answer clicks on their whole area, like the originals.

#include "selection.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>

namespace tonalis {

// A left-button press and release inside the widget make one click.
class ClickTracker {
public:
    void press(QMouseEvent* e);
    bool release(QMouseEvent* e, const QRect& area); // true when the release ends a click

private:
    bool pressed_ = false;
};

class TLabel : public QLabel {
    Q_OBJECT
public:
    TLabel(const QString& text, QWidget* parent);
    void setColour(Colour c);
    Colour colour() const { return colour_; }
    // Draws the text narrowed to the label's width when the font is wider than the one the
    // label was laid out for.
    void fitTextToWidth();

signals:
    void OnClick();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    Colour colour_ = Colour::LightYellow;
    qreal squeeze_ = 1.0;
    ClickTracker click_;
};

class TPanel : public QFrame {
    Q_OBJECT
public:
    explicit TPanel(QWidget* parent);

signals:
    void OnClick();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    ClickTracker click_;
};

class TRadioButton : public QRadioButton {
    Q_OBJECT
public:
    TRadioButton(const QString& text, QWidget* parent);

signals:
    void OnClick();

protected:
    void nextCheckState() override;
    bool hitButton(const QPoint& pos) const override;

private:
    bool selecting_ = false; // the click under way selects the button
};

class TCheckBox : public QCheckBox {
    Q_OBJECT
public:
    TCheckBox(const QString& text, QWidget* parent);

signals:
    void OnClick();

protected:
    bool hitButton(const QPoint& pos) const override;
};

} // namespace tonalis
