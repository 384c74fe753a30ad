// One control line of the virtual box: checked, split, and an event's argument split again.
#include "device/caubox/ControlLine.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line = fuzzsupport::AsText(data, size);
    if (!caubox::CheckControlLine(line).empty())
        return 0;
    const caubox::ControlCommand command = caubox::SplitControlLine(line);
    caubox::SplitControlLine(command.argument);
    return 0;
}
