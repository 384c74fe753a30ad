/*
 * Builds the phone simulator dialog: one tab rings the line with a typed caller number, answers
 * and hangs up, the other lifts the receiver, presses keys and hangs up. Every button only
 * forwards to a DemoPresenter, which holds the call state; its OnChanged calls Render, which
 * refreshes just the ring-seconds label. The line is either an AgentPhoneLine the dialog builds
 * over the agent and owns, or an IPhoneLine the caller passes and keeps. The constructor makes the
 * presenter, then builds the widgets, then starts the presenter, then renders.
 */
#include "client/callwindows/windows/TfmDemo.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QShortcut>
#include <QVBoxLayout>

#include "client/callwindows/windows/CallPictures.h"
#include "client/core/SignInContext.h"
#include "platform/MessageBox.h"
#include "platform/qt/QtPeriodicTimer.h"
#include "platform/qt/QtText.h"

using agent::TRodiZerad;

namespace callwindows {

using core::SignInContext;

namespace {

// Client size in pixels; setFixedSize below keeps the dialog from being resized.
constexpr int kClientWidth = 221;
constexpr int kClientHeight = 291;

// The object name is what findChild and the tests look the button up by.
QPushButton* NewButton(QWidget* parent, const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    return button;
}

// Plain text keeps any markup characters literal; word wrap lets the long help lines fit the
// 221-pixel width.
QLabel* NewHelp(QWidget* parent, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Uses the Options factory when there is one and it returns a timer; no factory or a null result
// falls back to a Qt timer, so the presenter never gets a null timer.
std::unique_ptr<platform::PeriodicTimer> MakeTimer(
    const std::function<std::unique_ptr<platform::PeriodicTimer>()>& create) {
    if (create)
        if (auto timer = create())
            return timer;
    return std::make_unique<platform::QtPeriodicTimer>();
}

}  // namespace

// Default options: the sign-in context's agent number, the process clock and Qt timers.
TfmDemo::TfmDemo(TRodiZerad& agent, QWidget* parent) : TfmDemo(agent, Options{}, parent) {}

// Wraps the agent in an AgentPhoneLine owned by this dialog through agentLine_.
TfmDemo::TfmDemo(TRodiZerad& agent, Options options, QWidget* parent)
    : TfmDemo(std::make_unique<AgentPhoneLine>(agent), nullptr, std::move(options), parent) {}

// The line is only referred to, so it must outlive the dialog.
TfmDemo::TfmDemo(IPhoneLine& line, Options options, QWidget* parent)
    : TfmDemo(nullptr, &line, std::move(options), parent) {}

TfmDemo::TfmDemo(std::unique_ptr<AgentPhoneLine> agentLine, IPhoneLine* line, Options options,
                 QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      agentLine_(std::move(agentLine)) {
    // Exactly one of agentLine_ and line is non-null from the public constructors; the owned agent
    // line wins.
    IPhoneLine& phone = agentLine_ ? *agentLine_ : *line;
    setObjectName("fmDemo");
    setWindowTitle("模拟");
    setWindowIcon(callpictures::DemoIcon());
    setFixedSize(kClientWidth, kClientHeight);
    // Each call builds its own timer: the first goes to the ring timer, the second to the number
    // pause, in the presenter's argument order.
    auto ringTimer = MakeTimer(options.createTimer);
    auto numberDelay = MakeTimer(options.createTimer);
    presenter_ = std::make_unique<DemoPresenter>(
        phone, options.clock ? *options.clock : platform::ProcessClock(), std::move(ringTimer),
        std::move(numberDelay), [](const std::string& text) { platform::ShowMessageBox(text); });
    // Render reads lbTmRing, which exists only after Build below.
    presenter_->OnChanged = [this] { Render(); };
    // Build runs before Start so that any OnChanged raised while starting finds the label already
    // made.
    Build();
    presenter_->Start(options.agentNumber ? *options.agentNumber : SignInContext().AgentID);
    // Shows the presenter's ring time once even if starting raised no change.
    Render();
}

void TfmDemo::Build() {
    pcDemo = new QTabWidget(this);
    pcDemo->setObjectName("pcDemo");
    pcDemo->setAccessibleName("电话模拟器");

    // Incoming calls.
    auto* incoming = new QWidget;
    incoming->setObjectName("tsIncoming");
    eTelNo = new QLineEdit(incoming);
    eTelNo->setObjectName("eTelNo");
    // A caller number is cut to 64 characters.
    eTelNo->setMaxLength(64);
    // Shows "00" until the first Render replaces it with the presenter's ring time.
    lbTmRing = new QLabel("00", incoming);
    lbTmRing->setObjectName("lbTmRing");
    lbTmRing->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lbTmRing->setMinimumWidth(20);
    auto* numberRow = new QHBoxLayout;
    auto* numberCaption = new QLabel("来电号码", incoming);
    numberCaption->setObjectName("lbTelNo");
    numberCaption->setBuddy(eTelNo);
    lbTmRing->setAccessibleName("响铃秒数");
    numberRow->addWidget(numberCaption);
    numberRow->addWidget(eTelNo, 1);
    numberRow->addWidget(lbTmRing);
    auto* btnRing = NewButton(incoming, "btnRing", "响铃");
    auto* btnAnswer = NewButton(incoming, "btnAnswer", "接听");
    auto* btnHangUpIn = NewButton(incoming, "btnHangUpIn", "挂机");
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(btnRing);
    buttonRow->addWidget(btnAnswer);
    buttonRow->addWidget(btnHangUpIn);
    auto* inLayout = new QVBoxLayout(incoming);
    inLayout->setContentsMargins(6, 6, 6, 6);
    inLayout->addLayout(numberRow);
    inLayout->addLayout(buttonRow);
    inLayout->addWidget(NewHelp(incoming, "lbHelp1", "1. 在 [ 来电号码 ]  区输入电话号码"));
    inLayout->addWidget(NewHelp(incoming, "lbHelp2",
                                "2. 点 [ 响铃 ] 模拟该号码呼入。业务界面弹出，进行业务受理登记。"));
    inLayout->addWidget(NewHelp(incoming, "lbHelp3", "3. 点 [ 挂机 ] 结束通话"));
    inLayout->addStretch(1);
    pcDemo->addTab(incoming, "模拟来电接听");

    // Outgoing calls.
    auto* outgoing = new QWidget;
    outgoing->setObjectName("tsOutgoing");
    auto* keys = new QGridLayout;
    keys->setSpacing(3);
    static const char* const kCaptions[4][3] = {
        {"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}, {"*", "0", "#"}};
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 3; ++col) {
            const QString caption = kCaptions[row][col];
            auto* key = new QPushButton(caption, outgoing);
            // Names run btnKey1 to btnKey12 row by row, e.g. "0" at row 3, column 1 gets 3*3+1+1 =
            // btnKey11.
            key->setObjectName(QString("btnKey%1").arg(row * 3 + col + 1));
            keys->addWidget(key, row, col);
            // The caption is captured by value, so each key sends its own text, e.g. "*", to the
            // presenter.
            connect(key, &QPushButton::clicked, this,
                    [this, caption] { presenter_->Key(caption.toStdString()); });
        }
    }
    auto* btnOffHook = NewButton(outgoing, "btnOffHook", "摘机");
    auto* btnHangUpOut = NewButton(outgoing, "btnHangUpOut", "挂机");
    auto* hookRow = new QHBoxLayout;
    hookRow->addWidget(btnOffHook);
    hookRow->addWidget(btnHangUpOut);
    auto* outLayout = new QVBoxLayout(outgoing);
    outLayout->setContentsMargins(6, 6, 6, 6);
    outLayout->addLayout(hookRow);
    outLayout->addLayout(keys);
    outLayout->addWidget(
        NewHelp(outgoing, "lbHelpOut",
                "    首先点 [ 摘机 ]，然后点’号码键‘模拟拨号，最后点 [ 挂机 ] 模拟结束呼叫。"));
    outLayout->addStretch(1);
    pcDemo->addTab(outgoing, "模拟呼出");

    // The panel below the tabs.
    auto* panel = new QWidget(this);
    panel->setObjectName("pnlHints");
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(4, 2, 4, 2);
    panelLayout->addWidget(NewHelp(panel, "lbHint1", "关闭主程序界面，体验自动弹屏效果。"));
    panelLayout->addWidget(
        NewHelp(panel, "lbHint2", "在云电话簿中添加号码信息，测试来电或呼出效果。"));
    // Greys only the labels inside the hint panel.
    panel->setStyleSheet("QLabel { color: #555; }");

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    layout->addWidget(pcDemo, 1);
    layout->addWidget(panel);
    // Escape closes the dialog.
    new QShortcut(QKeySequence::Cancel, this, this, &QWidget::close);

    // The field's text is read at click time, so edits made after a ring count for the next one.
    connect(btnRing, &QPushButton::clicked, this,
            [this] { presenter_->Ring(eTelNo->text().toStdString()); });
    connect(btnAnswer, &QPushButton::clicked, this, [this] { presenter_->Answer(); });
    connect(btnHangUpIn, &QPushButton::clicked, this, [this] { presenter_->HangUpIncoming(); });
    connect(btnOffHook, &QPushButton::clicked, this, [this] { presenter_->OffHook(); });
    connect(btnHangUpOut, &QPushButton::clicked, this, [this] { presenter_->HangUpOutgoing(); });
}

void TfmDemo::Render() {
    // The ring time is the only text the presenter changes after Build.
    lbTmRing->setText(platform::ToQString(presenter_->ringTime()));
}

}  // namespace callwindows
