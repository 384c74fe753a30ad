/*
 * Looks up a fixed light row for each agent state and decides, from the time elapsed, whether a
 * blinking row is lit.
 */
#include "client/webhost/StateLight.h"

namespace webhost {
namespace {

const TLightRow kRows[kLightStates] = {
    {0, "设备未初始化", {128, 128, 128}, {0, 0, 0}, false, false},
    {1, "震铃", {255, 0, 0}, {207, 196, 48}, true, false},
    {2, "拨号", {0, 128, 0}, {0, 0, 0}, false, false},
    {3, "通话", {0, 255, 0}, {0, 0, 0}, false, false},
    {4, "挂机", {255, 255, 225}, {0, 0, 0}, false, true},
    {5, "未接来电", {255, 255, 225}, {0, 0, 0}, false, true},
};

}  // namespace

const TLightRow* LightRow(int state) {
    if (state < 0 || state >= kLightStates)
        return nullptr;
    return &kRows[state];
}

bool LightLitAt(const TLightRow& row, std::int64_t elapsedMs) {
    if (!row.blinks)
        return true;
    // A negative elapsed time counts as 0, so the light starts lit. Example: 1200 ms gives period
    // 2, lit; 700 ms gives period 1, off.
    if (elapsedMs < 0)
        elapsedMs = 0;
    return (elapsedMs / kLightBlinkMs) % 2 == 0;
}

}  // namespace webhost
