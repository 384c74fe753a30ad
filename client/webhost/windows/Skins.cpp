/*
 * Builds each skin's style sheet by filling the nine colour slots of one template from the skin's
 * palette. The selectors target the object names and the appMenu property that the main window
 * gives its widgets, so a renamed widget loses its styling.
 */
#include "client/webhost/windows/Skins.h"

#include <algorithm>

#include "client/webhost/AppMenus.h"
#include "client/webhost/SkinPalette.h"
#include "platform/qt/QtText.h"

namespace webhost {
namespace {

QString Sheet(const SkinPalette& p) {
    // The arguments fill %1 to %9 in order: window, header, header text, accent, status bar, tab,
    // selected tab, hover text and text. The header fades from the header colour at the top to the
    // window colour at the bottom.
    return QStringLiteral(
               "QMainWindow, QWidget#centralArea { background: %1; color: %9; }"
               "QWidget#pnlHeader { background: qlineargradient(x1:0,y1:0,x2:0,y2:1, stop:0 %2, "
               "stop:1 %1); }"
               "QWidget#pnlHeader QLabel { color: %3; }"
               "QLabel#lbCompany, QLabel[appMenu=\"true\"], QLabel#lbBusiness { color: %4; "
               "font-weight: bold; padding: 2px 4px; }"
               "QLabel[appMenu=\"true\"]:hover, QLabel#lbBusiness:hover, QLabel#lbCompany:hover "
               "{ text-decoration: underline; }"
               "QWidget#pnlTitleItems QToolButton { color: %3; background: transparent; border: "
               "none; padding: 1px 2px; }"
               "QWidget#pnlTitleItems QToolButton:hover { background: %4; color: %8; }"
               "QStatusBar { background: %5; color: %9; }"
               "QStatusBar QLabel { padding: 0 4px; color: %9; }"
               "QStatusBar QLabel#imgNetState { padding: 0; }"  // a 16 px icon, no room to pad
               "QTabWidget::pane { border: 1px solid %6; }"
               "QTabBar::tab { background: %6; color: %9; padding: 3px 10px; margin: 0 1px; }"
               "QTabBar::tab:selected { background: %7; }"
               "QPlainTextEdit#Memo1 { background: white; color: black; font-family: monospace; }")
        .arg(platform::ToQString(p.window), platform::ToQString(p.header),
             platform::ToQString(p.headerText), platform::ToQString(p.accent),
             platform::ToQString(p.status), platform::ToQString(p.tab),
             platform::ToQString(p.tabSelected), platform::ToQString(p.hoverText),
             platform::ToQString(p.text));
}

}  // namespace

bool IsKnownSkin(const std::string& name) {
    // A linear search over SkinNames(); the match is exact and case-sensitive.
    const auto& names = SkinNames();
    return std::find(names.begin(), names.end(), name) != names.end();
}

QString SkinStyleSheet(const std::string& name) {
    // Whatever palette SkinPaletteOf gives for the name is turned into a sheet.
    return Sheet(SkinPaletteOf(name));
}

}  // namespace webhost
