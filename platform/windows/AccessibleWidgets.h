// The role a screen reader announces for a widget whose class says nothing of
// what it does: a painted light, a label that works as a button, a window that
// is an alert. Set it before the widget's accessible interface is first made
// (by a screen reader, or by a label's setText).
#pragma once

#include <QAccessible>
#include <functional>

class QWidget;

namespace platform {

void SetAccessibleRole(QWidget* widget, QAccessible::Role role);

// Makes a clickable picture or label a button (or `role`) for the keyboard and
// for screen readers: reached with Tab, named `name`, and Enter or Space gives
// `activated`. A label gets its text after this.
void MakeKeyboardButton(QWidget* widget, const QString& name, std::function<void()> activated,
                        QAccessible::Role role = QAccessible::Button);

}  // namespace platform
