// A window's controls as a screen reader finds them, through Qt's accessibility
// interfaces (the same ones the AT-SPI bridge serves).
#pragma once

#include <QAccessible>
#include <QWidget>
#include <string>
#include <vector>

namespace testsupport {

// The roles an agent operates.
inline bool IsOperable(QAccessible::Role role) {
    switch (role) {
        case QAccessible::Button:
        case QAccessible::CheckBox:
        case QAccessible::RadioButton:
        case QAccessible::EditableText:
        case QAccessible::ComboBox:
        case QAccessible::List:
        case QAccessible::ListItem:
        case QAccessible::PageTab:
        case QAccessible::MenuItem:
        case QAccessible::SpinBox:
        case QAccessible::Slider:
        case QAccessible::Link:
        case QAccessible::ButtonMenu:
        case QAccessible::ButtonDropDown:
            return true;
        default:
            return false;
    }
}

// "objectName (role)" of every visible operable control of `window` without a name.
inline std::vector<std::string> UnnamedControls(QWidget& window) {
    std::vector<std::string> unnamed;
    std::vector<QAccessibleInterface*> pending = {QAccessible::queryAccessibleInterface(&window)};
    while (!pending.empty()) {
        QAccessibleInterface* node = pending.back();
        pending.pop_back();
        if (node == nullptr || node->state().invisible)
            continue;
        if (IsOperable(node->role()) && node->text(QAccessible::Name).trimmed().isEmpty())
            unnamed.push_back(
                (node->object() ? node->object()->objectName().toStdString() : std::string("?")) +
                " (role " + std::to_string(node->role()) + ")");
        for (int i = 0; i < node->childCount(); ++i)
            pending.push_back(node->child(i));
    }
    return unnamed;
}

}  // namespace testsupport
