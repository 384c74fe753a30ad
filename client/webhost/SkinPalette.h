// The colours of each skin, and the pairs of text and background colour the
// skin's style sheet puts together, so that their contrast can be checked.
#pragma once

#include <string>
#include <vector>

namespace webhost {

// "#rrggbb" colours.
struct SkinPalette {
    std::string window;       // the main window's background, also under the title items
    std::string header;       // the header's gradient runs from this down to `window`
    std::string headerText;   // the header's labels and the title items
    std::string accent;       // the company name and the application menus; hover background
    std::string hoverText;    // a title item under the mouse, on `accent`
    std::string status;       // the status bar
    std::string tab;          // the tabs of the pop-up pages
    std::string tabSelected;  // the selected tab
    std::string text;         // every other text: the window, the status bar, the tabs
};

// The palette of a skin; the default skin's for an unknown name.
const SkinPalette& SkinPaletteOf(const std::string& name);

struct TextOnBackground {
    std::string where, text, background;
};
// Every text colour of the skin with each background it is drawn on.
std::vector<TextOnBackground> TextsOnBackgrounds(const SkinPalette& palette);

// The contrast ratio of two colours as WCAG 2 defines it: 1 to 21.
double ContrastRatio(const std::string& colourA, const std::string& colourB);

}  // namespace webhost
