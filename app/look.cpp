/*
 * Builds the fonts and palettes that give the window its look. The colour setters follow one
 * pattern: take a palette, change the roles they own, assign it back. Three of them start from the
 * complete platform palette, so each such call replaces whatever an earlier one set on that
 * widget; setColoursOnBlack starts from the widget's own palette and keeps the roles it does not
 * name.
 */
#include "look.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPalette>
#include <QWidget>

namespace tonalis {

namespace {

// The platform's palette with every colour set, so none is taken from the black window.
QPalette platformPalette() {
    const QPalette app = QApplication::palette();
    QPalette p;
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        for (int role = 0; role < QPalette::NColorRoles; ++role)
            if (role != QPalette::NoRole)
                p.setBrush(group, QPalette::ColorRole(role),
                           app.brush(group, QPalette::ColorRole(role)));
    return p;
}

} // namespace

QColor toQColor(Colour c) {
    switch (c) {
    case Colour::LightYellow:
        return {255, 255, 128};
    case Colour::Yellow:
        return {255, 255, 0};
    case Colour::White:
        return {255, 255, 255};
    case Colour::Black:
        // Shares the return below the switch, which also gives a value outside the enum a defined
        // colour.
        break;
    }
    return {0, 0, 0};
}

QFont textFont(int pixels) {
    // The family is looked up on the first call and kept, so the application object must exist by
    // then and fonts installed later go unnoticed.
    static const QString family = [] {
        const QString tahoma = QStringLiteral("Tahoma");
        if (QFontDatabase::families().contains(tahoma))
            return tahoma;
        return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    }();
    QFont f(family);
    f.setPixelSize(pixels);
    return f;
}

QFont fixedFont(int pixels) {
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPixelSize(pixels);
    return f;
}

void setColoursOnBlack(QWidget* w, Colour text) {
    QPalette p = w->palette();
    const QColor fg = toQColor(text);
    const QColor bg = toQColor(Colour::Black);
    // Disabled is included, so a disabled widget keeps these colours instead of turning grey.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Base, bg);
        p.setColor(group, QPalette::Window, bg);
        p.setColor(group, QPalette::Text, fg);
        p.setColor(group, QPalette::WindowText, fg);
        p.setColor(group, QPalette::ButtonText, fg);
    }
    w->setPalette(p);
}

void setFieldColours(QWidget* w) {
    QPalette p = platformPalette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Base, toQColor(Colour::Black));
        p.setColor(group, QPalette::Text, toQColor(Colour::LightYellow));
    }
    w->setPalette(p);
}

void setOptionColours(QWidget* w) {
    QPalette p = platformPalette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Base, toQColor(Colour::White));
        p.setColor(group, QPalette::Text, toQColor(Colour::Black));
        p.setColor(group, QPalette::WindowText, toQColor(Colour::Black));
        p.setColor(group, QPalette::ButtonText, toQColor(Colour::Black));
    }
    w->setPalette(p);
}

void setButtonTextColour(QWidget* w, Colour text) {
    QPalette p = platformPalette();
    // Disabled is left out here, so a disabled button keeps the platform's text and face.
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::ButtonText, toQColor(text));
        // For other colours the face stays as platformPalette gave it, so going from LightYellow
        // to Black also takes the dark face away.
        if (text == Colour::LightYellow)
            p.setColor(group, QPalette::Button, QColor(64, 64, 64));
    }
    w->setPalette(p);
}

} // namespace tonalis
