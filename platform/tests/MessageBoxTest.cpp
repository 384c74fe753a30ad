/*
 * Checks that a RecordingMessageBox set with SetMessageBoxPort receives every ShowMessageBox text
 * until the previous port is restored. It also checks that ShowMessageBoxThen's continuation waits
 * for the box to close, or runs at once when there is no port.
 */
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

TEST(MessageBoxPort, RecordingPortSeesEveryText) {
    auto box = std::make_shared<platform::RecordingMessageBox>();
    auto previous = platform::SetMessageBoxPort(box);
    platform::ShowMessageBox("设备驱动:OPEN失败");
    // Only the text is recorded; the caption does not appear in texts().
    platform::ShowMessageBox("second", "caption");
    EXPECT_EQ(box->texts(), (std::vector<std::string>{"设备驱动:OPEN失败", "second"}));
    platform::SetMessageBoxPort(previous);
    // This goes to the restored port, so the recording stays at two texts.
    platform::ShowMessageBox("to stderr");
    EXPECT_EQ(box->texts().size(), 2u);
}

TEST(MessageBoxPort, ThenRunsWhenTheBoxIsClosed) {
    auto box = std::make_shared<platform::RecordingMessageBox>();
    auto previous = platform::SetMessageBoxPort(box);
    int closed = 0;
    platform::ShowMessageBoxThen("用户名或密码错误(1004).", [&] { ++closed; });
    EXPECT_EQ(closed, 0) << "the box is still open";
    EXPECT_EQ(box->openCount(), 1u);
    box->closeAll();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(box->openCount(), 0u);
    platform::SetMessageBoxPort(nullptr);
    platform::ShowMessageBoxThen("no boxes here", [&] { ++closed; });
    EXPECT_EQ(closed, 2) << "without boxes the caller goes on at once";
    platform::SetMessageBoxPort(previous);
}
