#pragma once
// While a long handler works, the windows that were open when it began take no input (a second
// run cannot start, nothing can be typed) but they still repaint, and a request to close a
// window reaches it (the main window then ends the run after the current file). Boxes and dialogs
// opened during the work answer as usual.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace tonalis {

class RunBlock : public QObject {
public:
    RunBlock();
    // Input that arrived during the work is dropped, not delivered afterwards.
    ~RunBlock() override;
    RunBlock(const RunBlock&) = delete;
    RunBlock& operator=(const RunBlock&) = delete;

    // Lets the windows repaint and receive requests to close; user input is dropped.
    static void idle();

    static bool active() { return active_ > 0; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool blocks(QObject* target) const;

    std::vector<QPointer<QWidget>> windows_;
    static int active_;
};

// True for mouse, keyboard, wheel, touch, tablet and context-menu events.
bool isUserInput(int eventType);

} // namespace tonalis
