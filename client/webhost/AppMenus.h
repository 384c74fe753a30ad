// The application menus of the header and the skin menu, as plain data, and the hover check
// that follows the mouse between the menu labels.
#pragma once

#include <string>
#include <vector>

#include "client/core/SettingsTable.h"
#include "client/core/SignInContext.h"
#include "client/webhost/WindowPlacement.h"

namespace webhost {

// Bounds that keep a broken sign-in answer from filling the header.
inline constexpr std::size_t kMaxAppMenus = 12;
inline constexpr std::size_t kMaxAppSubMenus = 60;

// The menus to build: entries without a name or an address are left out, and the lists are
// cut at the bounds. Each problem is described in `problems`.
std::vector<core::TAPPMenu> SanitizeAppMenus(const std::vector<core::TAPPMenu>& menus,
                                             std::vector<std::string>& problems);

struct TRect {
    int left = 0, top = 0, width = 0, height = 0;
};

enum class HoverStep { Keep, Close, MoveTo };

struct THoverDecision {
    HoverStep step = HoverStep::Keep;
    int label = -1;  // for MoveTo: the index of the label to open
};

// One hover check: the open menu was popped up at `origin` (screen), is `menuHeight` high and
// `menuWidth` wide; the cursor is at `cursor` (screen) and `clientCursor` (window client).
THoverDecision HoverCheck(TPoint origin, int menuHeight, int menuWidth, TPoint cursor,
                          TPoint clientCursor, const std::vector<TRect>& labels, int hovered);

// A menu's estimated height: `maxHeight` when not 0, else visible items times the check mark
// height times 1.4, rounded.
int MenuHeight(int maxHeight, int checkMarkHeight, int visibleItems);

// The skins, in menu order; the first is the default (kDefaultSkinName).
const std::vector<std::string>& SkinNames();
// The caption of a skin's menu item: its name up to the first "(".
std::string SkinCaption(const std::string& name);
// The skin named by a menu item's hint, with every "&" removed.
std::string SkinFromHint(const std::string& hint);

}  // namespace webhost
