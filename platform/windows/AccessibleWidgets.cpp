#include "platform/windows/AccessibleWidgets.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QKeyEvent>
#include <QWidget>

namespace platform {
namespace {

// The widgets given a role, by address. The factory is asked about every object, some of them
// still being built or torn down, so it compares addresses and calls nothing on the others.
QHash<const QObject*, QAccessible::Role>& Roles() {
    static QHash<const QObject*, QAccessible::Role> roles;
    return roles;
}

QAccessibleInterface* RoleFactory(const QString&, QObject* object) {
    const auto found = Roles().constFind(object);
    if (found == Roles().constEnd())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), found.value());
}

// Enter and Space on a focused widget run its action.
class KeyActivation : public QObject {
  public:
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
    static const bool installed = [] {
        QAccessible::installFactory(RoleFactory);
        return true;
    }();
    (void)installed;
    if (!Roles().contains(widget))
        QObject::connect(widget, &QObject::destroyed, [widget] { Roles().remove(widget); });
    Roles().insert(widget, role);
}

void MakeKeyboardButton(QWidget* widget, const QString& name, std::function<void()> activated,
                        QAccessible::Role role) {
    SetAccessibleRole(widget, role);
    widget->setAccessibleName(name);
    widget->setFocusPolicy(Qt::StrongFocus);
    new KeyActivation(widget, std::move(activated));
}

}  // namespace platform
