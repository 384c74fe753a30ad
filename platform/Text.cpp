/*
 * Provides string helpers: trimming, a date formatter driven by runs of letters, integer parsing
 * with range checks, random GUID text and UTF-8 checking. IsValidUtf8 and SanitizeUtf8 share one
 * decoder that returns a sequence's length or 0, so they agree on what is invalid.
 */
#include "platform/Text.h"

#include <charconv>
#include <climits>
#include <cstdio>
#include <random>

namespace platform {

std::string Trim(std::string_view s) {
    std::size_t b = 0, e = s.size();
    // Every byte up to 0x20 counts as blank, tabs and newlines included; bytes of 0x80 and above
    // are kept.
    while (b < e && static_cast<unsigned char>(s[b]) <= 0x20)
        ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= 0x20)
        --e;
    return std::string(s.substr(b, e - b));
}

namespace {
void AppendNumber(std::string& out, int value, int width) {
    char buf[16];
    // %0*d pads with zeros to the width but never truncates: 7 at width 2 gives "07", and 2024 at
    // width 2 stays "2024".
    std::snprintf(buf, sizeof buf, "%0*d", width, value);
    out += buf;
}

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
}  // namespace

std::string FormatDateTime(std::string_view pattern, const DateTime& t) {
    std::string out;
    bool lastWasHour = false;
    std::size_t i = 0;
    while (i < pattern.size()) {
        const char c = Lower(pattern[i]);
        // Quoted text is copied without its quotes; an unclosed quote copies the rest of the
        // pattern.
        if (pattern[i] == '"' || pattern[i] == '\'') {
            const char quote = pattern[i];
            std::size_t end = pattern.find(quote, i + 1);
            if (end == std::string_view::npos)
                end = pattern.size();
            out.append(pattern.substr(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        // A whole run of one letter, in either case, is one field, so "yyy" is a two-digit year
        // and "ddd" a two-digit day.
        std::size_t run = 1;
        while (i + run < pattern.size() && Lower(pattern[i + run]) == c)
            ++run;
        switch (c) {
            case 'y':
                if (run >= 4) {
                    AppendNumber(out, t.year, 4);
                } else {
                    AppendNumber(out, t.year % 100, 2);
                }
                break;
            case 'm':
                // After an hour field, "m" means minutes: in "yyyy-MM-dd HH:mm" the "MM" is the
                // month and the "mm" after "HH:" is the minutes, since "-" and ":" leave
                // lastWasHour unchanged.
                if (lastWasHour) {
                    AppendNumber(out, t.minute, run >= 2 ? 2 : 1);
                } else {
                    AppendNumber(out, t.month, run >= 2 ? 2 : 1);
                }
                break;
            case 'd':
                AppendNumber(out, t.day, run >= 2 ? 2 : 1);
                break;
            case 'h':
                AppendNumber(out, t.hour, run >= 2 ? 2 : 1);
                break;
            case 'n':
                AppendNumber(out, t.minute, run >= 2 ? 2 : 1);
                break;
            case 's':
                AppendNumber(out, t.second, run >= 2 ? 2 : 1);
                break;
            case 'z':
                AppendNumber(out, t.msec, run >= 3 ? 3 : 1);
                break;
            default:
                out.append(pattern.substr(i, run));
                break;
        }
        // Only field letters change lastWasHour; separators and quoted text keep it, and any field
        // other than an hour resets it.
        if (c == 'h') {
            lastWasHour = true;
        } else if (c == 'y' || c == 'm' || c == 'd' || c == 'n' || c == 's' || c == 'z') {
            lastWasHour = false;
        }
        i += run;
    }
    return out;
}

std::optional<long long> ParseInt64(std::string_view s) {
    std::string t = Trim(s);
    std::string_view v = t;
    // Drops one leading plus, which from_chars does not accept; a minus is parsed by from_chars
    // itself.
    if (!v.empty() && v.front() == '+')
        v.remove_prefix(1);
    if (v.empty())
        return std::nullopt;
    long long value = 0;
    auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
    // Trailing text or an out-of-range value fails, so "12ab" and "99999999999999999999" both give
    // nullopt.
    if (ec != std::errc() || ptr != v.data() + v.size())
        return std::nullopt;
    return value;
}

int StrToIntDef(std::string_view s, int defaultValue) {
    auto v = ParseInt64(s);
    // A value that parses but does not fit an int also gives the default, for example
    // "3000000000".
    if (!v || *v < INT_MIN || *v > INT_MAX)
        return defaultValue;
    return static_cast<int>(*v);
}

std::string NewGuidString() {
    // Keeps one generator per thread, seeded once from four random_device draws, so threads need
    // no lock.
    static thread_local std::mt19937_64 rng{[] {
        std::random_device rd;
        std::seed_seq seq{rd(), rd(), rd(), rd()};
        return std::mt19937_64(seq);
    }()};
    unsigned char b[16];
    for (int i = 0; i < 16; i += 8) {
        const std::uint64_t r = rng();
        for (int j = 0; j < 8; ++j)
            b[i + j] = static_cast<unsigned char>(r >> (8 * j));
    }
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);  // version 4
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
    char out[39];
    std::snprintf(out, sizeof out,
                  "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", b[0],
                  b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13],
                  b[14], b[15]);
    // Braces, 32 hex digits and four hyphens make 38 characters; the 39th byte of the buffer holds
    // the terminator.
    return std::string(out, 38);
}

namespace {
// Length of the valid UTF-8 sequence at s[i], or 0 when it is invalid.
std::size_t Utf8SequenceLength(std::string_view s, std::size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80)
        return 1;
    std::size_t n;
    unsigned min;
    unsigned cp;
    if ((c & 0xE0) == 0xC0) {
        n = 2, min = 0x80, cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3, min = 0x800, cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4, min = 0x10000, cp = c & 0x07;
    } else {
        return 0;
    }
    if (i + n > s.size())
        return 0;
    for (std::size_t k = 1; k < n; ++k) {
        const auto cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (cc & 0x3F);
    }
    // Rejects overlong forms, values above U+10FFFF and surrogates: C0 80 decodes to 0, which is
    // below the 0x80 minimum, so the result is 0.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}
}  // namespace

bool IsValidUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = Utf8SequenceLength(s, i);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

std::string SanitizeUtf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = Utf8SequenceLength(s, i);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            // Advances one byte per invalid byte, so a truncated "E2 82" becomes two U+FFFD: the
            // lead byte lacks its third byte, and 82 is then a stray continuation byte.
            ++i;
        } else {
            out.append(s.substr(i, n));
            i += n;
        }
    }
    return out;
}

std::string AsciiLower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string AsciiUpper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace platform
