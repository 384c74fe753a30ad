// The "dcef" address scheme as plain logic: address to local path (confined to one folder),
// folder listings, size and date texts, and the not-found page.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace webhost {

inline constexpr const char* kFileSchemeName = "dcef";

// The local path of dcef://HOST/a/b: "/HOST/a/b", percent-decoded ("+" is a space, "%%" a
// "%"), cut at its first "?". Empty when the address has no "//" or no "/" after the host, or
// when a "%" has fewer than two characters after it. Nothing (a failed request) when a "%" is
// followed by something other than two hexadecimal digits.
std::optional<std::string> FileSchemePath(std::string_view address);

// The path with "." and ".." resolved and every symbolic link followed, if `path` lies inside
// `root` (itself resolved the same way); nothing otherwise.
std::optional<std::string> ConfinedPath(const std::string& path, const std::string& root);

// A text for a script line: double quote and backslash get a backslash, UTF-16 code units of
// 256 or more become "\uXXXX", and "<" and control characters are written as "\u00XX" so that
// no name ends the script element or the string.
std::string EscapeForScriptLine(std::string_view utf8);

// "1023 B", "1.0 kB", "1.5 MB" ... "big".
std::string SizeText(std::uint64_t bytes);

struct TFileInfo {
    std::string name;  // UTF-8
    std::uint64_t size = 0;
    std::int64_t lastWriteMsecs = 0;  // local time, milliseconds since 1970
    bool isDir = false;
};

// Folders before files, each group by name without regard to case.
void SortListing(std::vector<TFileInfo>& entries);

// Every entry of the folder (hidden ones included), with ".." first unless it is "/".
std::vector<TFileInfo> ReadFolder(const std::string& folder);

// The listing page: the template, then the start line and one addRow line per entry.
std::string ListingPage(const std::string& templ, const std::string& folderWithSlash,
                        const std::vector<TFileInfo>& entries);

// The not-found page for a path (HTML-escaped).
std::string NotFoundPage(const std::string& path);

// The content type: what `lookup` says, else "application/pdf" for ".pdf" in any case, else
// "application/octet-stream".
std::string FileContentType(const std::string& path,
                            const std::function<std::string(const std::string&)>& lookup);

// One answered request.
struct TFileSchemeReply {
    enum Kind { File, Page, Failed } kind = Page;
    int status = 200;
    std::string statusText = "OK";
    std::string contentType = "text/html";
    std::string filePath;  // for File
    std::string body;      // for Page
    std::string logLine;   // why a request was refused or failed; empty when served
};

// The whole request: file, listing or not-found page, only inside `root`.
TFileSchemeReply AnswerFileScheme(std::string_view address, const std::string& root,
                                  const std::string& listingTemplate,
                                  const std::function<std::string(const std::string&)>& lookup);

}  // namespace webhost
