// What the window tests share: one QApplication, labels by name, and
// screenshots when QUORVEL_SCREENSHOT_DIR names a folder.
#pragma once

#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <string>

namespace windowtest {

QApplication& App();
// Runs the Qt events that are waiting.
void Flush();
// The text of the named child label.
std::string LabelText(QWidget& window, const char* name);
// Saves window.grab() as NAME.png in QUORVEL_SCREENSHOT_DIR, if that is set.
void Screenshot(QWidget& window, const std::string& name);

}  // namespace windowtest
