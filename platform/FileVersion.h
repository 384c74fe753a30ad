// The version of one of our own files, read from the version note that the
// build embeds in the project's ELF files.
#pragma once

#include <compare>
#include <string>

namespace platform {

struct TFileVersion {
    int major = 0;
    int minor = 0;
    int release = 0;
    int build = 0;
    auto operator<=>(const TFileVersion&) const = default;
    // "major.minor.release.build"
    std::string text() const;
};

// The owner name and type of the version note ("Quorvel", 1), whose
// descriptor is four 32-bit numbers: major, minor, release, build.
inline constexpr char kVersionNoteOwner[] = "Quorvel";
inline constexpr unsigned kVersionNoteType = 1;

// The version note of an ELF file. A missing or unreadable file, a file that
// is no ELF file and a file without the note all read as 0.0.0.0.
TFileVersion ReadFileVersion(const std::string& path);

// The running program's own version note.
TFileVersion ProgramVersion();

}  // namespace platform
