/*
 * The dial pad window, a Qt widget that passes every user action to a CalloutPresenter and redraws
 * itself from the presenter's state. PadPorts wires the presenter to the agent: sending digits,
 * notices in message boxes, an auto-dial timer, the message loop, dial rules, line settings and
 * whether the line is in use. The constructor builds the widgets, connects each one to a presenter
 * call, and sets OnChanged to Render before setting the starting hook and fold state. Keys pressed
 * in the number field or on the window go through HandleKey, so the field's text changes only
 * through the presenter and Render writes it back.
 */
#include "client/callwindows/windows/TfmCallout.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTextCharFormat>
#include <QVBoxLayout>
#include <algorithm>

#include "client/callwindows/windows/CallPictures.h"
#include "platform/MessageBox.h"
#include "platform/qt/QtPeriodicTimer.h"
#include "platform/qt/QtText.h"
#include "platform/windows/ForceForeground.h"

using agent::TAgentEvent;
using agent::TAgentSettings;
using agent::TLineState;
using agent::TRodiZerad;

namespace callwindows {

namespace {

constexpr int kClientWidth = 269;

// Rows from the top: 1 2 3 / 4 5 6 / 7 8 9 / * 0 #, as tags.
constexpr int kKeyRows[4][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {11, 10, 12}};

// Valid tags are 1 to 12 and map to names[tag - 1]; tag 10 is the 0 key, 11 the star and 12 the
// hash, matching kKeyRows.
const char* KeyName(int tag) {
    static const char* const names[] = {"btnDTMF1", "btnDTMF2", "btnDTMF3",    "btnDTMF4",
                                        "btnDTMF5", "btnDTMF6", "btnDTMF7",    "btnDTMF8",
                                        "btnDTMF9", "btnDTMF0", "btnDTMFStar", "btnDTMFCross"};
    return names[tag - 1];
}

QToolButton* NewToolButton(QWidget* parent, const char* name, const QIcon& icon,
                           const QString& tip) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(icon);
    button->setToolTip(tip);
    button->setAccessibleName(tip);  // a picture only: the action is its name
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

// The pad dials through the agent, on the agent's line.
CalloutPresenter::Ports PadPorts(TRodiZerad& agent, platform::MessageLoop& loop) {
    CalloutPresenter::Ports ports;
    ports.send = [&agent](const std::string& digits) { return agent.SendDigits(digits); };
    ports.notice = [](const std::string& text) { platform::ShowMessageBox(text, "拨号盘"); };
    ports.autoDialTimer = std::make_unique<platform::QtPeriodicTimer>();
    ports.loop = &loop;
    ports.rules = [&agent] { return agent.Rules(); };
    ports.line = [&agent] {
        const TAgentSettings& line = agent.Settings();
        // Only LineType 1 supplies a DTMF prefix and an extension length; any other type gives an
        // empty TDialLine.
        if (line.LineType != 1)
            return TDialLine{};
        // A negative ExtNoLen is clamped to 0 before the cast to size_t, so -1 gives 0 rather than
        // a huge length.
        return TDialLine{line.PrefixDTMF, static_cast<std::size_t>(std::max(line.ExtNoLen, 0))};
    };
    ports.lineInUse = [&agent] {
        // The line counts as in use while talking, while dialing an extension, or while the
        // current call holds digits.
        return agent.LineState() == TLineState::Talking ||
               agent.LineState() == TLineState::DialExtension || !agent.Call().Digits.empty();
    };
    return ports;
}

}  // namespace

TfmCallout::TfmCallout(TRodiZerad& agent, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      loop_(this),
      presenter_(PadPorts(agent, loop_)) {
    setObjectName("fmCallout");
    setWindowTitle("拨号盘");
    setWindowIcon(callpictures::PadIcon());

    // The two pictures share one place; only one shows at a time.
    ImgOnHook = new QLabel(this);
    ImgOnHook->setObjectName("ImgOnHook");
    ImgOnHook->setPixmap(callpictures::Telephone(false));
    // 48 by 48 matches the default size of Telephone's pictures.
    ImgOnHook->setFixedSize(48, 48);
    imgOffhook = new QLabel(this);
    imgOffhook->setObjectName("imgOffhook");
    imgOffhook->setPixmap(callpictures::Telephone(true));
    imgOffhook->setFixedSize(48, 48);

    slbPlsOffhook = new QLabel(CalloutPresenter::kPlsOffhook, this);
    slbPlsOffhook->setObjectName("slbPlsOffhook");
    QSizePolicy keepPlace = slbPlsOffhook->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);  // the buttons beside it stay put
    slbPlsOffhook->setSizePolicy(keepPlace);

    eTelNo = new QLineEdit(this);
    eTelNo->setObjectName("eTelNo");
    eTelNo->setFrame(false);
    eTelNo->setStyleSheet("font-size: 16px;");
    // The filter sends the field's key presses through HandleKey before the field sees them.
    eTelNo->installEventFilter(this);
    eTelNo->setContextMenuPolicy(Qt::NoContextMenu);  // pastes go through the filter
    eTelNo->setAccessibleName("电话号码");

    btnCallout = new QPushButton("拨 号", this);
    btnCallout->setObjectName("btnCallout");
    btnCallout->setAccessibleName("拨号");

    tbHide = NewToolButton(this, "tbHide", callpictures::FoldUp(), "收起");
    tbShow = NewToolButton(this, "tbShow", callpictures::FoldDown(), "展开");
    tbClear = NewToolButton(this, "tbClear", callpictures::ClearField(), "清除");

    auto* pictures = new QGridLayout;
    pictures->addWidget(ImgOnHook, 0, 0);
    // Both labels sit in the same grid cell, and Render shows only one of them.
    pictures->addWidget(imgOffhook, 0, 0);

    auto* hintRow = new QHBoxLayout;
    hintRow->addWidget(slbPlsOffhook, 1);
    hintRow->addWidget(tbClear);
    hintRow->addWidget(tbHide);
    hintRow->addWidget(tbShow);
    auto* numberRow = new QHBoxLayout;
    numberRow->addWidget(eTelNo, 1);
    numberRow->addWidget(btnCallout);
    auto* right = new QVBoxLayout;
    right->addLayout(hintRow);
    right->addLayout(numberRow);
    auto* top = new QHBoxLayout;
    top->addLayout(pictures);
    top->addLayout(right, 1);

    keypad = new QWidget(this);
    keypad->setObjectName("pnlKeys");
    auto* grid = new QGridLayout(keypad);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(4);
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 3; ++col) {
            const int tag = kKeyRows[row][col];
            auto* key = new QPushButton(QString(QChar(KeyOfTag(tag))), keypad);
            key->setObjectName(KeyName(tag));
            key->setProperty("tag", tag);
            // No focus, so clicking a key leaves the focus, and typing, in the number field.
            key->setFocusPolicy(Qt::NoFocus);
            key->setMinimumHeight(22);
            grid->addWidget(key, row, col);
            // keys is indexed by tag - 1, the same order as KeyName.
            keys[static_cast<std::size_t>(tag - 1)] = key;
            connect(key, &QPushButton::clicked, this, [this, tag] { presenter_.PressKey(tag); });
        }
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->addLayout(top);
    layout->addWidget(keypad);
    layout->addStretch(1);

    // Edits that bypass the keys (a drop, a middle-click paste) are taken as
    // they are; "拨 号" checks them.
    connect(eTelNo, &QLineEdit::textEdited, this,
            [this](const QString& text) { presenter_.SetNumber(text.toStdString()); });
    connect(btnCallout, &QPushButton::clicked, this, [this] { presenter_.Dial(); });
    connect(tbShow, &QToolButton::clicked, this, [this] { presenter_.SetExpanded(true); });
    connect(tbHide, &QToolButton::clicked, this, [this] { presenter_.SetExpanded(false); });
    connect(tbClear, &QToolButton::clicked, this, [this] { presenter_.Clear(); });

    // The final Render draws the starting state whatever the two setters report through OnChanged.
    presenter_.OnChanged = [this] { Render(); };
    presenter_.SetHook(false);
    presenter_.SetExpanded(false);
    Render();
}

// Brings the window to the front and focuses the field, so typing reaches HandleKey straight away.
void TfmCallout::ShowPad() {
    platform::ForceForeground(this);
    eTelNo->setFocus();
}

void TfmCallout::DialHandedOver(const std::string& number) {
    // The presenter takes the number first, so the window comes up already showing it.
    presenter_.DialHandedOver(number);
    ShowPad();
}

void TfmCallout::HandleAgentEvent(const TAgentEvent& event) {
    presenter_.HandleAgentEvent(event);
}

void TfmCallout::Render() {
    const bool offHook = presenter_.offHook();
    imgOffhook->setVisible(offHook);
    ImgOnHook->setVisible(!offHook);
    slbPlsOffhook->setVisible(presenter_.hintVisible());
    slbPlsOffhook->setStyleSheet(presenter_.hintHighlighted()
                                     ? "color: white; background: red; font-weight: bold;"
                                     : "color: red;");
    const QString number = platform::ToQString(presenter_.number());
    // Sets the text only when it differs, because setText moves the cursor to the end; this way a
    // Render keeps the cursor where the user left it.
    if (eTelNo->text() != number)
        eTelNo->setText(number);
    ShowSentPart();

    const bool expanded = presenter_.expanded();
    keypad->setVisible(expanded);
    for (int tag = 1; tag <= 3; ++tag)
        keys[static_cast<std::size_t>(tag - 1)]->setVisible(expanded);
    tbHide->setVisible(expanded);
    tbShow->setVisible(!expanded);
    // The width is fixed at 269 pixels; the height comes from the presenter, so it changes with
    // the fold state.
    setFixedSize(kClientWidth, presenter_.height());
}

void TfmCallout::ShowSentPart() {
    const std::string& number = presenter_.number();
    // Byte length and QString length differ, so the green span is measured on the converted text.
    // For example, with number "12345" and sentLength 3, "123" turns green and the tooltip reads
    // "已拨出: 123".
    const std::string sent = number.substr(0, presenter_.sentLength());
    const int sentChars = static_cast<int>(platform::ToQString(sent).size());
    eTelNo->setToolTip(sent.empty() ? QString() : "已拨出: " + platform::ToQString(sent));
    // A format for a span of the field's text, as an input method sets it.
    QTextCharFormat format;
    format.setForeground(QColor(0, 128, 0));
    QList<QInputMethodEvent::Attribute> spans;
    if (sentChars > 0)
        spans << QInputMethodEvent::Attribute(QInputMethodEvent::TextFormat,
                                              -eTelNo->cursorPosition(), sentChars, format);
    // An input method event with no commit text changes only formatting. With an empty span list
    // it clears the green left by an earlier call.
    QInputMethodEvent event(QString(), spans);
    QCoreApplication::sendEvent(eTelNo, &event);
}

bool TfmCallout::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses in the number field are intercepted; returning true stops the field from
    // handling them itself.
    if (watched == eTelNo && event->type() == QEvent::KeyPress &&
        HandleKey(static_cast<QKeyEvent*>(event)))
        return true;
    return QWidget::eventFilter(watched, event);
}

void TfmCallout::keyPressEvent(QKeyEvent* event) {
    // Escape closes the window before HandleKey sees it.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    // Keys typed while a button has the focus work as in the field.
    if (!HandleKey(event))
        QWidget::keyPressEvent(event);
}

bool TfmCallout::HandleKey(QKeyEvent* key) {
    // Paste is checked first, so the clipboard text goes to the presenter rather than straight
    // into the field.
    if (key->matches(QKeySequence::Paste)) {
        presenter_.Paste(QApplication::clipboard()->text().toStdString());
        return true;
    }
    switch (key->key()) {
        case Qt::Key_Backspace:
            presenter_.Backspace();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            presenter_.Dial();
            return true;
        // Navigation and focus keys are left to the field or the window, to move the cursor or the
        // focus.
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Escape:
            return false;
        default:
            break;
    }
    const QString text = key->text();
    // Only single ASCII characters go to TypeKey, which decides what to keep. Anything else, such
    // as non-ASCII text or a key with no text, is swallowed.
    if (text.size() == 1 && text[0].unicode() < 128)
        presenter_.TypeKey(static_cast<char>(text[0].unicode()));
    return true;  // the field holds only what the pad allows
}

}  // namespace callwindows
