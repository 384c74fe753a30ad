#include "client/service/JsonField.h"

namespace service {

namespace {

// Bounds the mutual recursion of Value and Container, so very deeply nested input fails instead of
// using up the stack.
constexpr int kMaxDepth = 64;

// Appends the UTF-8 form of one code point.
void AppendUtf8(std::string& out, unsigned cp) {
    // Examples: U+00E9 gives C3 A9, and U+20AC gives E2 82 AC.
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        // Callers pass at most 0x10FFFF, because Hex4 yields at most 0xFFFF and a joined surrogate
        // pair at most 0x10FFFF, so four bytes always suffice.
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// A JSON tokenizer over one text that steps over whole values.
class JsonScanner {
  public:
    explicit JsonScanner(std::string_view text) : text_(text) {}

    std::size_t pos() const { return pos_; }
    bool AtEnd() const { return pos_ >= text_.size(); }
    // Returning '\0' at the end lets callers that switch on Peek fall to their default case
    // without a bounds check.
    char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }

    void SkipWhitespace() {
        while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r'))
            ++pos_;
    }
    // Skips a UTF-8 byte order mark at the very start.
    void SkipByteOrderMark() {
        // Acts only at position 0, so it must run before anything else moves the scanner.
        if (pos_ == 0 && text_.substr(0, 3) == "\xEF\xBB\xBF")
            pos_ = 3;
    }
    // The AtEnd test stops Consume('\0') from stepping past the text, since Peek also gives '\0'
    // there.
    bool Consume(char c) {
        if (Peek() != c || AtEnd())
            return false;
        ++pos_;
        return true;
    }

    // A string token; its decoded text goes to `decoded` when given.
    bool String(std::string* decoded) {
        // On success the position is just after the closing quote; raw bytes, non-ASCII ones
        // included, are copied unchanged.
        if (!Consume('"'))
            return false;
        while (!AtEnd()) {
            const char c = text_[pos_++];
            if (c == '"')
                return true;
            if (c != '\\') {
                if (decoded)
                    *decoded += c;
                continue;
            }
            // A backslash as the last byte fails the string.
            if (AtEnd())
                return false;
            const char e = text_[pos_++];
            char plain = '\0';
            switch (e) {
                case '"':
                case '\\':
                case '/':
                    plain = e;
                    break;
                case 'b':
                    plain = '\b';
                    break;
                case 'f':
                    plain = '\f';
                    break;
                case 'n':
                    plain = '\n';
                    break;
                case 'r':
                    plain = '\r';
                    break;
                case 't':
                    plain = '\t';
                    break;
                // This case continues rather than breaks, because AppendCodePoint has already
                // written its output and the shared append below must be skipped.
                case 'u': {
                    unsigned cp = 0;
                    if (!Hex4(cp))
                        return false;
                    if (decoded)
                        AppendCodePoint(*decoded, cp);
                    continue;
                }
                // An unknown escape such as \x fails the whole string.
                default:
                    return false;
            }
            if (decoded)
                *decoded += plain;
        }
        return false;  // the text ends inside the string
    }

    // Any value, nested values whole.
    bool Value(int depth = 0) {
        if (depth > kMaxDepth)
            return false;
        SkipWhitespace();
        // Number is the default, so any other first byte, including '\0' at the end, fails there
        // for want of digits.
        switch (Peek()) {
            case '"':
                return String(nullptr);
            case '{':
                return Container('}', depth, true);
            case '[':
                return Container(']', depth, false);
            case 't':
                return Literal("true");
            case 'f':
                return Literal("false");
            case 'n':
                return Literal("null");
            default:
                return Number();
        }
    }

  private:
    bool Hex4(unsigned& out) {
        // With fewer than 4 bytes left it fails without moving; on a bad digit the position has
        // already advanced, and AppendCodePoint restores it itself.
        if (text_.size() - pos_ < 4)
            return false;
        out = 0;
        for (int i = 0; i < 4; ++i) {
            const char h = text_[pos_++];
            out <<= 4;
            if (h >= '0' && h <= '9')
                out |= static_cast<unsigned>(h - '0');
            else if (h >= 'a' && h <= 'f')
                out |= static_cast<unsigned>(h - 'a' + 10);
            else if (h >= 'A' && h <= 'F')
                out |= static_cast<unsigned>(h - 'A' + 10);
            else
                return false;
        }
        return true;
    }

    // A \u escape's code point; a surrogate pair joins with the escape that
    // follows it, a lone surrogate or NUL becomes U+FFFD.
    void AppendCodePoint(std::string& out, unsigned cp) {
        if (cp >= 0xD800 && cp <= 0xDBFF && text_.substr(pos_, 2) == "\\u") {
            const std::size_t at = pos_;
            pos_ += 2;
            unsigned low = 0;
            if (Hex4(low) && low >= 0xDC00 && low <= 0xDFFF) {
                AppendUtf8(out, 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00));
                return;
            }
            // When the next escape is not a low surrogate, the position is restored so String
            // decodes that escape on its own, and the high surrogate becomes U+FFFD.
            pos_ = at;
        }
        if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF))
            cp = 0xFFFD;
        AppendUtf8(out, cp);
    }

    bool Container(char close, int depth, bool members) {
        // Value has already seen this bracket through Peek.
        ++pos_;  // the opening bracket
        SkipWhitespace();
        // Handles "{}" and "[]".
        if (Consume(close))
            return true;
        while (true) {
            SkipWhitespace();
            if (members) {
                if (!String(nullptr))
                    return false;
                SkipWhitespace();
                if (!Consume(':'))
                    return false;
            }
            if (!Value(depth + 1))
                return false;
            SkipWhitespace();
            if (Consume(close))
                return true;
            // After a comma the loop demands another member, so a trailing comma as in "[1,]"
            // fails.
            if (!Consume(','))
                return false;
        }
    }

    bool Literal(std::string_view word) {
        if (text_.substr(pos_, word.size()) != word)
            return false;
        pos_ += word.size();
        return true;
    }

    // Accepts an optional minus, digits, an optional fraction and an optional exponent. Examples:
    // "-12.5e+3" and ".5" pass; "-", "." and "1e" fail. Leading zeros such as "007" are not
    // refused.
    bool Number() {
        const std::size_t start = pos_;
        Consume('-');
        std::size_t digits = 0;
        const auto skipDigits = [&] {
            while (!AtEnd() && Peek() >= '0' && Peek() <= '9') {
                ++pos_;
                ++digits;
            }
        };
        skipDigits();
        if (Consume('.'))
            skipDigits();
        if (digits > 0 && (Peek() == 'e' || Peek() == 'E')) {
            ++pos_;
            if (!Consume('+'))
                Consume('-');
            const std::size_t before = digits;
            skipDigits();
            if (digits == before)
                return false;
        }
        return digits > 0 && pos_ > start;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

}  // namespace

std::string GetJsonField(std::string_view answer, std::string_view key) {
    JsonScanner scan(answer);
    scan.SkipByteOrderMark();
    scan.SkipWhitespace();
    // Text that is not an object, after an optional byte order mark and whitespace, gives empty.
    if (!scan.Consume('{'))
        return {};
    scan.SkipWhitespace();
    if (scan.Consume('}'))
        return {};
    while (true) {
        scan.SkipWhitespace();
        std::string name;
        if (!scan.String(&name))
            return {};
        scan.SkipWhitespace();
        if (!scan.Consume(':'))
            return {};
        scan.SkipWhitespace();
        // start is taken after the whitespace and end right after the value, so for {"a" :  [1, 2]
        // } the slice is "[1, 2]".
        const std::size_t start = scan.pos();
        if (!scan.Value())
            return {};
        const std::size_t end = scan.pos();
        scan.SkipWhitespace();
        // A value counts once what follows it shows that it is complete.
        const bool more = scan.Consume(',');
        if (!more && !scan.Consume('}'))
            return {};
        // The match is checked only after the separator, so {"a":1 x gives empty for "a". The
        // first matching member returns at once, so later duplicates are ignored.
        if (name == key)
            return std::string(answer.substr(start, end - start));
        // The last member has been read without a match.
        if (!more)
            return {};
    }
}

std::string JsonFieldText(std::string_view raw) {
    // Only the exact text "null" becomes empty; true, false and numbers come back unchanged.
    if (raw == "null")
        return {};
    if (raw.empty() || raw.front() != '"')
        return std::string(raw);
    JsonScanner scan(raw);
    std::string decoded;
    // Trailing bytes after the closing quote, as in "\"a\"x", return the raw text unchanged.
    if (!scan.String(&decoded) || !scan.AtEnd())
        return std::string(raw);
    return decoded;
}

std::string GetJsonText(std::string_view answer, std::string_view key) {
    // A missing key gives an empty slice, which JsonFieldText returns as empty text.
    return JsonFieldText(GetJsonField(answer, key));
}

}  // namespace service
