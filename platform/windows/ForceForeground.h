// Brings a top-level window in front: restored when minimised, shown, raised
// and activated. Window managers may refuse to hand over the focus; the
// result says whether the window is the active one now.
#pragma once

class QWidget;

namespace platform {

bool ForceForeground(QWidget* window);

}  // namespace platform
