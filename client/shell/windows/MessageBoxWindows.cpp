/*
 * Shows message boxes on this object's thread, keyed by their text, so a text already on screen is
 * raised instead of shown twice. showThen logs to standard error and then calls showOnThisThread
 * directly, or posts the call through a queued invocation when it runs on another thread. open_
 * maps each text to a QPointer that turns null once its box deletes itself on close; such stale
 * entries are pruned at the next show.
 */
#include "client/shell/windows/MessageBoxWindows.h"

#include <QMessageBox>
#include <QThread>
#include <QTimer>

#include <cstdio>

#include "platform/qt/QtText.h"

namespace shell {

MessageBoxWindows::MessageBoxWindows() = default;

// Deletes the boxes that are still open. An entry whose box already closed yields a null pointer,
// and deleting it does nothing.
MessageBoxWindows::~MessageBoxWindows() {
    for (auto& [text, box] : open_)
        delete box.data();
}

void MessageBoxWindows::show(const std::string& text, const std::string& caption) {
    showThen(text, caption, nullptr);
}

void MessageBoxWindows::showThen(const std::string& text, const std::string& caption,
                                 std::function<void()> closed) {
    std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
    const QString qText = platform::ToQString(text);
    const QString qCaption = platform::ToQString(caption);
    if (QThread::currentThread() == thread()) {
        showOnThisThread(qText, qCaption, closed);
        return;
    }
    // From a worker: posted, so it never waits for the user-interface thread.
    QMetaObject::invokeMethod(
        this, [this, qText, qCaption, closed] { showOnThisThread(qText, qCaption, closed); },
        Qt::QueuedConnection);
}

// Counts only the entries whose box still exists; closed boxes leave null entries until the next
// show prunes them.
int MessageBoxWindows::openCount() const {
    int n = 0;
    for (const auto& [text, box] : open_)
        n += box ? 1 : 0;
    return n;
}

void MessageBoxWindows::showOnThisThread(const QString& text, const QString& caption,
                                         const std::function<void()>& closed) {
    // Erases the entries of closed boxes, so a text whose box was closed can be shown again.
    for (auto it = open_.begin(); it != open_.end();)
        it = it->second ? std::next(it) : open_.erase(it);
    // For a repeated text, the caller's callback is attached to the existing box's finished
    // signal, so it still runs when that one box closes.
    if (const auto it = open_.find(text); it != open_.end()) {
        if (closed)
            connect(it->second.data(), &QDialog::finished, this, closed);
        it->second->raise();
        return;
    }
    auto* box = new QMessageBox(QMessageBox::Information, caption, text, QMessageBox::Ok);
    box->setObjectName("MessageBox");
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    if (closed)
        connect(box, &QDialog::finished, this, closed);
    // Deletion on close is what nulls the QPointer in open_.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    open_[text] = box;
    box->show();
    // A window the caller shows right after must not cover the box.
    QTimer::singleShot(0, box, [box] {
        box->raise();
        box->activateWindow();
    });
}

}  // namespace shell
