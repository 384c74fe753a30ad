/*
 * Shows the text as a modal information box. Without a QApplication it prints to stderr instead,
 * and from another thread it queues the box to the application's thread.
 */
#include "platform/windows/QtMessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QThread>

#include <cstdio>

#include "platform/qt/QtText.h"

namespace platform {

void QtMessageBox::show(const std::string& text, const std::string& caption) {
    QCoreApplication* app = QCoreApplication::instance();
    const QString t = ToQString(text);
    const QString c = ToQString(caption);
    // Captures QString copies, so a queued box outlives the caller's strings.
    auto showBox = [t, c] { QMessageBox::information(nullptr, c, t); };
    if (!qobject_cast<QApplication*>(app)) {
        std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());  // no widgets here
        return;
    }
    if (QThread::currentThread() == app->thread()) {
        showBox();
    } else {
        QMetaObject::invokeMethod(app, showBox, Qt::QueuedConnection);
    }
}

}  // namespace platform
