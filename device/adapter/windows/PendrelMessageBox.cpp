/*
 * A library message becomes a modal warning box, or a line from PrintPendrelMessage when there is
 * no widget application or boxes are turned off through the environment. The box is shown directly
 * on the application's thread. From any other thread it is queued there and the call returns at
 * once.
 */
#include "device/adapter/windows/PendrelMessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QThread>
#include <cstdlib>
#include <cstring>

#include "device/adapter/PendrelMessage.h"
#include "platform/qt/QtText.h"

namespace pendrel {

namespace {

constexpr char kCaption[] = "Pendrel";

void ShowBox(const std::string& text) {
    QMessageBox::warning(nullptr, QString::fromUtf8(kCaption), platform::ToQString(text));
}

}  // namespace

bool MessageBoxesSuppressed() {
    const char* v = std::getenv("PENDREL_NO_MESSAGE_BOX");
    // Any non-empty value other than "0" suppresses boxes; unset, empty or "0" leaves them on.
    return v != nullptr && v[0] != '\0' && std::strcmp(v, "0") != 0;
}

void ShowPendrelMessage(const std::string& text, QObject* context) {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (app == nullptr || MessageBoxesSuppressed()) {
        PrintPendrelMessage(text);
        return;
    }
    if (QThread::currentThread() == app->thread()) {
        ShowBox(text);
        return;
    }
    // A context living on another thread is not used, because the queued box must run on the
    // application's thread.
    QObject* target = context != nullptr && context->thread() == app->thread() ? context : app;
    QMetaObject::invokeMethod(
        target, [text] { ShowBox(text); }, Qt::QueuedConnection);
}

}  // namespace pendrel
