// The client's data folder on a small file system that fills up during the
// day: calls go on, the records of a call made on the full disk still reach the
// service, and once there is room again everything arrives as usual.
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "DesktopClientFixture.h"
#include "tests/support/TextCount.h"

using namespace std::chrono_literals;

namespace e2e {
namespace {

// A tmpfs of `megabytes` mounted over `folder` for the test's life.
class SmallFileSystem {
  public:
    SmallFileSystem(std::string folder, int megabytes) : folder_(std::move(folder)) {
        const ProgramResult r =
            RunToEnd({"/bin/mount", "-t", "tmpfs", "-o", "size=" + std::to_string(megabytes) + "m",
                      "tmpfs", folder_},
                     {});
        mounted_ = r.status == 0;
        error_ = r.output;
    }
    ~SmallFileSystem() {
        if (mounted_)
            RunToEnd({"/bin/umount", "-l", folder_}, {});
    }
    bool mounted() const { return mounted_; }
    const std::string& error() const { return error_; }

    // Writes a file until the file system refuses more.
    void Fill() {
        std::ofstream out(folder_ + "/filler", std::ios::binary);
        const std::vector<char> block(64 * 1024, 'x');
        while (out.write(block.data(), static_cast<std::streamsize>(block.size())))
            out.flush();
    }
    void Free() { std::filesystem::remove(folder_ + "/filler"); }

  private:
    std::string folder_;
    bool mounted_ = false;
    std::string error_;
};

using FullDiskTest = DesktopClientTest;

TEST_F(FullDiskTest, CallsOnAFullDataFolderLoseNoRecord) {
    SmallFileSystem disk(tmp_.file("documents"), 8);
    if (!disk.mounted())
        GTEST_SKIP() << "no tmpfs mounted (it needs root): " << disk.error();
    std::filesystem::create_directories(data_);
    StartClient();

    disk.Fill();
    ASSERT_LT(std::filesystem::space(data_).available, 64u * 1024);
    AnsweredCall("13800138000");
    ASSERT_TRUE(WaitForCallLogs(1)) << Diagnostics();
    EXPECT_EQ(service_->CallLogs()[0]["TeleNumber"], "13800138000");
    // The call journal that cannot be written says so once, whatever the calls.
    AnsweredCall("13700137000");
    ASSERT_TRUE(WaitForCallLogs(2)) << Diagnostics();
    EXPECT_EQ(testsupport::CountOf(client_->Output(), "通话记录无法写入磁盘"), 1u) << Diagnostics();
    std::this_thread::sleep_for(2s);
    ASSERT_TRUE(client_->Running()) << Diagnostics();
    Screenshot("full");

    disk.Free();
    AnsweredCall("13912345678");
    ASSERT_TRUE(WaitForCallLogs(3)) << Diagnostics();
    EXPECT_TRUE(WaitFor(
        [&] {
            for (const auto& recording : service_->Recordings())
                if (demo::DumpJson(recording).find("13912345678") != std::string::npos)
                    return true;
            return false;
        },
        30s))
        << demo::DumpJson(service_->Recordings()) << Diagnostics();
    ASSERT_TRUE(client_->Running()) << Diagnostics();
}

}  // namespace
}  // namespace e2e
