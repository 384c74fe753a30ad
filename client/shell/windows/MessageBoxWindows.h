// The program's message boxes: platform::ShowMessageBox from any thread ends
// up here and is shown on the user-interface thread.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <map>
#include <string>

#include "platform/MessageBox.h"

class QMessageBox;

namespace shell {

// Boxes are application-modal but do not block the caller: the caller goes on
// and the box stays until the agent closes it. A text that is already on screen
// is not shown a second time, so a fault that repeats cannot bury the desktop
// under boxes. The text also goes to standard error. Boxes stay on top: no
// window of the program (the login window, the notification window) covers one.
class MessageBoxWindows : public QObject, public platform::MessageBoxPort {
  public:
    MessageBoxWindows();
    ~MessageBoxWindows() override;

    void show(const std::string& text, const std::string& caption) override;
    void showThen(const std::string& text, const std::string& caption,
                  std::function<void()> closed) override;

    // The boxes on screen now, for tests.
    int openCount() const;

  private:
    void showOnThisThread(const QString& text, const QString& caption,
                          const std::function<void()>& closed);

    std::map<QString, QPointer<QMessageBox>> open_;
};

}  // namespace shell
