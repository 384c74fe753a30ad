/*
 * Helpers for the window tests: one QApplication for the whole process, child labels read by name,
 * and PNG screenshots only when QUORVEL_SCREENSHOT_DIR is set and not empty.
 */
#include "WindowTestSupport.h"

#include <QDir>
#include <QPixmap>
#include <cstdlib>

namespace windowtest {

QApplication& App() {
    static int argc = 1;
    static char name[] = "callwindows_window_tests";
    static char* argv[] = {name, nullptr};
    // The application is made on the first call and never deleted; argc and argv are static
    // because QApplication keeps using them.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

void Flush() {
    App();
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

std::string LabelText(QWidget& window, const char* name) {
    auto* label = window.findChild<QLabel*>(name);
    // A missing label gives "<no label NAME>", so a comparison fails with readable text instead of
    // a crash.
    return label ? label->text().toStdString() : "<no label " + std::string(name) + ">";
}

void Screenshot(QWidget& window, const std::string& name) {
    const char* dir = std::getenv("QUORVEL_SCREENSHOT_DIR");
    if (!dir || !*dir)
        return;
    QDir().mkpath(dir);
    // Runs pending events so the grab shows the window's latest state.
    Flush();
    window.grab().save(QString::fromUtf8(dir) + "/" + QString::fromStdString(name) + ".png");
}

}  // namespace windowtest
