/*
 * Routes message boxes through one replaceable port held in a mutex-guarded shared pointer, and
 * falls back to standard error when none is installed. RecordingMessageBox keeps the shown texts
 * and the pending close callbacks, so tests can close boxes later with closeAll.
 */
#include "platform/MessageBox.h"

#include <cstdio>

namespace platform {

namespace {
std::mutex g_portMutex;
std::shared_ptr<MessageBoxPort> g_port;

// Copies the pointer under the lock, so a port replaced meanwhile stays alive until the caller's
// show returns; show itself runs without the lock held.
std::shared_ptr<MessageBoxPort> Port() {
    std::lock_guard lock(g_portMutex);
    return g_port;
}

}  // namespace

// Runs closed right after show returns; a port with real boxes on screen overrides this.
void MessageBoxPort::showThen(const std::string& text, const std::string& caption,
                              std::function<void()> closed) {
    show(text, caption);
    if (closed)
        closed();
}

void ShowMessageBox(const std::string& text, const std::string& caption) {
    if (const std::shared_ptr<MessageBoxPort> port = Port()) {
        port->show(text, caption);
    } else {
        std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
    }
}

void ShowMessageBoxThen(const std::string& text, std::function<void()> closed,
                        const std::string& caption) {
    if (const std::shared_ptr<MessageBoxPort> port = Port()) {
        port->showThen(text, caption, std::move(closed));
        return;
    }
    std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
    if (closed)
        closed();
}

std::shared_ptr<MessageBoxPort> SetMessageBoxPort(std::shared_ptr<MessageBoxPort> port) {
    std::lock_guard lock(g_portMutex);
    std::swap(port, g_port);
    return port;
}

void RecordingMessageBox::show(const std::string& text, const std::string&) {
    std::lock_guard lock(mutex_);
    texts_.push_back(text);
}

void RecordingMessageBox::showThen(const std::string& text, const std::string&,
                                   std::function<void()> closed) {
    std::lock_guard lock(mutex_);
    texts_.push_back(text);
    open_.push_back(std::move(closed));
}

std::size_t RecordingMessageBox::openCount() const {
    std::lock_guard lock(mutex_);
    return open_.size();
}

// Takes the list under the lock but runs the callbacks outside it, so a callback may show another
// box without locking mutex_ twice; such boxes land in the fresh list and stay open.
void RecordingMessageBox::closeAll() {
    std::vector<std::function<void()>> closing;
    {
        std::lock_guard lock(mutex_);
        closing.swap(open_);
    }
    for (auto& closed : closing)
        if (closed)
            closed();
}

std::vector<std::string> RecordingMessageBox::texts() const {
    std::lock_guard lock(mutex_);
    return texts_;
}

void RecordingMessageBox::clear() {
    std::lock_guard lock(mutex_);
    // Only the texts are cleared; boxes still open keep their callbacks.
    texts_.clear();
}

}  // namespace platform
