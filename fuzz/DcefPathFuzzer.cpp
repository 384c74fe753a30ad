// A "dcef" address: its local path, and the whole answer confined to an empty folder.
#include "client/webhost/FileSchemeListing.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view address = fuzzsupport::AsText(data, size);
    if (const auto path = webhost::FileSchemePath(address))
        webhost::EscapeForScriptLine(*path);
    webhost::AnswerFileScheme(address, fuzzsupport::ScratchFolder(), "<html>",
                              [](const std::string&) { return std::string(); });
    return 0;
}
