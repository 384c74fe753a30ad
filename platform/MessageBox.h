// The message-box port. Windows install the real box (a QMessageBox); tests
// install a recording one; without either, the text goes to standard error.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

class MessageBoxPort {
  public:
    virtual ~MessageBoxPort() = default;
    virtual void show(const std::string& text, const std::string& caption) = 0;
    // Shows the box and runs `closed` on the user-interface thread once the user has closed
    // it. A port without boxes on screen runs it at once.
    virtual void showThen(const std::string& text, const std::string& caption,
                          std::function<void()> closed);
};

// Shows a modal message through the installed port. Thread-safe to call; the
// port decides how to reach the user-interface thread.
void ShowMessageBox(const std::string& text, const std::string& caption = "Quorvel");
// The same; `closed` runs once the user has closed the box, so that a caller can
// wait for it without a nested event loop.
void ShowMessageBoxThen(const std::string& text, std::function<void()> closed,
                        const std::string& caption = "Quorvel");
// Installs a port; returns the previous one. nullptr restores the default.
std::shared_ptr<MessageBoxPort> SetMessageBoxPort(std::shared_ptr<MessageBoxPort> port);

// Records every text shown; for tests. Boxes shown with showThen stay "open"
// until closeAll.
class RecordingMessageBox : public MessageBoxPort {
  public:
    void show(const std::string& text, const std::string& caption) override;
    void showThen(const std::string& text, const std::string& caption,
                  std::function<void()> closed) override;
    std::vector<std::string> texts() const;
    void clear();
    std::size_t openCount() const;
    // The user closes every open box, oldest first.
    void closeAll();

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> texts_;
    std::vector<std::function<void()>> open_;
};

}  // namespace platform
