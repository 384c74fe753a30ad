/*
 * Answers file-scheme addresses from a root folder. AnswerFileScheme decodes the address into a
 * path, resolves it with realpath and confines it to the root, then replies with a file to send, a
 * folder listing, a 404 page or a failure. ReadFolder gathers the entries with their stat data,
 * directories first, and ListingPage appends one script call per entry to a template, escaping
 * names through EscapeForScriptLine. No state is kept; every reply is built from the file system
 * at call time.
 */
#include "client/webhost/FileSchemeListing.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "platform/Text.h"

namespace webhost {
namespace {

// realpath of the path, or nothing when it does not exist.
std::optional<std::string> RealPath(const std::string& path) {
    // realpath resolves symlinks and "..", which is what lets ConfinedPath compare the results by
    // prefix.
    char buf[PATH_MAX];
    if (::realpath(path.c_str(), buf) == nullptr)
        return std::nullopt;
    return std::string(buf);
}

std::string DateText(std::int64_t msecs) {
    const platform::DateTime t = platform::DateTime::fromMsecs(msecs);
    return platform::FormatDateTime("yyyy-MM-dd HH:mm:ss", t);
}

std::string HtmlEscape(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '&':
                out += "&amp;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace

std::optional<std::string> FileSchemePath(std::string_view address) {
    const std::size_t colon = address.find(':');
    // A missing "//" or a host with no "/" after it gives an empty path, which the caller answers
    // with 404; only a bad hex digit gives nothing.
    if (colon == std::string_view::npos || address.substr(colon + 1, 2) != "//")
        return std::string();
    const std::string_view rest = address.substr(colon + 3);
    const std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos)
        return std::string();
    // The host stands where the drive stood: dcef://HOST/a/b names /HOST/a/b.
    const std::string_view raw = rest;
    std::string decoded = "/";
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '+') {
            decoded += ' ';
        } else if (c == '%') {
            if (i + 1 < raw.size() && raw[i + 1] == '%') {
                decoded += '%';
                ++i;
                continue;
            }
            // A "%" with fewer than two characters after it gives the empty path, not nothing.
            if (i + 2 >= raw.size())
                return std::string();
            const int hi = platform::HexDigitValue(raw[i + 1]);
            const int lo = platform::HexDigitValue(raw[i + 2]);
            if (hi < 0 || lo < 0)
                return std::nullopt;
            decoded += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            decoded += c;
        }
    }
    // The query is cut after decoding, so an encoded "%3F" also ends the path.
    const std::size_t query = decoded.find('?');
    if (query != std::string::npos)
        decoded.resize(query);
    // A decoded NUL would end the path early once it is passed on as a C string, so such paths are
    // answered as empty.
    if (decoded.find('\0') != std::string::npos)
        return std::string();
    return decoded;
}

std::optional<std::string> ConfinedPath(const std::string& path, const std::string& root) {
    if (path.empty() || root.empty())
        return std::nullopt;
    const auto realRoot = RealPath(root);
    const auto real = RealPath(path);
    if (!realRoot || !real)
        return std::nullopt;
    // Comparing against the root plus "/" keeps a sibling such as /data2 outside a root of /data;
    // a root of "/" already ends in a slash.
    const std::string base = *realRoot == "/" ? "/" : *realRoot + "/";
    if (*real == *realRoot || real->compare(0, base.size(), base) == 0)
        return real;
    return std::nullopt;
}

std::string EscapeForScriptLine(std::string_view utf8) {
    const std::string clean = platform::SanitizeUtf8(utf8);
    std::string out;
    char buf[16];
    for (std::size_t i = 0; i < clean.size();) {
        const unsigned char c = static_cast<unsigned char>(clean[i]);
        std::uint32_t cp = c;
        std::size_t len = 1;
        if (c >= 0xF0) {
            cp = c & 0x07;
            len = 4;
        } else if (c >= 0xE0) {
            cp = c & 0x0F;
            len = 3;
        } else if (c >= 0xC0) {
            cp = c & 0x1F;
            len = 2;
        }
        // The i + k bound stops at the end of the string when a sequence is cut short.
        for (std::size_t k = 1; k < len && i + k < clean.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(clean[i + k]) & 0x3F);
        i += len;
        // A quote or backslash gets a backslash in front, so the text stays inside the
        // double-quoted script string.
        if (cp == '"' || cp == '\\') {
            out += '\\';
            out += static_cast<char>(cp);
        } else if (cp < 0x20 || cp == '<' || cp == 0x7F) {
            std::snprintf(buf, sizeof buf, "\\u%04X", cp);
            out += buf;
        } else if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x100) {
            // A code unit below 256 is copied, as the character it is.
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            std::snprintf(buf, sizeof buf, "\\u%04X", cp);
            out += buf;
        } else {
            const std::uint32_t v = cp - 0x10000;
            std::snprintf(buf, sizeof buf, "\\u%04X", 0xD800 + (v >> 10));
            out += buf;
            std::snprintf(buf, sizeof buf, "\\u%04X", 0xDC00 + (v & 0x3FF));
            out += buf;
        }
    }
    return out;
}

std::string SizeText(std::uint64_t bytes) {
    static const char* const kUnits[] = {"kB", "MB", "GB", "TB", "PB"};
    if (bytes < 1024)
        return std::to_string(bytes) + " B";
    double unit = 1024.0;
    for (const char* name : kUnits) {
        // Each unit is used up to 1024 of itself, with one decimal: 1536 gives "1.5 kB", and
        // 1048575 rounds to "1024.0 kB".
        if (static_cast<double>(bytes) < unit * 1024.0) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%0.1f %s", static_cast<double>(bytes) / unit, name);
            return buf;
        }
        unit *= 1024.0;
    }
    // Only sizes of 1024 PB or more reach this line.
    return "big";
}

void SortListing(std::vector<TFileInfo>& entries) {
    // Directories come first, then names compared in ASCII lowercase; stable_sort keeps the input
    // order for names that differ only in case.
    std::stable_sort(entries.begin(), entries.end(), [](const TFileInfo& a, const TFileInfo& b) {
        if (a.isDir != b.isDir)
            return a.isDir;
        return platform::AsciiLower(a.name) < platform::AsciiLower(b.name);
    });
}

std::vector<TFileInfo> ReadFolder(const std::string& folder) {
    namespace fs = std::filesystem;
    std::vector<TFileInfo> entries;
    const auto entryInfo = [](const std::string& path, const std::string& name) {
        TFileInfo info;
        info.name = name;
        struct stat st {};
        // lstat decides whether the entry exists at all; stat then follows a symlink so a link to
        // a folder lists as a folder, and a dangling link falls back to the link's own data.
        if (::lstat(path.c_str(), &st) == 0) {
            struct stat target {};
            const bool followed = ::stat(path.c_str(), &target) == 0;
            const struct stat& s = followed ? target : st;
            info.isDir = S_ISDIR(s.st_mode);
            info.size = static_cast<std::uint64_t>(s.st_size);
            // Local wall-clock milliseconds, as DateTime counts them.
            std::tm local{};
            // Only whole seconds are kept; the sub-second part of the time is dropped.
            const std::time_t secs = s.st_mtim.tv_sec;
            localtime_r(&secs, &local);
            platform::DateTime t{local.tm_year + 1900,
                                 local.tm_mon + 1,
                                 local.tm_mday,
                                 local.tm_hour,
                                 local.tm_min,
                                 local.tm_sec,
                                 0};
            info.lastWriteMsecs = t.toMsecs();
        }
        return info;
    };
    // Every folder except "/" gets a ".." entry, read from folder + "..", which relies on the
    // trailing slash the caller adds.
    if (folder != "/")
        entries.push_back(entryInfo(folder + "..", ".."));
    std::error_code ec;
    // Errors end the loop without a report, so an unreadable folder lists only "..".
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        entries.push_back(entryInfo(it->path().string(), it->path().filename().string()));
    SortListing(entries);
    return entries;
}

std::string ListingPage(const std::string& templ, const std::string& folderWithSlash,
                        const std::vector<TFileInfo>& entries) {
    std::string page = templ;
    // The template must define start and addRow; each entry becomes an addRow call with its name
    // passed twice and its own script element.
    page += "<script>start(\"" + EscapeForScriptLine(folderWithSlash) + "\");</script>\r\n";
    for (const TFileInfo& e : entries) {
        const std::string name = EscapeForScriptLine(e.name);
        // The size and date texts go in unescaped; they hold only digits, units, spaces, dashes,
        // colons and dots.
        page += "<script>addRow(\"" + name + "\",\"" + name + "\"," + (e.isDir ? "1" : "0") +
                ",\"" + SizeText(e.size) + "\",\"" + DateText(e.lastWriteMsecs) +
                "\");</script>\r\n";
    }
    return page;
}

std::string NotFoundPage(const std::string& path) {
    return "<html><head><meta http-equiv=\"content-type\" content=\"text/html; "
           "charset=UTF-8\"/></head><body><h1>" +
           HtmlEscape(platform::SanitizeUtf8(path)) + "</h1><h2>not found</h2></body></html>";
}

std::string FileContentType(const std::string& path,
                            const std::function<std::string(const std::string&)>& lookup) {
    // The lookup is asked first; an empty answer falls back to application/pdf for ".pdf", then to
    // application/octet-stream.
    std::string type = lookup ? lookup(path) : std::string();
    if (type.empty()) {
        const std::string ext =
            platform::AsciiLower(std::filesystem::path(path).extension().string());
        if (ext == ".pdf")
            type = "application/pdf";
    }
    if (type.empty())
        type = "application/octet-stream";
    return type;
}

TFileSchemeReply AnswerFileScheme(std::string_view address, const std::string& root,
                                  const std::string& listingTemplate,
                                  const std::function<std::string(const std::string&)>& lookup) {
    TFileSchemeReply reply;
    const auto path = FileSchemePath(address);
    // Only a bad percent escape lands here; other malformed addresses come back as an empty path
    // and get a 404.
    if (!path) {
        reply.kind = TFileSchemeReply::Failed;
        reply.logLine = "dcef 地址的百分号编码错误";
        return reply;
    }
    // Every not-found reply has the same status, content type and page; only the log line differs.
    const auto notFound = [&](const std::string& why) {
        reply.kind = TFileSchemeReply::Page;
        reply.status = 404;
        reply.statusText = "Not found";
        reply.contentType = "text/html";
        reply.body = NotFoundPage(*path);
        reply.logLine = why;
        return reply;
    };
    if (path->empty())
        return notFound("dcef 地址没有路径");
    if (path->size() > PATH_MAX)
        return notFound("dcef 路径过长 (" + std::to_string(path->size()) + ")");
    // A missing path and one that resolves outside the root get the same 404, so the page does not
    // tell them apart.
    const auto real = ConfinedPath(*path, root);
    if (!real)
        return notFound("dcef 路径不存在或不在数据目录内: " + platform::SanitizeUtf8(*path));
    struct stat st {};
    if (::stat(real->c_str(), &st) != 0)
        return notFound("dcef 路径不存在: " + *real);
    // A regular file is not read here: the reply carries its resolved path and content type for
    // the caller to send.
    if (S_ISREG(st.st_mode)) {
        reply.kind = TFileSchemeReply::File;
        reply.filePath = *real;
        reply.contentType = FileContentType(*real, lookup);
        return reply;
    }
    if (S_ISDIR(st.st_mode)) {
        // The listing heading shows the path as requested, while the entries come from the
        // resolved folder.
        std::string folder = *path;
        if (folder.back() != '/')
            folder += '/';
        std::string realFolder = *real;
        if (realFolder.back() != '/')
            realFolder += '/';
        reply.kind = TFileSchemeReply::Page;
        reply.body = ListingPage(listingTemplate, folder, ReadFolder(realFolder));
        return reply;
    }
    // Anything that is neither a regular file nor a folder, such as a device or socket, ends in
    // 404.
    return notFound("dcef 路径不是文件或目录: " + *real);
}

}  // namespace webhost
