/*
 * Builds the main window in code at fixed pixel positions and connects its controls to member
 * functions through one guarded wrapper. Clicks that change the source or target copy the widgets
 * into a Selection, let SelectionHandlers work on it and write the result back. The start buttons
 * copy a page into a plain struct and hand it, with the shared memos and log, to a run object.
 * Start-up checks run just before the first show and can end the application before the window
 * appears. A close asked for during a transposition run is held in closeRequested_ until that run
 * has returned.
 */
#include "Unit1.h"

#include "controls.h"
#include "files.h"
#include "handler_guard.h"
#include "look.h"
#include "paths.h"
#include "pictures.h"
#include "run_block.h"
#include "setup_file.h"
#include "version.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

using namespace tonalis;

namespace {

// Joined at compile time, so TONALIS_VERSION must be a macro for a string literal.
constexpr const char* kCaption = "Dravel's Tonalis v" TONALIS_VERSION;
// QtDialogs turns each "\r" into a line break, so the two here leave an empty line between the
// sentences.
constexpr const char* kNoMidicsv =
    "  Missing file!   \r\r No Midicsv.exe... Please refer to README.html ";
constexpr const char* kNoSetup =
    "  Missing file!   \r\r No Setup.txt... Please refer to README.html ";

// The length is passed on, so a zero byte inside the string does not cut the text short. ss() is
// the way back; both sides hold UTF-8.
QString qs(const std::string& s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}
std::string ss(const QString& s) {
    return s.toUtf8().toStdString();
}

// The parent goes last in the constructor call, so T needs a constructor that takes the given
// arguments followed by a parent. The parent owns the widget, which is why nothing in this class
// deletes one. The geometry is relative to that parent.
template <class T, class... Args>
T* make(const char* name, QWidget* parent, QRect geometry, Args&&... args) {
    auto* w = new T(std::forward<Args>(args)..., parent);
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(geometry);
    return w;
}

// A label keeps its place and size. Its size fits its text in the font it was laid out for;
// a wider installed font is drawn narrowed to the same width, so no text runs under its
// neighbour.
TLabel* label(const char* name, QWidget* parent, const char* text, QRect geometry, int px,
              Colour colour = Colour::LightYellow) {
    auto* l = make<TLabel>(name, parent, geometry, QString::fromUtf8(text));
    l->setFont(textFont(px));
    l->setColour(colour);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Measures the text with the current font against the current width, so it has to follow the
    // geometry and setFont(). Changing either later needs another call.
    l->fitTextToWidth();
    return l;
}

QLineEdit* edit(const char* name, QWidget* parent, const char* text, QRect geometry) {
    auto* e = make<QLineEdit>(name, parent, geometry, QString::fromUtf8(text));
    e->setFont(textFont(13));
    setFieldColours(e);
    return e;
}

QComboBox* combo(const char* name, QWidget* parent, QRect geometry, int px) {
    auto* c = make<QComboBox>(name, parent, geometry);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert); // typing never adds an item
    c->setFont(textFont(px));
    setFieldColours(c);
    // The drop-down list is a widget of its own and takes its colours separately.
    setFieldColours(c->view());
    return c;
}

QPushButton* button(const char* name, QWidget* parent, const char* text, QRect geometry,
                    Colour colour) {
    auto* b = make<QPushButton>(name, parent, geometry, QString::fromUtf8(text));
    b->setFont(textFont(13));
    setButtonTextColour(b, colour);
    return b;
}

QPlainTextEdit* memo(const char* name, QWidget* parent, QRect geometry) {
    auto* m = make<QPlainTextEdit>(name, parent, geometry);
    m->setFont(fixedFont(15));
    setFieldColours(m);
    m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m->setReadOnly(true);
    // Tab moves on to the next control, so the keyboard does not get stuck in the memo.
    m->setTabChangesFocus(true);
    m->setPlainText(QStringLiteral("MemoLog"));
    return m;
}

// A radio button or check box whose visible caption is the label beside it: its own caption
// text, cut off by its small size, is drawn in the background colour.
template <class T>
T* optionBox(const char* name, QWidget* parent, const char* text, QRect geometry) {
    auto* b = make<T>(name, parent, geometry, QString::fromUtf8(text));
    b->setFont(textFont(11));
    setOptionColours(b);
    return b;
}

QToolButton* speedButton(const char* name, QWidget* parent, QRect geometry, const QIcon& picture) {
    auto* b = make<QToolButton>(name, parent, geometry);
    b->setIcon(picture);
    b->setIconSize(QSize(26, 26));
    // A click leaves the keyboard focus where it was, and Tab passes the button by; it is
    // therefore absent from buildTabOrder().
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

void blackBackground(QWidget* w) {
    setColoursOnBlack(w);
    // A plain child widget does not paint its own background by default; without this the palette
    // set above would not show as a filled area.
    w->setAutoFillBackground(true);
}

} // namespace

// memos is declared before log in the class, so the buffer exists when log is bound to it. The two
// lambdas look up the MemoLog widget only when they are called, so nothing may be logged before
// buildPage1() has created it.
TForm1::TForm1(Dialogs& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      log(
          memos.MemoLog, false,
          [this](const std::string& line) { MemoLog->appendPlainText(qs(line)); },
          [this] { MemoLog->clear(); }),
      dialogs_(dialogs) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QString::fromUtf8(kCaption));
    setFixedSize(902, 451);
    setFont(textFont(11));
    blackBackground(this);

    Label7 = label("Label7", this, "Select a Page:", {16, 8, 99, 19}, 16);

    // Reaches to x 962 and y 521, past the 902 by 451 window, which cuts off its right and bottom
    // edges.
    PageControl1 = make<QTabWidget>("PageControl1", this, {8, 33, 954, 488});
    PageControl1->setFont(textFont(13));
    PageControl1->setDocumentMode(true);
    // Tabs drawn as flat buttons.
    PageControl1->tabBar()->setStyleSheet(QStringLiteral(
        "QTabBar::tab { color: rgb(255,255,128); background: black; border: 1px solid "
        "rgb(128,128,128); padding: 3px 9px; margin: 1px 4px 3px 0px; }"
        "QTabBar::tab:selected { background: rgb(70,70,70); border-color: rgb(255,255,128); }"
        "QTabBar::tab:hover:!selected { background: rgb(35,35,35); }"));
    blackBackground(PageControl1);

    // Created without a parent; addTab() hands the page to the tab widget, which then owns it.
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    blackBackground(TabSheet1);
    PageControl1->addTab(TabSheet1, QStringLiteral("Midi File Transposer"));
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    blackBackground(TabSheet2);
    PageControl1->addTab(TabSheet2, QStringLiteral("SO Macros"));
    buildPage1();
    buildPage2();

    // In front of the page control's top edge.
    Button3 = button("Button3", this, "Help", {363, 20, 75, 33}, Colour::Black);
    Button3->raise();

    // The memo widget was created showing this same line, so the buffer starts out equal to what
    // is on screen.
    memos.MemoLog.add("MemoLog");
    PageControl1->setCurrentIndex(0);
    // This and wireHandlers() use the control pointers, so both have to come after the pages and
    // Button3 are built.
    buildTabOrder();
    wireHandlers();
}

// The child widgets are deleted by the QWidget base, after memos and log are gone.
TForm1::~TForm1() = default;

// Radio buttons exclude each other by sharing a parent: 1 and 2 sit on Panel1, 3 and 4 on Panel2.
// Moving one to another parent would change its group. Controls on a panel are placed relative to
// the panel, not to the page.
void TForm1::buildPage1() {
    QWidget* p = TabSheet1;
    Label1 = label("Label1", p, "Transposer file:", {2, 8, 101, 18}, 15);
    ComboBox1 = combo("ComboBox1", p, {120, 3, 185, 26}, 15);

    Panel1 = make<TPanel>("Panel1", p, {0, 35, 301, 88});
    Label4 = label("Label4", Panel1, "Source file or folder?", {8, 2, 132, 18}, 15);
    RadioButton1 =
        optionBox<TRadioButton>("RadioButton1", Panel1, "Single midi file", {8, 26, 28, 17});
    RadioButton1->setChecked(true);
    Label8 = label("Label8", Panel1, "Single midi file", {31, 24, 88, 18}, 15, Colour::White);
    RadioButton2 = optionBox<TRadioButton>("RadioButton2", Panel1, "", {8, 42, 28, 17});
    Label10 =
        label("Label10", Panel1, "Source folder and all midi files within", {31, 41, 230, 18}, 15);
    CheckBox3 = optionBox<TCheckBox>("CheckBox3", Panel1, "CheckBox3", {7, 60, 29, 17});
    Label3 = label("Label3", Panel1, "Include sub-folders", {31, 60, 123, 18}, 15);

    Edit1 = edit("Edit1", p, "", {0, 129, 278, 24});
    // Starts at x 274 while the field ends at 278; being created later, the button lies on top of
    // those four pixels.
    SpeedButton1 = speedButton("SpeedButton1", p, {274, 126, 28, 28}, openedFolderPicture());

    Panel2 = make<TPanel>("Panel2", p, {0, 176, 300, 70});
    Label14 = label("Label14", Panel2, "Target folder?", {8, 6, 92, 18}, 15);
    RadioButton4 = optionBox<TRadioButton>("RadioButton4", Panel2, "", {8, 29, 25, 17});
    RadioButton4->setChecked(true);
    Label12 = label("Label12", Panel2, "Same folder as source folder", {31, 27, 187, 18}, 15,
                    Colour::White);
    RadioButton3 = optionBox<TRadioButton>("RadioButton3", Panel2, "", {8, 48, 25, 17});
    Label13 =
        label("Label13", Panel2, "Other target folder", {31, 46, 122, 18}, 15, Colour::Yellow);

    Edit2 = edit("Edit2", p, "", {0, 252, 278, 24});
    SpeedButton2 = speedButton("SpeedButton2", p, {274, 250, 28, 28}, diskettePicture());
    Label2 = label("Label2", p, "Append target filename with description", {-1, 290, 255, 18}, 15);
    Edit3 = edit("Edit3", p, "_converted_to_XXX", {-1, 315, 301, 24});
    Button1 = button("Button1", p, "Start", {220, 345, 80, 32}, Colour::Black);
    MemoLog = memo("MemoLog", p, {351, 0, 530, 323});
    CheckBox1 = optionBox<TCheckBox>("CheckBox1", p, "CheckBox1", {362, 329, 31, 17});
    Label15 = label("Label15", p, "Display all messages", {385, 328, 133, 18}, 15);

    // The caption labels lie over the cut-off captions of their buttons.
    for (TLabel* l : {Label8, Label10, Label3, Label12, Label13, Label15})
        l->raise();
}

void TForm1::buildPage2() {
    QWidget* p = TabSheet2;
    Label5 = label("Label5", p, "Transpose file:", {25, 13, 96, 18}, 15);
    ComboBox2 = combo("ComboBox2", p, {127, 10, 182, 22}, 12);
    CheckBox2 = optionBox<TCheckBox>("CheckBox2", p, "", {22, 71, 19, 17});
    // No handler is connected to this box; its state is read when the macro run starts.
    CheckBox2->setChecked(true);
    Label16 = label("Label16", p, "Same file name as Title", {47, 71, 153, 18}, 15);
    Label6 = label("Label6", p, "Title:", {22, 103, 32, 18}, 15);
    Edit4 = edit("Edit4", p, "My Macro", {127, 102, 182, 24});
    Label9 = label("Label9", p, "Description:", {22, 140, 75, 18}, 15);
    Edit5 = edit("Edit5", p, "Converts from XXX to ZZZ", {127, 139, 182, 24});
    Label11 = label("Label11", p, "Group:", {22, 177, 44, 18}, 15);
    Edit6 = edit("Edit6", p, "My Transponder", {127, 176, 182, 24});
    Button4 = button("Button4", p, "Start", {234, 256, 75, 33}, Colour::LightYellow);
    Memo1 = memo("Memo1", p, {343, 11, 571, 318});
}

// setTabOrder() places its second widget after its first, so the pairs must be linked from front
// to back: 21 entries give 20 calls. Both buttons of each radio group are listed, because
// TRadioButton lets Tab stop only at the selected one, whichever that is.
void TForm1::buildTabOrder() {
    const QList<QWidget*> order = {PageControl1->tabBar(),
                                   // Page 1.
                                   Edit1, Edit2, Edit3, Button1, MemoLog, ComboBox1, RadioButton1,
                                   RadioButton2, CheckBox3, RadioButton3, RadioButton4, CheckBox1,
                                   // Page 2.
                                   ComboBox2, Edit4, Edit5, Button4, CheckBox2, Edit6, Memo1,
                                   // The window.
                                   Button3};
    for (qsizetype i = 0; i + 1 < order.size(); ++i)
        QWidget::setTabOrder(order[i], order[i + 1]);
}

void TForm1::wireHandlers() {
    // The handler is captured by value because the connection outlives this function. Passing this
    // as the context object drops the connection when the window is destroyed. The lambda takes no
    // arguments, so the checked flag of clicked is ignored.
    auto on = [this](auto* sender, auto signal, void (TForm1::*handler)()) {
        connect(sender, signal, this,
                [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
    };
    on(Button1, &QPushButton::clicked, &TForm1::Button1Click);
    on(Button3, &QPushButton::clicked, &TForm1::Button3Click);
    on(Button4, &QPushButton::clicked, &TForm1::Button4Click);
    // The radio buttons' OnClick comes only from a click that newly selects one, so
    // writeSelection() can set them without starting a handler.
    on(RadioButton1, &TRadioButton::OnClick, &TForm1::RadioButton1Click);
    on(RadioButton2, &TRadioButton::OnClick, &TForm1::RadioButton2Click);
    on(RadioButton3, &TRadioButton::OnClick, &TForm1::RadioButton3Click);
    on(RadioButton4, &TRadioButton::OnClick, &TForm1::RadioButton4Click);
    on(Label3, &TLabel::OnClick, &TForm1::Label3Click);
    on(Label8, &TLabel::OnClick, &TForm1::Label8Click);
    on(Label10, &TLabel::OnClick, &TForm1::Label10Click);
    on(Label12, &TLabel::OnClick, &TForm1::Label12Click);
    on(Label13, &TLabel::OnClick, &TForm1::Label13Click);
    on(Label15, &TLabel::OnClick, &TForm1::Label15Click);
    on(Panel1, &TPanel::OnClick, &TForm1::Panel1Click);
    // This OnClick follows every change of the tick, also one made by code; writeSelection() has
    // to silence it for that reason.
    on(CheckBox3, &TCheckBox::OnClick, &TForm1::CheckBox3Click);
    on(SpeedButton1, &QToolButton::clicked, &TForm1::SpeedButton1Click);
    on(SpeedButton2, &QToolButton::clicked, &TForm1::SpeedButton2Click);
}

// Start-up.

void TForm1::setVisible(bool visible) {
    // show() ends up here, so start-up is done before anything is visible. The flag is set before
    // FormShow() so that a later or nested show does not run it again.
    if (visible && !shownOnce_) {
        shownOnce_ = true;
        guarded([this] { FormShow(); });
        if (terminated_)
            return;
        // Centres the client area: with 1920 by 1040 pixels available from (0, 0), the centre
        // (959, 519) minus the window's own (450, 225) gives (509, 294).
        if (QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
    // Keeps later attempts to show the window without effect once start-up has refused.
    if (visible && terminated_)
        return;
    QWidget::setVisible(visible);
}

// exit() only stops an event loop that is already running. Before that it does nothing, so
// terminated_ has to carry the refusal to setVisible() and to callers of terminated().
void TForm1::terminate() {
    terminated_ = true;
    QCoreApplication::exit(0);
}

// The folder is recorded first because both checks and later runs build on it. Each missing file
// ends start-up at once, so setup.txt is read only when both files are there.
void TForm1::FormShow() {
    AppFolder = currentDirectory();
    if (!fileExists(joinPath(AppFolder, "Midicsv.exe"))) {
        dialogs_.messageBox(BoxKind::Error, kNoMidicsv);
        terminate();
        return;
    }
    if (!fileExists(joinPath(AppFolder, "setup.txt"))) {
        dialogs_.messageBox(BoxKind::Error, kNoSetup);
        terminate();
        return;
    }
    const SetupLists lists = ReadSetupFile(joinPath(AppFolder, "setup.txt"), memos.MemoView);
    for (const auto& item : lists.page1Items)
        ComboBox1->addItem(qs(item));
    // Set after the items are added, since the first item put into an empty combo box becomes
    // current and fills the edit field.
    ComboBox1->setEditText(qs(lists.lastUsed));
    for (const auto& item : lists.page2Items)
        ComboBox2->addItem(qs(item));
    // Clears the first item's name, so page 2 starts with no file chosen.
    ComboBox2->setEditText(QString());
    PageControl1->setCurrentWidget(TabSheet1);
}

// While a RunBlock is active the close becomes a request: stopRequested() reports it to the run,
// and Button1Click() calls close() again afterwards, which then takes the lower path.
void TForm1::closeEvent(QCloseEvent* event) {
    if (RunBlock::active()) {
        // The run ends after the file it is on, which is complete by then; the window closes
        // once the run has returned (Button1Click).
        closeRequested_ = true;
        event->ignore();
        return;
    }
    event->accept();
    // Closing the main window ends the application, the help window with it.
    QCoreApplication::quit();
}

// Source and target.

Selection TForm1::readSelection() const {
    // RadioButton2 and RadioButton3 are not read, as each is the opposite of its partner. The
    // caption colours travel along so that the handlers can work without touching widgets.
    Selection s;
    s.Edit1 = ss(Edit1->text());
    s.Edit2 = ss(Edit2->text());
    s.RadioButton1 = RadioButton1->isChecked();
    s.RadioButton4 = RadioButton4->isChecked();
    s.CheckBox3 = CheckBox3->isChecked();
    s.CheckBox1 = CheckBox1->isChecked();
    s.Label8 = Label8->colour();
    s.Label10 = Label10->colour();
    s.Label12 = Label12->colour();
    s.Label13 = Label13->colour();
    return s;
}

void TForm1::writeSelection(const Selection& s) {
    // setText() moves the cursor to the end and drops the undo history, so an unchanged field is
    // left alone.
    if (Edit1->text() != qs(s.Edit1))
        Edit1->setText(qs(s.Edit1));
    if (Edit2->text() != qs(s.Edit2))
        Edit2->setText(qs(s.Edit2));
    // Selecting one button of a group deselects the other; no handler runs.
    (s.RadioButton1 ? RadioButton1 : RadioButton2)->setChecked(true);
    (s.RadioButton4 ? RadioButton4 : RadioButton3)->setChecked(true);
    {
        // The handlers have already run for every change of this tick.
        const QSignalBlocker quiet(CheckBox3);
        // Without the blocker the change would reach CheckBox3Click() and start a second
        // withSelection() while the label colours below are still the old ones.
        CheckBox3->setChecked(s.CheckBox3);
    }
    // Needs no blocker, as nothing in this window listens to this box.
    CheckBox1->setChecked(s.CheckBox1);
    Label8->setColour(s.Label8);
    Label10->setColour(s.Label10);
    Label12->setColour(s.Label12);
    Label13->setColour(s.Label13);
}

// The handler works on s between reading and writing the widgets. If it throws, writeSelection()
// is not reached and the widgets stay as the click left them.
void TForm1::withSelection(void (SelectionHandlers::*handler)()) {
    Selection s = readSelection();
    SelectionHandlers handlers(s, dialogs_);
    (handlers.*handler)();
    writeSelection(s);
}

// The button is already selected when this runs, so the snapshot shows the new choice.
void TForm1::RadioButton1Click() {
    withSelection(&SelectionHandlers::RadioButton1Click);
}
void TForm1::RadioButton2Click() {
    withSelection(&SelectionHandlers::RadioButton2Click);
}
void TForm1::RadioButton3Click() {
    withSelection(&SelectionHandlers::RadioButton3Click);
}
void TForm1::RadioButton4Click() {
    withSelection(&SelectionHandlers::RadioButton4Click);
}
// A label has no state of its own; the click takes effect only through what the handler changes in
// the snapshot.
void TForm1::Label3Click() {
    withSelection(&SelectionHandlers::Label3Click);
}
void TForm1::Label8Click() {
    withSelection(&SelectionHandlers::Label8Click);
}
void TForm1::Label10Click() {
    withSelection(&SelectionHandlers::Label10Click);
}
void TForm1::Label12Click() {
    withSelection(&SelectionHandlers::Label12Click);
}
void TForm1::Label13Click() {
    withSelection(&SelectionHandlers::Label13Click);
}
void TForm1::Label15Click() {
    withSelection(&SelectionHandlers::Label15Click);
}
void TForm1::Panel1Click() {
    withSelection(&SelectionHandlers::Panel1Click);
}
// Runs after the tick has changed, so the snapshot holds the new value.
void TForm1::CheckBox3Click() {
    withSelection(&SelectionHandlers::CheckBox3Click);
}
void TForm1::SpeedButton1Click() {
    withSelection(&SelectionHandlers::SpeedButton1Click);
}
void TForm1::SpeedButton2Click() {
    withSelection(&SelectionHandlers::SpeedButton2Click);
}

// Help.

void TForm1::Button3Click() {
    // Help stays null until it is set from outside; the button does nothing until then.
    if (!Help)
        return;
    // Showing a hidden help window also reloads its document through THelp::showEvent(); one that
    // is already open is only brought forward.
    if (Help->isHidden())
        Help->show();
    // Only the minimized bit is cleared, so a maximized window comes back maximized.
    if (Help->isMinimized()) // in front means restored too; it was not hidden, so no reload
        Help->setWindowState(Help->windowState() & ~Qt::WindowMinimized);
    Help->raise();
    Help->activateWindow();
}

// The runs.

PageOne TForm1::readPageOne() const {
    PageOne page;
    page.Edit1 = ss(Edit1->text());
    page.Edit2 = ss(Edit2->text());
    page.Edit3 = ss(Edit3->text());
    // The box is editable, so this is the text in its field, whether typed or picked from the
    // list.
    page.ComboBox1 = ss(ComboBox1->currentText());
    page.RadioButton1 = RadioButton1->isChecked();
    page.CheckBox3 = CheckBox3->isChecked();
    page.RadioButton4 = RadioButton4->isChecked();
    return page;
}

// The page is a copy taken at the start; the run works from it and not from the widgets.
void TForm1::Button1Click() {
    PageOne page = readPageOne();
    log.setVerbose(CheckBox1->isChecked());
    // A request left over from before would make stopRequested() true from the start of this run.
    closeRequested_ = false;
    // A close asked for during the run is carried out when the run has ended, however it ends.
    struct CloseAfterwards {
        TForm1* window;
        ~CloseAfterwards() {
            if (window->closeRequested_)
                window->close();
        }
    } closeAfterwards{this};
    // The run may take long: the windows take no input until it ends, but they repaint
    // between files (idle).
    RunBlock block;
    // Locals are destroyed in reverse: the run, the block, then closeAfterwards. The block is thus
    // gone when close() reaches closeEvent(); declared the other way round, the close would be put
    // off again and the window would stay open. The window itself is passed as the RunWindow that
    // receives the run's callbacks.
    TranspositionRun run(AppFolder, page, memos, log, dialogs_, *this);
    run.Button1Click();
}

PageTwo TForm1::readPageTwo() const {
    PageTwo page;
    page.ComboBox2 = ss(ComboBox2->currentText());
    page.Edit4 = ss(Edit4->text());
    page.Edit5 = ss(Edit5->text());
    page.Edit6 = ss(Edit6->text());
    page.CheckBox2 = CheckBox2->isChecked();
    return page;
}

void TForm1::Button4Click() {
    PageTwo page = readPageTwo();
    // The box stands on page 1 but sets the log detail for macro runs as well.
    log.setVerbose(CheckBox1->isChecked());
    // SaveDialog1 is a member, so the file name stored by one save is proposed in the next.
    MacroRun run(AppFolder, page, memos, log, dialogs_, SaveDialog1);
    run.Button4Click();
}

// No handler is connected to Edit2, so this does not set off a selection change.
void TForm1::Edit2Changed(const std::string& text) {
    Edit2->setText(qs(text));
}

// Works on a copy of the current font, so face and size stay and only bold is removed. The colours
// go back to those memo() gave the field.
void TForm1::resetLogStyle() {
    QFont f = MemoLog->font();
    f.setBold(false);
    MemoLog->setFont(f);
    setFieldColours(MemoLog);
}

void TForm1::idle() {
    RunBlock::idle();
}

// True once closeEvent() has put off a close during the current run.
bool TForm1::stopRequested() {
    return closeRequested_;
}
