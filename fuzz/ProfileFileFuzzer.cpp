// The configuration file: keys read, and one written back. A written value reads
// back as written, and the write leaves every other key as it was.
// Input: the value to write, NUL, the file.
#include "fuzz/FuzzInput.h"
#include "platform/ProfileFile.h"

namespace {

// What the file keeps as it is: one line, without blanks or control characters at either end.
bool StorableValue(std::string_view value) {
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    return value.find_first_of("\r\n") == std::string_view::npos &&
           (value.empty() || (!blank(value.front()) && !blank(value.back())));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto [value, content] = fuzzsupport::SplitAtNul(fuzzsupport::AsText(data, size));
    const std::string& path = fuzzsupport::WriteInputFile(content);
    const std::string absent = "\x01";
    const std::string company = platform::ReadProfileString(path, "BizAgent", "Company", absent);
    const std::string skin = platform::ReadProfileString(path, "Skin", "SkinName", absent);
    platform::ReadProfileInt(path, "BizAgent", "LocalTelLength", 7);
    if (!platform::WriteProfileString(path, "BizAgent", "User", std::string(value)))
        return 0;
    fuzzsupport::Check(!StorableValue(value) ||
                           platform::ReadProfileString(path, "BizAgent", "User", absent) == value,
                       "a written value reads back as written");
    fuzzsupport::Check(
        platform::ReadProfileString(path, "BizAgent", "Company", absent) == company &&
            platform::ReadProfileString(path, "Skin", "SkinName", absent) == skin,
        "a write leaves the other keys as they were");
    return 0;
}
