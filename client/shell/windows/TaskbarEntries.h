// Which of the program's windows the taskbar lists. The program is reached
// through its tray icon: with a tray no window has a taskbar entry; without
// one the main window (and, before it, the login window) keeps its entry so
// that it stays reachable. Installed on the application, it marks every other
// top-level window "skip taskbar" before the window manager sees it.
#pragma once

#include <QObject>
#include <QString>

class QWidget;

namespace shell {

class TaskbarEntries : public QObject {
  public:
    // The decision alone: does the window of this object name keep its entry?
    static bool KeepsEntry(const QString& objectName, bool trayAvailable);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace shell
