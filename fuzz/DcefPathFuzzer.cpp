// A "dcef" address: its local path, and the whole answer inside a data folder
// that holds a file, a folder and a link out of it. A file outside the folder
// must never be served. Input: the address after "dcef://" (host and path).
#include <unistd.h>

#include <filesystem>

#include "client/webhost/FileSchemeListing.h"
#include "fuzz/FuzzInput.h"

namespace {

// The data folder, made once: "a.txt", "sub/b.pdf" and "out", a link to "/etc".
const std::string& DataFolder() {
    static const std::string folder = [] {
        const std::string root = std::filesystem::canonical(fuzzsupport::ScratchFolder()).string();
        std::filesystem::create_directories(root + "/sub");
        testsupport::WriteFile(root + "/a.txt", "a");
        testsupport::WriteFile(root + "/sub/b.pdf", "b");
        std::filesystem::create_directory_symlink("/etc", root + "/out");
        return root;
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view rest = fuzzsupport::AsText(data, size);
    if (const auto path = webhost::FileSchemePath("dcef://" + std::string(rest)))
        webhost::EscapeForScriptLine(*path);
    const std::string& root = DataFolder();
    const webhost::TFileSchemeReply reply =
        webhost::AnswerFileScheme("dcef:/" + root + "/" + std::string(rest), root, "<html>",
                                  [](const std::string&) { return std::string(); });
    fuzzsupport::Check(
        reply.kind != webhost::TFileSchemeReply::File || reply.filePath.starts_with(root + "/"),
        "a file is served only from inside the data folder");
    return 0;
}
