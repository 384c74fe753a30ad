// The call windows' pictures, drawn here: the telephone on and off the hook,
// the fold, unfold and clear buttons, and the windows' icons.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace callwindows {

namespace callpictures {

QPixmap Telephone(bool offHook, int size = 48);
QIcon FoldUp();    // fold the keypad away
QIcon FoldDown();  // unfold it
QIcon ClearField();
QIcon WarnIcon();
QIcon PadIcon();
QIcon DemoIcon();

}  // namespace callpictures

}  // namespace callwindows
