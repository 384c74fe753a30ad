#include "client/shell/windows/TaskbarEntries.h"

#include <xcb/xcb.h>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QSystemTrayIcon>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace shell {

namespace {

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(c, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// Adds the skip states to a window that is not mapped yet; Qt keeps what it finds there
// when it sets its own states at the mapping.
void SkipTaskbarAndPager(QWidget* window) {
    // Not on X11, the compositor decides. The offscreen platform offers the X11 interface
    // too, without a connection.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (c == nullptr)
        return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t state = Atom(c, "_NET_WM_STATE");
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(c, 0, id, state, XCB_ATOM_ATOM, 0, 64);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(c, cookie, nullptr), &std::free);
    std::vector<xcb_atom_t> atoms;
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
        atoms.assign(values, values + xcb_get_property_value_length(reply.get()) / 4);
    }
    bool changed = false;
    for (const char* name : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
        const xcb_atom_t atom = Atom(c, name);
        if (atom != XCB_ATOM_NONE && std::find(atoms.begin(), atoms.end(), atom) == atoms.end()) {
            atoms.push_back(atom);
            changed = true;
        }
    }
    if (changed)
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
                            static_cast<std::uint32_t>(atoms.size()), atoms.data());
}

// The window that keeps its entry: the main window once shown, else the login window.
QWindow* EntryWindow() {
    QWidget* found = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && TaskbarEntries::KeepsEntry(w->objectName(), false) &&
            (found == nullptr || w->objectName() == QLatin1String("fmContainer")))
            found = w;
    return found ? found->windowHandle() : nullptr;
}

}  // namespace

bool TaskbarEntries::KeepsEntry(const QString& objectName, bool trayAvailable) {
    return !trayAvailable &&
           (objectName == QLatin1String("fmContainer") || objectName == QLatin1String("mForm"));
}

bool TaskbarEntries::eventFilter(QObject* watched, QEvent* event) {
    // Show comes before the window is mapped.
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        const Qt::WindowType type = widget->windowType();
        const bool tray = QSystemTrayIcon::isSystemTrayAvailable();
        if (widget->isWindow() && type != Qt::Popup && type != Qt::ToolTip &&
            !KeepsEntry(widget->objectName(), tray)) {
            SkipTaskbarAndPager(widget);
            // Some managers (mutter) list every dialog without an owner whatever it asks.
            QWindow* handle = widget->windowHandle();
            if (!tray && type == Qt::Dialog && handle && !handle->transientParent())
                handle->setTransientParent(EntryWindow());
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace shell
