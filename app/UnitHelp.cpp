#include "UnitHelp.h"

#include "files.h"
#include "handler_guard.h"
#include "paths.h"
#include "rtf_reader.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QShowEvent>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {

const QColor kLightCyan(128, 255, 255);

} // namespace

// A secondary window of its owner: window systems keep it with the owner and give it no
// taskbar entry of its own (a plain Qt::Window is an independent top-level window on X11). It
// keeps the title-bar buttons of an ordinary window and stays resizable.
THelp::THelp(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("Help"));
    setWindowTitle(QStringLiteral("Tonalis Help"));
    move(274, 62);
    resize(876, 550);

    RichEdit1 = new QTextEdit(this);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(RichEdit1);

    // Text that has no format of its own: Tahoma (or the default sans font) 15 px, black.
    QFont font(QStringLiteral("Tahoma"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(15);
    RichEdit1->setFont(font);
    RichEdit1->document()->setDefaultFont(font);
    QPalette palette = RichEdit1->palette();
    palette.setColor(QPalette::Base, kLightCyan);
    palette.setColor(QPalette::Text, Qt::black);
    RichEdit1->setPalette(palette);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    RichEdit1->setLineWrapMode(QTextEdit::WidgetWidth);
}

void THelp::FormShow() {
    const std::string path = tonalis::joinPath(tonalis::currentDirectory(), "Help.rtf");
    const std::string bytes = tonalis::readFile(path);
    tonalis::loadRichText(bytes, *RichEdit1->document());
    RichEdit1->moveCursor(QTextCursor::Start);
}

void THelp::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // A window restored by the window system was not hidden: no reload then.
    if (!e->spontaneous())
        tonalis::guarded([this] { FormShow(); });
}
