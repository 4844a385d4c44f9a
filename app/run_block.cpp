#include "run_block.h"

#include <QApplication>
#include <QEvent>
#include <QWindow>

namespace tonalis {

int RunBlock::active_ = 0;

bool isUserInput(int type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
        return true;
    default:
        return false;
    }
}

RunBlock::RunBlock() {
    for (QWidget* w : QApplication::topLevelWidgets())
        windows_.emplace_back(w);
    ++active_;
    qApp->installEventFilter(this);
}

RunBlock::~RunBlock() {
    // Deliver what waited, so that the filter drops it.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    qApp->removeEventFilter(this);
    --active_;
}

void RunBlock::idle() {
    // Input to the blocked windows is dropped by the filter as it arrives. Events the window
    // system counts as input include a request to close a window, which must get through.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool RunBlock::blocks(QObject* target) const {
    QWidget* window = nullptr;
    if (auto* w = qobject_cast<QWidget*>(target))
        window = w->window();
    for (const auto& blocked : windows_) {
        if (!blocked)
            continue;
        if (window == blocked)
            return true;
        if (auto* handle = qobject_cast<QWindow*>(target);
            handle && handle == blocked->windowHandle())
            return true;
    }
    return false;
}

bool RunBlock::eventFilter(QObject* watched, QEvent* event) {
    if (isUserInput(event->type()) && blocks(watched))
        return true;
    return QObject::eventFilter(watched, event);
}

} // namespace tonalis
