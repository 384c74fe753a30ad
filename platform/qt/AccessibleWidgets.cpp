/*
 * Lets a widget carry an accessibility role in a dynamic property. A Qt accessible factory,
 * installed on first use, turns that property into a QAccessibleWidget with that role.
 * MakeKeyboardButton adds a name, keyboard focus and an event filter that runs an action on Enter
 * or Space.
 */
#include "platform/qt/AccessibleWidgets.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QWidget>

namespace platform {
namespace {

constexpr const char* kRoleProperty = "quorvelAccessibleRole";

QAccessibleInterface* RoleFactory(const QString&, QObject* object) {
    // Returning nullptr leaves the object to other factories and Qt's defaults, so only widgets
    // with the property get this interface.
    if (object == nullptr || !object->isWidgetType())
        return nullptr;
    const QVariant role = object->property(kRoleProperty);
    if (!role.isValid())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object),
                                 static_cast<QAccessible::Role>(role.toInt()));
}

// Enter and Space on a focused widget run its action.
class KeyActivation : public QObject {
  public:
    // Parenting the filter to the widget ties its lifetime to the widget, so the new in
    // MakeKeyboardButton needs no delete.
    KeyActivation(QWidget* widget, std::function<void()> activated)
        : QObject(widget), activated_(std::move(activated)) {
        widget->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
                activated_();
                // Consuming the key press keeps the widget from also handling it.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<void()> activated_;
};

}  // namespace

void SetAccessibleRole(QWidget* widget, QAccessible::Role role) {
    // The static initializer installs the factory once per process, on the first call.
    static const bool installed = [] {
        QAccessible::installFactory(RoleFactory);
        return true;
    }();
    (void)installed;
    widget->setProperty(kRoleProperty, static_cast<int>(role));
}

void MakeKeyboardButton(QWidget* widget, const QString& name, std::function<void()> activated,
                        QAccessible::Role role) {
    SetAccessibleRole(widget, role);
    widget->setAccessibleName(name);
    widget->setFocusPolicy(Qt::StrongFocus);
    new KeyActivation(widget, std::move(activated));
}

}  // namespace platform
