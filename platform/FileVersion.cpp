/*
 * Reads a four-number version from an ELF note. ReadFileVersion checks the identification bytes
 * and picks the 32- or 64-bit layout. ReadSections then walks the section table and loads each
 * note section of bounded size. FindNote scans that buffer for the note whose owner, type and
 * descriptor size match, and any failure yields a default TFileVersion.
 */
#include "platform/FileVersion.h"

#include <elf.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

namespace platform {

std::string TFileVersion::text() const {
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(release) +
           "." + std::to_string(build);
}

namespace {

constexpr std::uint64_t kMaxNoteSection = 64 * 1024;

// Clears the stream state first, since a short read sets eof and fail and would make every later
// seek fail; returns false on any short read.
bool ReadAt(std::ifstream& in, std::uint64_t offset, void* out, std::size_t size) {
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(static_cast<char*>(out), static_cast<std::streamsize>(size));
    return in.good();
}

// Rounds up to a multiple of 4, as note names and descriptors are padded: 5 gives 8, 8 stays 8.
std::uint64_t Align4(std::uint64_t n) {
    return (n + 3) & ~std::uint64_t{3};
}

// Looks for our note in one SHT_NOTE section's bytes.
bool FindNote(const std::vector<char>& notes, TFileVersion& out) {
    std::uint64_t pos = 0;
    // Each note is a 12-byte header (name size, descriptor size, type) followed by the padded name
    // and the padded descriptor; next points at the following note.
    while (pos + 12 <= notes.size()) {
        std::uint32_t header[3];
        std::memcpy(header, notes.data() + pos, sizeof header);
        const std::uint64_t nameAt = pos + 12;
        const std::uint64_t descAt = nameAt + Align4(header[0]);
        const std::uint64_t next = descAt + Align4(header[1]);
        if (descAt > notes.size() || next > notes.size())
            return false;
        // The stored name size counts the terminating zero, so it must equal sizeof the owner
        // array; the descriptor must be exactly four 32-bit numbers.
        if (header[0] == sizeof kVersionNoteOwner && header[1] == 16 &&
            header[2] == kVersionNoteType &&
            std::memcmp(notes.data() + nameAt, kVersionNoteOwner, sizeof kVersionNoteOwner) == 0) {
            std::uint32_t v[4];
            std::memcpy(v, notes.data() + descAt, sizeof v);
            // Only the low 16 bits of each number are kept, so 0x00010002 reads as 2.
            out = {static_cast<int>(v[0] & 0xFFFF), static_cast<int>(v[1] & 0xFFFF),
                   static_cast<int>(v[2] & 0xFFFF), static_cast<int>(v[3] & 0xFFFF)};
            return true;
        }
        pos = next;
    }
    return false;
}

template <class Ehdr, class Shdr>
TFileVersion ReadSections(std::ifstream& in) {
    Ehdr eh{};
    // Rejects a header whose section entry size does not match the chosen layout, and tables with
    // no sections or more than 4096 entries.
    if (!ReadAt(in, 0, &eh, sizeof eh) || eh.e_shentsize != sizeof(Shdr) || eh.e_shnum == 0 ||
        eh.e_shnum > 4096)
        return {};
    for (unsigned i = 0; i < eh.e_shnum; ++i) {
        Shdr sh{};
        if (!ReadAt(in, eh.e_shoff + std::uint64_t{i} * sizeof(Shdr), &sh, sizeof sh))
            return {};
        // Skips non-note sections and note sections that are empty or larger than 64 KiB; a
        // section that cannot be read is skipped too, but an unreadable section header ends the
        // search.
        if (sh.sh_type != SHT_NOTE || sh.sh_size == 0 || sh.sh_size > kMaxNoteSection)
            continue;
        std::vector<char> notes(sh.sh_size);
        if (!ReadAt(in, sh.sh_offset, notes.data(), notes.size()))
            continue;
        TFileVersion v;
        if (FindNote(notes, v))
            return v;
    }
    return {};
}

}  // namespace

TFileVersion ReadFileVersion(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    unsigned char ident[EI_NIDENT] = {};
    if (!ReadAt(in, 0, ident, sizeof ident) || std::memcmp(ident, ELFMAG, SELFMAG) != 0 ||
        ident[EI_DATA] != ELFDATA2LSB)
        return {};
    if (ident[EI_CLASS] == ELFCLASS64)
        return ReadSections<Elf64_Ehdr, Elf64_Shdr>(in);
    if (ident[EI_CLASS] == ELFCLASS32)
        return ReadSections<Elf32_Ehdr, Elf32_Shdr>(in);
    return {};
}

TFileVersion ProgramVersion() {
    return ReadFileVersion("/proc/self/exe");
}

}  // namespace platform
