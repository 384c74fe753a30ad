// The configuration file: keys read and one written back.
// Input: a key, NUL, the file.
#include "fuzz/FuzzInput.h"
#include "platform/ProfileFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto [key, content] = fuzzsupport::SplitAtNul(fuzzsupport::AsText(data, size));
    const std::string& path = fuzzsupport::WriteInputFile(content);
    const std::string name(key);
    platform::ReadProfileString(path, "BizAgent", name, "default");
    platform::ReadProfileInt(path, "BizAgent", "LocalTelLength", 7);
    platform::WriteProfileString(path, "BizAgent", "AutoLogin", "1");
    platform::ReadProfileString(path, "BizAgent", "AutoLogin", "");
    return 0;
}
