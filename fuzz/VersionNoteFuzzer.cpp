// The version note reader on any file.
#include "fuzz/FuzzInput.h"
#include "platform/FileVersion.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::ReadFileVersion(fuzzsupport::WriteInputFile(fuzzsupport::AsText(data, size)));
    return 0;
}
