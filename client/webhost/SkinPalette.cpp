/*
 * Holds a fixed palette for each skin, chosen by the skin's position in SkinNames. It also lists
 * the text and background pairs that the style sheet draws, and measures their contrast from WCAG
 * 2 relative luminance so that each pair can be checked.
 */
#include "client/webhost/SkinPalette.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "client/webhost/AppMenus.h"

namespace webhost {
namespace {

// Relative luminance of "#rrggbb".
double Luminance(const std::string& colour) {
    // Parsing starts after the leading #; an empty string parses as 0, which is black.
    const unsigned long rgb = std::strtoul(colour.c_str() + (colour.empty() ? 0 : 1), nullptr, 16);
    const auto linear = [](unsigned long channel) {
        // Each channel is taken from its byte, scaled to 0..1 and linearised with the sRGB curve
        // before weighting.
        const double c = static_cast<double>(channel & 0xff) / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(rgb >> 16) + 0.7152 * linear(rgb >> 8) + 0.0722 * linear(rgb);
}

}  // namespace

const SkinPalette& SkinPaletteOf(const std::string& name) {
    // Static locals are built on the first call and outlive it, so the returned reference stays
    // valid.
    static const SkinPalette android{"#eef3ea", "#a4c639", "#1d2b0f", "#2f5200", "#ffffff",
                                     "#dfe8d6", "#cfdcc2", "#ffffff", "#1d2b0f"};
    static const SkinPalette office{"#eaf0f8", "#a9c2e3", "#0a1e3c", "#0b3d91", "#ffffff",
                                    "#d6e2f2", "#c4d4ea", "#ffffff", "#0a1e3c"};
    static const SkinPalette graphite{"#3a3d41", "#25272a", "#e6e6e6", "#9cc3ff", "#1a1a1a",
                                      "#2c2e31", "#4a4d52", "#5a5e64", "#e6e6e6"};
    static const SkinPalette jade{"#e8f4f0", "#8fcbb8", "#062a20", "#0a4a38", "#ffffff",
                                  "#d2ebe3", "#bfe0d5", "#ffffff", "#062a20"};
    static const SkinPalette classic{"#e4e4e4", "#c0c0c0", "#000000", "#000080", "#ffffff",
                                     "#d4d4d4", "#c8c8c8", "#f4f4f4", "#000000"};
    static const SkinPalette* const bySkin[] = {&android, &office, &graphite, &jade, &classic};
    const auto& names = SkinNames();
    const auto at = std::find(names.begin(), names.end(), name);
    // An unknown name falls back to index 0, the first palette; the clamp maps any name past the
    // five palettes to the last one.
    const auto index = at == names.end() ? 0 : static_cast<std::size_t>(at - names.begin());
    return *bySkin[std::min<std::size_t>(index, std::size(bySkin) - 1)];
}

std::vector<TextOnBackground> TextsOnBackgrounds(const SkinPalette& p) {
    // Each gradient is listed at both ends, because text sits on every colour between header and
    // window.
    return {
        {"header labels, top of the gradient", p.headerText, p.header},
        {"header labels, bottom of the gradient", p.headerText, p.window},
        {"title items", p.headerText, p.window},
        {"title item under the mouse", p.hoverText, p.accent},
        {"company and application menus, top of the gradient", p.accent, p.header},
        {"company and application menus, bottom of the gradient", p.accent, p.window},
        {"window", p.text, p.window},
        {"status bar", p.text, p.status},
        {"tab", p.text, p.tab},
        {"selected tab", p.text, p.tabSelected},
    };
}

double ContrastRatio(const std::string& colourA, const std::string& colourB) {
    const double a = Luminance(colourA);
    const double b = Luminance(colourB);
    // The lighter luminance always goes on top, so argument order doesn't matter; equal colours
    // give 1, and black on white gives 21.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

}  // namespace webhost
