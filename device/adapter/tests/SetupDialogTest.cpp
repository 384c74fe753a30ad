// The setup dialog on its own, over the adapter object, with the offscreen platform.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <memory>
#include <vector>

#include "device/adapter/UBoxAdapter.h"
#include "device/adapter/VoltagePlot.h"
#include "device/adapter/tests/PendrelTestSupport.h"
#include "device/adapter/windows/DrawBox.h"
#include "device/adapter/windows/TfmBoxSetup.h"
#include "tests/support/AccessibleControls.h"

namespace pendrel_test {
namespace {

using pendrel::TfmBoxSetup;

// The fixed height with the log shown: group 200 + panel 64 + log 155, the sizes TfmBoxSetup lays
// out.
constexpr int kHeightWithLog = 419;
// The fixed height with the log hidden: group 200 + panel 64, which is the height the constructor
// leaves.
constexpr int kHeightWithoutLog = 264;

// One question the dialog asked through its confirmation callback, recorded in asked_ in the order
// asked.
struct Confirmation {
    QString caption;
    QString text;
};

// The members are destroyed in reverse order, so dialog_, which keeps a pointer to adapter_, goes
// before adapter_ does.
class PendrelSetupDialogTest : public ::testing::Test {
  protected:
    // The widget application is made once for the suite, before any dialog is built, because every
    // widget needs one.
    static void SetUpTestSuite() { EnsureWidgetApplication(); }

    void SetUp() override { Recreate(); }

    // The old dialog is destroyed before the new one is built. The constructor reads the box
    // settings file again, so this is how a test sees a changed file.
    void Recreate() {
        dialog_.reset();
        dialog_ = std::make_unique<TfmBoxSetup>(adapter_);
        dialog_->setLang(1);
    }

    // Answers the confirmation boxes in turn; after an OK the samples of that
    // phase arrive as messages while the measurement waits.
    void Answer(std::vector<bool> answers, std::vector<std::vector<int>> samples) {
        // The callback reads these by index, with step set to the number of questions already
        // asked. The first question therefore uses answers_[0] and samples_[0], and tests must
        // clear asked_ before reusing Answer in the same dialog.
        answers_ = std::move(answers);
        samples_ = std::move(samples);
        // This replaces the dialog's default question box, so no modal box blocks the test.
        dialog_->setConfirmation([this](const QString& caption, const QString& text) {
            const std::size_t step = asked_.size();
            asked_.push_back({caption, text});
            // A question past the end of answers_ counts as Cancel. For example, with two
            // questions already recorded and answers {false}, step 2 gets false.
            const bool ok = step < answers_.size() && answers_[step];
            const std::vector<int> phase =
                step < samples_.size() ? samples_[step] : std::vector<int>{};
            // The samples are queued with a zero delay rather than sent at once, because phase_ is
            // still -1 while the question is asked and would drop them. They arrive once
            // waitForSamples pumps events. They are queued even after a Cancel, when they arrive
            // with phase_ at -1 and are ignored.
            QTimer::singleShot(0, dialog_.get(), [this, phase] {
                for (int v : phase) {
                    dialog_->voltageSample(v);
                }
            });
            return ok;
        });
    }

    // This finds a descendant by its objectName. A missing one is reported as a failure that gives
    // the name.
    template <typename W>
    W* Child(const char* name) {
        W* w = dialog_->findChild<W*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    std::string Text(const char* lineEdit) {
        return Child<QLineEdit>(lineEdit)->text().toStdString();
    }
    // dynamic_cast gives null if the child named "DrawBox" is not a TDrawBox.
    pendrel::TDrawBox* DrawBox() {
        return dynamic_cast<pendrel::TDrawBox*>(Child<QWidget>("DrawBox"));
    }

    TestFolder folder_;
    pendrel::TUBoxAdapter adapter_;
    std::unique_ptr<TfmBoxSetup> dialog_;
    std::vector<bool> answers_;
    std::vector<std::vector<int>> samples_;
    // Every question asked, in order. Its size is the step index Answer's callback uses.
    std::vector<Confirmation> asked_;
};

// The constructor hides the log through its first toggleLog call and hides Save, so a fresh dialog
// is 264 high.
TEST_F(PendrelSetupDialogTest, StartsWithTheLogHiddenAndTheFileSetting) {
    EXPECT_EQ(Text("eVol"), "18");  // no phonic_ubox.ini yet
    EXPECT_TRUE(Child<QPushButton>("btnSave")->isHidden());
    EXPECT_TRUE(Child<QPlainTextEdit>("moLog")->isHidden());
    EXPECT_FALSE(dialog_->logShown());
    EXPECT_EQ(dialog_->height(), kHeightWithoutLog);
    EXPECT_EQ(dialog_->width(), TfmBoxSetup::kClientWidth);
    EXPECT_TRUE(Child<QCheckBox>("cbAGC")->isChecked());  // AGC on by default

    WriteFile(folder_.file("phonic_ubox.ini"), "[Device]\nHook_Off_Voltage=23\n");
    // eVol is filled only in the constructor, so the new file is seen only after Recreate.
    Recreate();
    EXPECT_EQ(Text("eVol"), "23");
}

// Languages 1 and 0 are both checked. The field's accessible name comes from the label buddy set
// in buildControls.
TEST_F(PendrelSetupDialogTest, EveryControlIsNamedForScreenReadersInBothLanguages) {
    for (int lang : {1, 0}) {
        dialog_->setLang(lang);
        Child<QPushButton>("btnShowLog")->click();  // the log shown too
        dialog_->show();
        EXPECT_EQ(testsupport::UnnamedControls(*dialog_), std::vector<std::string>{})
            << "language " << lang;
        // The read-only fields take their captions' names; Enter starts the measurement.
        QAccessibleInterface* field =
            QAccessible::queryAccessibleInterface(Child<QLineEdit>("eVol"));
        EXPECT_EQ(field->text(QAccessible::Name), Child<QLabel>("lbVol")->text());
        EXPECT_TRUE(Child<QPushButton>("btnTest")->isDefault());
        dialog_->hide();
    }
}

// The off-hook phase accepts 5 samples, so its 99 is dropped: (10+12+14+16+18)/5 = 70/5 = 14. The
// on-hook phase takes slots 5 to 9 and drops the 99: 220/5 = 44. The suggestion is (70+220)/10 =
// 29.
TEST_F(PendrelSetupDialogTest, MeasurementAveragesBothPhasesAndSuggests) {
    // Samples past five in the off-hook phase, or past ten in all, are not kept.
    Answer({true, true}, {{10, 12, 14, 16, 18, 99}, {40, 42, 44, 46, 48, 99}});
    dialog_->runMeasurement();
    ASSERT_EQ(asked_.size(), 2u);
    EXPECT_EQ(Text("eVOffhook"), "14");
    EXPECT_EQ(Text("eVOnHook"), "44");
    EXPECT_EQ(Text("eVolNew"), "29");
    EXPECT_EQ(dialog_->suggestedValue(), 29);
    EXPECT_EQ(dialog_->samples(), (std::array<int, 10>{10, 12, 14, 16, 18, 40, 42, 44, 46, 48}));
    EXPECT_EQ(dialog_->sampleCount(), 10);
    EXPECT_EQ(dialog_->phase(), -1);
    EXPECT_FALSE(Child<QPushButton>("btnSave")->isHidden());
    EXPECT_TRUE(Child<QPushButton>("btnTest")->isEnabled());

    // Outside a measurement, samples are ignored.
    dialog_->voltageSample(7);
    EXPECT_EQ(dialog_->sampleCount(), 10);
}

// The first run fills all ten slots. In the second run the off-hook wait times out with three
// samples, and waitForSamples still returns true, so the measurement goes on. count_ is not reset
// between phases. This test takes the whole timed phase to run.
TEST_F(PendrelSetupDialogTest, AShortOffHookPhaseLeavesOldSlotsAndTheCountRunsOn) {
    Answer({true, true}, {{10, 12, 14, 16, 18}, {40, 42, 44, 46, 48}});
    dialog_->runMeasurement();
    asked_.clear();
    // Three off-hook samples, then the phase runs out of time; the on-hook
    // samples fill slots 3 to 9. The averages still divide by 5 and 10.
    Answer({true, true}, {{1, 2, 3}, {4, 5, 6, 7, 8, 9, 10}});
    dialog_->runMeasurement();
    EXPECT_EQ(dialog_->samples(), (std::array<int, 10>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(Text("eVOffhook"), "8");  // (1 + 2 + 3 + 16 + 18) / 5, slots 3 and 4 from before
    EXPECT_EQ(Text("eVOnHook"), "8");   // (6 + 7 + 8 + 9 + 10) / 5
    EXPECT_EQ(Text("eVolNew"), "5");    // 55 / 10
}

// In the first case the first question is declined, so no phase runs. In the second case the
// off-hook phase runs and shows 14, and then the on-hook question is declined. In neither case is
// Save shown or the file written.
TEST_F(PendrelSetupDialogTest, CancelLeavesEverythingAsItWas) {
    struct Case {
        std::vector<bool> answers;
        const char* offHook;
        std::size_t asked;
    };
    const Case cases[] = {
        {{false}, "", 1}, {{true, false}, "14", 2},  // the off-hook phase has run
    };
    for (const Case& c : cases) {
        Recreate();
        asked_.clear();
        Answer(c.answers, {{10, 12, 14, 16, 18}, {40, 42, 44, 46, 48}});
        dialog_->runMeasurement();
        // Both phases' samples are queued here, including the declined phase's. With phase_ at -1
        // they are all dropped.
        RunFor(std::chrono::milliseconds(20));  // samples that come after a cancel
        EXPECT_EQ(asked_.size(), c.asked);
        EXPECT_EQ(Text("eVol"), "18");
        EXPECT_EQ(Text("eVOffhook"), c.offHook);
        EXPECT_EQ(Text("eVOnHook"), "");
        EXPECT_EQ(Text("eVolNew"), "");
        EXPECT_TRUE(Child<QPushButton>("btnSave")->isHidden());
        EXPECT_FALSE(std::filesystem::exists(folder_.file("phonic_ubox.ini")));
        EXPECT_EQ(dialog_->phase(), -1);
    }
}

// The same samples as above give a suggestion of 29. Save writes it, shows it in eVol, and a new
// dialog reads it back.
TEST_F(PendrelSetupDialogTest, SaveWritesTheSuggestionToTheBoxSettingsFile) {
    Answer({true, true}, {{10, 12, 14, 16, 18}, {40, 42, 44, 46, 48}});
    dialog_->runMeasurement();
    Child<QPushButton>("btnSave")->click();
    EXPECT_EQ(ReadFile(folder_.file("phonic_ubox.ini")), "[device]\nhook_off_voltage=29\n");
    EXPECT_EQ(Text("eVol"), "29");
    Recreate();
    EXPECT_EQ(Text("eVol"), "29");
}

// setLang returns early when the language does not change, and the fixture has already set 1. That
// is why 1 comes last, where it is a change from 3.
TEST_F(PendrelSetupDialogTest, LanguagesSetTextsAndFonts) {
    struct Case {
        int lang;
        const char* caption;
        const char* group1;
        const char* offHookLabel;
        const char* test;
        const char* agc;
        const char* logBox;
        const char* logHidden;
        const char* logShown;
        const char* font;
        const char* confirmCaption;
        const char* confirmText;
    };
    const Case cases[] = {
        {2, "Virtual Device of Mini-USB", "Volumn set", "Offhook volumn", "Start detect",
         "Enable AGC", "Enable device log", "View", "Close", "Arial", "Detect offhook volumn",
         "Please keep offhook, click [OK] to start."},
        {3, "迷你USB虛設備", "電壓設平", "摘機電平", "開始檢測", "啟動AGC", "記錄設備日誌",
         "查  看", "關  閉", "MS Sans Serif", "检测摘机电平", "請保持電話摘機，點確定開始檢測。"},
        {1, "QX USB虚设备(Velnorix电讯)", "电压设置", "摘机电压", "开始检测", "启动AGC",
         "记录设备日志", "查  看", "关  闭", "MS Sans Serif", "检测摘机电平",
         "请保持电话摘机,点确定开始检测!"},
    };
    for (const Case& c : cases) {
        dialog_->setLang(c.lang);
        EXPECT_EQ(dialog_->windowTitle().toStdString(), c.caption);
        EXPECT_EQ(Child<QGroupBox>("GroupBox1")->title().toStdString(), c.group1);
        EXPECT_EQ(Child<QLabel>("lbVOffhook")->text().toStdString(), c.offHookLabel);
        EXPECT_EQ(Child<QPushButton>("btnTest")->text().toStdString(), c.test);
        EXPECT_EQ(Child<QCheckBox>("cbAGC")->text().toStdString(), c.agc);
        EXPECT_EQ(Child<QCheckBox>("cbLog")->text().toStdString(), c.logBox);
        EXPECT_EQ(Child<QPushButton>("btnShowLog")->text().toStdString(), c.logHidden);
        // setLang sets the font family only on labels, group boxes, check boxes and buttons. This
        // list takes one of each kind.
        for (const char* name : {"lbVol", "GroupBox3", "cbLog", "btnSave", "GroupBox2"}) {
            EXPECT_EQ(Child<QWidget>(name)->font().family().toStdString(), c.font)
                << c.lang << " " << name;
        }
        // The first click shows the log's closing text and the second restores the hidden state,
        // so each case starts alike.
        Child<QPushButton>("btnShowLog")->click();
        EXPECT_EQ(Child<QPushButton>("btnShowLog")->text().toStdString(), c.logShown);
        Child<QPushButton>("btnShowLog")->click();

        // Clearing asked_ makes the first question of this run index 0, which Answer({false})
        // declines.
        asked_.clear();
        Answer({false}, {});
        dialog_->runMeasurement();
        ASSERT_EQ(asked_.size(), 1u);
        EXPECT_EQ(asked_[0].caption.toStdString(), c.confirmCaption);
        EXPECT_EQ(asked_[0].text.toStdString(), c.confirmText);
    }
}

// The dialog starts with the log hidden, so the first click shows it: 264 + 155 = 419.
TEST_F(PendrelSetupDialogTest, ShowLogTogglesTheLogAndTheHeight) {
    auto* button = Child<QPushButton>("btnShowLog");
    auto* log = Child<QPlainTextEdit>("moLog");
    button->click();
    EXPECT_TRUE(dialog_->logShown());
    EXPECT_FALSE(log->isHidden());
    EXPECT_EQ(dialog_->height(), kHeightWithLog);
    EXPECT_EQ(button->text().toStdString(), "关  闭");
    button->click();
    EXPECT_TRUE(log->isHidden());
    EXPECT_EQ(dialog_->height(), kHeightWithoutLog);
    EXPECT_EQ(button->text().toStdString(), "查  看");
}

TEST_F(PendrelSetupDialogTest, ClearEmptiesTheLog) {
    // appendPlainText puts each line on its own line, joined by a newline with no trailing one.
    dialog_->addLogLine("CallerID:123");
    dialog_->addLogLine("Play a.wav -> 0");
    EXPECT_EQ(Child<QPlainTextEdit>("moLog")->toPlainText(), "CallerID:123\nPlay a.wav -> 0");
    // N1 is the log's context-menu action, and it is connected to the log's clear.
    Child<QAction>("N1")->trigger();
    EXPECT_EQ(Child<QPlainTextEdit>("moLog")->toPlainText(), "");
}

// The expected x is width * (index + 1) / 11, truncated: 233 * 1 / 11 = 21, 233 * 10 / 11 = 211,
// 110 * 6 / 11 = 60. The expected y for value 55 is always ten pixels below the top.
TEST(PendrelVoltagePlot, PointsUseIntegerArithmetic) {
    struct Case {
        int index, value, width, height;
        pendrel::TPlotPoint point;
    };
    const Case cases[] = {
        {0, 55, 233, 170, {21, 10}},   // 55: ten pixels below the top
        {1, 0, 233, 170, {42, 170}},   // 0: the bottom edge
        {9, 28, 233, 170, {211, 89}},  // 170 - 160 * 28 / 55 = 170 - 81
        {4, 1, 110, 60, {50, 60}},     // 50 / 55 truncates to 0
        {5, 110, 110, 60, {60, -40}},  // above the top for values over 55
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pendrel::PlotPointOf(c.index, c.value, c.width, c.height), c.point)
            << c.index << " " << c.value;
    }
}

TEST_F(PendrelSetupDialogTest, PlotDrawsRedPointsAndLimeLinesOnNavy) {
    // The samples 55, 0, 20, 20, 20 are plotted, and then the on-hook question is declined, so the
    // plot stays as the off-hook phase left it.
    Answer({true, false}, {{55, 0, 20, 20, 20}});
    dialog_->runMeasurement();
    const QImage& canvas = DrawBox()->canvas();
    const int w = canvas.width();
    const int h = canvas.height();
    const QRgb red = pendrel::kPlotPoint.rgb();
    const QRgb navy = pendrel::kPlotBackground.rgb();
    const QRgb lime = pendrel::kPlotLine.rgb();
    const int x0 = w * 1 / 11;
    const int x1 = w * 2 / 11;
    // 55; the line to the next point starts at its centre.
    EXPECT_EQ(canvas.pixel(x0, 10), lime);
    EXPECT_EQ(canvas.pixel(x0 - 2, 8), red);
    EXPECT_EQ(canvas.pixel(x0 - 1, 10), red);
    // The square spans x0-2 to x0+1 and rows 8 to 11, so x0-3 and row 7 are just outside it.
    EXPECT_EQ(canvas.pixel(x0 + 1, 11), red);
    EXPECT_EQ(canvas.pixel(x0 - 3, 10), navy);
    EXPECT_EQ(canvas.pixel(x0 - 2, 7), navy);
    // 0: on the bottom edge, the square's lower half cut off.
    EXPECT_EQ(canvas.pixel(x1 - 2, h - 1), red);
    EXPECT_EQ(canvas.pixel(x1 - 1, h - 2), red);
    EXPECT_EQ(canvas.pixel(x1, h - 3), navy);
    EXPECT_EQ(canvas.pixel(2, 2), navy);
    bool limeBetween = false;
    // The mid row between y 10 and the bottom edge must cross the line between the first two
    // points somewhere from x0 to x1.
    const int midRow = (10 + h) / 2;
    for (int x = x0; x <= x1; ++x) {
        limeBetween = limeBetween || canvas.pixel(x, midRow) == lime;
    }
    EXPECT_TRUE(limeBetween);
    // A new measurement starts on a clean navy plot.
    Answer({false}, {});
    dialog_->runMeasurement();
    EXPECT_EQ(DrawBox()->canvas().pixel(x0 - 2, 8), navy);
}

TEST_F(PendrelSetupDialogTest, AgcBoxStoresTheSetting) {
    auto* agc = Child<QCheckBox>("cbAGC");
    // AGC starts on, so the first click turns it off. onAgcClicked then asks the adapter to store
    // the new value in the DVS file.
    agc->click();
    EXPECT_FALSE(adapter_.agcSetting());
    EXPECT_EQ(ReadFile(folder_.dvsFile()), "[DVS]\nAGC=0\n");
    agc->click();
    EXPECT_TRUE(adapter_.agcSetting());
    EXPECT_EQ(ReadFile(folder_.dvsFile()), "[DVS]\nAGC=1\n");

    // A store that cannot be written: the user is told; the box follows the box.
    std::filesystem::remove_all(folder_.configHome());
    WriteFile(folder_.configHome(), "a file, not a folder");
    testing::internal::CaptureStderr();
    agc->click();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("cannot be written"), std::string::npos) << said;
    // The adapter reports the new value even though the file could not be written.
    EXPECT_FALSE(adapter_.agcSetting());
}

// WA_QuitOnClose is off, and close only hides the dialog. showPanel shows the same object again.
TEST_F(PendrelSetupDialogTest, ClosingOnlyHides) {
    dialog_->showPanel();
    EXPECT_TRUE(dialog_->isVisible());
    dialog_->close();
    EXPECT_FALSE(dialog_->isVisible());
    dialog_->showPanel();
    EXPECT_TRUE(dialog_->isVisible());
}

}  // namespace
}  // namespace pendrel_test
