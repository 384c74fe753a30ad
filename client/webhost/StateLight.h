// The state light of the main window: one row per agent state, and what it shows over time.
#pragma once

#include <cstdint>
#include <string>

namespace webhost {

struct TRgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const TRgb&) const = default;
};

struct TLightRow {
    int state = 0;
    const char* name = "";  // the light's hint
    TRgb lit;
    TRgb off;
    bool blinks = false;
    bool litIsTooltipBase = false;  // lit colour: the system's tooltip background
};

inline constexpr int kLightStates = 6;
inline constexpr int kLightBlinkMs = 500;

// The row of a state 0..5; nullptr for any other state.
const TLightRow* LightRow(int state);

// Whether the light is lit `elapsedMs` after it was switched on: blinking rows alternate every
// 500 ms, starting lit; steady rows are always lit.
bool LightLitAt(const TLightRow& row, std::int64_t elapsedMs);

}  // namespace webhost
