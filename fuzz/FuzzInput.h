// What every fuzz target shares: the input as text, and as a file for the
// parsers that read one, and the check of a property that must hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tests/support/TempDir.h"

namespace fuzzsupport {

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The input split at its first NUL: a short parameter (a key, a content type)
// and the text it goes with. Without a NUL the parameter is empty.
struct TSplitInput {
    std::string_view head;
    std::string_view body;
};
inline TSplitInput SplitAtNul(std::string_view input) {
    const std::size_t at = input.find('\0');
    if (at == std::string_view::npos)
        return {{}, input};
    return {input.substr(0, at), input.substr(at + 1)};
}

// One file in a temporary folder that lasts the whole run, rewritten with each input.
inline const std::string& WriteInputFile(std::string_view content) {
    static testsupport::TempDir dir;
    static const std::string path = dir.file("input");
    testsupport::WriteFile(path, std::string(content));
    return path;
}

// The temporary folder's path, for parsers that resolve paths below a root.
inline const std::string& ScratchFolder() {
    static testsupport::TempDir dir;
    return dir.path();
}

// A property that does not hold ends the run as a finding, named in its report.
inline void Check(bool holds, const char* property) {
    if (holds)
        return;
    std::fprintf(stderr, "fuzz check failed: %s\n", property);
    std::abort();
}

}  // namespace fuzzsupport
