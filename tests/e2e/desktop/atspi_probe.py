#!/usr/bin/env python3
"""Reads a program's windows as a screen reader does, through the AT-SPI bus.

  atspi_probe.py tree APP
      Prints one line per showing window of APP (operable: a control's role, or
      any object that takes the focus):
        window <role> "<name>" operable=<n> named=<k>
      one line per operable control:
        control <role> "<name>" enabled|disabled
      one line per operable control without a name:
        unnamed <window> <role> <path>
      then "described" lines for painted displays (name and value).
  atspi_probe.py alerts APP SECONDS
      Prints "listening", then every alert APP raises within SECONDS:
        alert <role> "<name>" "<description>"
"""
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

R = Atspi.Role
OPERABLE = {
    R.PUSH_BUTTON, R.TOGGLE_BUTTON, R.CHECK_BOX, R.RADIO_BUTTON, R.TEXT, R.ENTRY,
    R.PASSWORD_TEXT, R.COMBO_BOX, R.LIST, R.LIST_BOX, R.LIST_ITEM, R.PAGE_TAB,
    R.PAGE_TAB_LIST, R.MENU_ITEM, R.CHECK_MENU_ITEM, R.RADIO_MENU_ITEM, R.MENU, R.SPIN_BUTTON,
    R.SLIDER, R.LINK,
}
# The web application's own tree is the page's, not the window's.
NOT_WALKED = {R.DOCUMENT_WEB, R.DOCUMENT_FRAME}
WINDOWS = {R.FRAME, R.WINDOW, R.DIALOG, R.ALERT}


def role_name(node):
    return node.get_role_name().replace(" ", "-")


def find_app(name):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_name() == name:
            return app
    return None


def showing(node):
    return node.get_state_set().contains(Atspi.StateType.SHOWING)


def focusable(node):
    return node.get_state_set().contains(Atspi.StateType.FOCUSABLE)


def walk(node, path, found):
    try:
        role = node.get_role()
    except GLib.Error:
        return
    if role in NOT_WALKED or not showing(node):
        return
    found.append((node, role, path))
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            walk(child, path + "/" + str(i), found)


def tree(app_name):
    app = find_app(app_name)
    if app is None:
        print("no-application " + app_name)
        return 1
    for i in range(app.get_child_count()):
        window = app.get_child_at_index(i)
        if window is None or not showing(window):
            continue
        found = []
        walk(window, str(i), found)
        operable = [(n, r, p) for n, r, p in found if r in OPERABLE or focusable(n)]
        named = [n for n, _, _ in operable if n.get_name().strip()]
        title = window.get_name()
        print('window %s "%s" operable=%d named=%d'
              % (role_name(window), title, len(operable), len(named)))
        for node, _, path in operable:
            enabled = node.get_state_set().contains(Atspi.StateType.ENABLED)
            print('control %s "%s" %s'
                  % (role_name(node), node.get_name(), "enabled" if enabled else "disabled"))
            if not node.get_name().strip():
                print("unnamed %s %s %s" % (title.replace(" ", "_"), role_name(node), path))
        for node, _, _ in found:
            if node.get_description().strip() and node.get_role() not in OPERABLE:
                print('described %s "%s" "%s"'
                      % (role_name(node), node.get_name(), node.get_description()))
    return 0


def alerts(app_name, seconds):
    def on_event(event):
        source = event.source
        try:
            if source.get_role() != R.ALERT:
                return
            if source.get_application().get_name() != app_name:
                return
            print('alert %s "%s" "%s"'
                  % (event.type, source.get_name(), source.get_description()), flush=True)
        except GLib.Error:
            pass

    listener = Atspi.EventListener.new(on_event)
    for kind in ("object:property-change:accessible-name",
                 "object:property-change:accessible-description",
                 "object:state-changed:showing"):
        listener.register(kind)
    print("listening", flush=True)
    GLib.timeout_add(int(seconds * 1000), lambda: Atspi.event_quit() or False)
    Atspi.event_main()
    return 0


def main(argv):
    Atspi.init()
    if len(argv) == 3 and argv[1] == "tree":
        return tree(argv[2])
    if len(argv) == 4 and argv[1] == "alerts":
        return alerts(argv[2], float(argv[3]))
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
