#include "client/webhost/windows/Skins.h"

#include <algorithm>

#include "client/webhost/AppMenus.h"

namespace webhost {
namespace {

struct Palette {
    const char* window;
    const char* header;
    const char* headerText;
    const char* accent;
    const char* status;
    const char* tab;
    const char* tabSelected;
};

QString Sheet(const Palette& p) {
    return QStringLiteral(
               "QMainWindow, QWidget#centralArea { background: %1; }"
               "QWidget#pnlHeader { background: qlineargradient(x1:0,y1:0,x2:0,y2:1, stop:0 %2, "
               "stop:1 %1); }"
               "QWidget#pnlHeader QLabel { color: %3; }"
               "QLabel#lbCompany, QLabel[appMenu=\"true\"], QLabel#lbBusiness { color: %4; "
               "font-weight: bold; padding: 2px 4px; }"
               "QLabel[appMenu=\"true\"]:hover, QLabel#lbBusiness:hover, QLabel#lbCompany:hover "
               "{ text-decoration: underline; }"
               "QWidget#pnlTitleItems QToolButton { color: %3; background: transparent; border: "
               "none; padding: 1px 2px; }"
               "QWidget#pnlTitleItems QToolButton:hover { background: %4; color: white; }"
               "QStatusBar { background: %5; }"
               "QStatusBar QLabel { padding: 0 4px; }"
               "QTabWidget::pane { border: 1px solid %6; }"
               "QTabBar::tab { background: %6; padding: 3px 10px; margin: 0 1px; }"
               "QTabBar::tab:selected { background: %7; }"
               "QPlainTextEdit#Memo1 { background: white; font-family: monospace; }")
        .arg(QLatin1String(p.window), QLatin1String(p.header), QLatin1String(p.headerText),
             QLatin1String(p.accent), QLatin1String(p.status), QLatin1String(p.tab),
             QLatin1String(p.tabSelected));
}

}  // namespace

bool IsKnownSkin(const std::string& name) {
    const auto& names = SkinNames();
    return std::find(names.begin(), names.end(), name) != names.end();
}

QString SkinStyleSheet(const std::string& name) {
    static const Palette android{"#eef3ea", "#a4c639", "#1d2b0f", "#3d6b00",
                                 "#dfe8d6", "#cfdcc2", "#ffffff"};
    static const Palette office{"#eaf0f8", "#4a78b4", "#ffffff", "#0b3d91",
                                "#d6e2f2", "#c4d4ea", "#ffffff"};
    static const Palette graphite{"#3a3d41", "#25272a", "#e6e6e6", "#7fb2ff",
                                  "#2c2e31", "#4a4d52", "#6a6e74"};
    static const Palette jade{"#e8f4f0", "#2e8b6f", "#ffffff", "#0e5a45",
                              "#d2ebe3", "#bfe0d5", "#ffffff"};
    static const Palette classic{"#e4e4e4", "#c0c0c0", "#000000", "#000080",
                                 "#d4d4d4", "#c8c8c8", "#f4f4f4"};
    const auto& names = SkinNames();
    if (name == names[1])
        return Sheet(office);
    if (name == names[2])
        return Sheet(graphite);
    if (name == names[3])
        return Sheet(jade);
    if (name == names[4])
        return Sheet(classic);
    return Sheet(android);
}

}  // namespace webhost
