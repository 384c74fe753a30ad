/*
 * Cleans the menus from a sign-in answer, decides on each hover check whether the open header menu
 * stays, closes or moves to another label, estimates menu heights, and supplies the skin names and
 * captions. The functions read only their arguments; the skin list is a function-local static that
 * is built once.
 */
#include "client/webhost/AppMenus.h"

#include <cmath>

using core::kDefaultSkinName;
using core::TAPPMenu;
using core::TAppSubMenu;

namespace webhost {

std::vector<TAPPMenu> SanitizeAppMenus(const std::vector<TAPPMenu>& menus,
                                       std::vector<std::string>& problems) {
    std::vector<TAPPMenu> out;
    for (std::size_t i = 0; i < menus.size(); ++i) {
        const TAPPMenu& menu = menus[i];
        // The cap is checked before the empty-name test, so it counts kept menus. With 15 menus of
        // which the first two are unnamed, menus 3 to 14 are kept and the 15th adds the message.
        // Exactly 12 menus add none.
        if (out.size() == kMaxAppMenus) {
            problems.push_back("应用菜单过多，只显示前 " + std::to_string(kMaxAppMenus) +
                               " 个，共 " + std::to_string(menus.size()) + " 个");
            break;
        }
        if (menu.MenuName.empty()) {
            problems.push_back("应用菜单 " + std::to_string(i + 1) + " 没有名称，已忽略");
            continue;
        }
        TAPPMenu kept;
        kept.MenuName = menu.MenuName;
        for (std::size_t j = 0; j < menu.SubMenus.size(); ++j) {
            const TAppSubMenu& sub = menu.SubMenus[j];
            // Same rule for submenus: the cap counts kept entries, and at most one such message is
            // added per menu.
            if (kept.SubMenus.size() == kMaxAppSubMenus) {
                problems.push_back("菜单 " + menu.MenuName + " 的子菜单过多，只显示前 " +
                                   std::to_string(kMaxAppSubMenus) + " 个");
                break;
            }
            if (sub.SubMenuName.empty() || sub.SubMenuUrl.empty()) {
                problems.push_back("菜单 " + menu.MenuName + " 的子菜单 " + std::to_string(j + 1) +
                                   " 缺少名称或地址，已忽略");
                continue;
            }
            kept.SubMenus.push_back(sub);
        }
        // A named menu is kept even when every one of its submenus was dropped.
        out.push_back(std::move(kept));
    }
    return out;
}

THoverDecision HoverCheck(TPoint origin, int menuHeight, int menuWidth, TPoint cursor,
                          TPoint clientCursor, const std::vector<TRect>& labels, int hovered) {
    // The menu closes when the cursor leaves a band around it: 16 px above or below, 8 px to the
    // left, 64 px to the right. With origin y 100 and height 200, y 317 closes and y 316 does not.
    if (cursor.y > origin.y + menuHeight + 16 || cursor.y < origin.y - 16)
        return {HoverStep::Close, -1};
    if (cursor.x > origin.x + menuWidth + 64 || cursor.x < origin.x - 8)
        return {HoverStep::Close, -1};
    // Inside the band, the first label other than the open one that contains the client cursor
    // strictly, edges excluded, is the one to open.
    for (int i = 0; i < static_cast<int>(labels.size()); ++i) {
        if (i == hovered)
            continue;
        const TRect& r = labels[static_cast<std::size_t>(i)];
        if (r.left < clientCursor.x && clientCursor.x < r.left + r.width &&
            r.top < clientCursor.y && clientCursor.y < r.top + r.height)
            return {HoverStep::MoveTo, i};
    }
    return {};
}

int MenuHeight(int maxHeight, int checkMarkHeight, int visibleItems) {
    if (maxHeight != 0)
        return maxHeight;
    if (visibleItems <= 0)
        return 0;
    // The row height is rounded once and then multiplied: a 13-px check mark gives lround(18.2) =
    // 18, so 5 items give 90.
    const int row = static_cast<int>(std::lround(checkMarkHeight * 1.4));
    return row * visibleItems;
}

const std::vector<std::string>& SkinNames() {
    static const std::vector<std::string> names = {
        kDefaultSkinName,  "Office Blue (internal)", "Graphite (internal)",
        "Jade (internal)", "Classic Grey",
    };
    return names;
}

std::string SkinCaption(const std::string& name) {
    // Without "(" the whole name is kept; otherwise any space before "(" stays, so "Jade
    // (internal)" gives "Jade ".
    return name.substr(0, name.find('('));
}

std::string SkinFromHint(const std::string& hint) {
    std::string out;
    for (char c : hint)
        if (c != '&')
            out += c;
    return out;
}

}  // namespace webhost
