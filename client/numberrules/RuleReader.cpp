/*
 * Reads an XML rule document with the libxml2 streaming reader into five lists, from a file
 * descriptor or from memory. The root element may have any name. Its children are lists chosen by
 * element name, and their children are entries whose attributes fill the list's records. Malformed
 * XML or a missing root empties every list and reports the first libxml error. A missing or bad
 * attribute fails its list: the failing list earliest in the fixed list order is the one reported,
 * it and the lists before it are kept, and every later list is cleared.
 */
#include "client/numberrules/RuleReader.h"

#include <fcntl.h>
#include <libxml/xmlreader.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

#include "platform/Text.h"

namespace numberrules {

namespace {

// The enumerator order is the fixed order used to choose the reported failure and to decide which
// lists are cleared. kListCount sizes the per-list arrays.
enum TListKind { kIPPrefixs, kShortTelNos, kAreaCodes, kMobilCodeSegs, kINets, kListCount };

constexpr std::array<const char*, kListCount> kListNames = {"IPPrefixs", "ShortTelNos", "AreaCodes",
                                                            "MobilCodeSegs", "iNets"};

// NONET blocks network access while parsing, and the other two options suppress libxml's error and
// warning reports.
constexpr int kReaderOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

std::optional<TListKind> ListKindOf(const char* name) {
    for (int k = 0; k < kListCount; ++k) {
        if (std::strcmp(name, kListNames[k]) == 0) {
            return static_cast<TListKind>(k);
        }
    }
    return std::nullopt;
}

// A value quoted in an error text: short, and valid UTF-8 whatever it was.
std::string Quoted(std::string_view value) {
    constexpr std::size_t kMaxShown = 40;
    std::string shown = platform::SanitizeUtf8(value.substr(0, kMaxShown));
    // A 41-byte value, for example, shows its first 40 bytes followed by ...".
    return "\"" + shown + (value.size() > kMaxShown ? "...\"" : "\"");
}

struct TReaderCloser {
    // Frees the reader on every return path once it is wrapped in TReaderPtr.
    void operator()(xmlTextReaderPtr reader) const { xmlFreeTextReader(reader); }
};
using TReaderPtr = std::unique_ptr<xmlTextReader, TReaderCloser>;

class TListReader {
  public:
    TListReader(xmlTextReaderPtr reader, const std::string& name, TRuleLists& lists)
        : reader_(reader), name_(name), lists_(lists) {
        // The handler receives this object as its context and records the first error text into it
        // while LoadRules runs.
        xmlTextReaderSetStructuredErrorHandler(reader_, &TListReader::OnXmlError, this);
    }

    TRuleLoadResult LoadRules() {
        int ret;
        // xmlTextReaderRead returns 1 for each node, 0 at the end of the document and -1 on error.
        while ((ret = xmlTextReaderRead(reader_)) == 1) {
            if (xmlTextReaderNodeType(reader_) != XML_READER_TYPE_ELEMENT) {
                continue;
            }
            int depth = xmlTextReaderDepth(reader_);
            // Depth 0 is the root, depth 1 a list, and depth 2 an entry of the accepted list.
            // Deeper elements are ignored.
            if (depth == 0) {
                sawRoot_ = true;
            } else if (depth == 1) {
                OpenList();
            } else if (depth == 2 && current_) {
                ReadEntry();
            }
        }
        // A parse error or a missing root discards even the lists already read.
        if (ret != 0 || !sawRoot_) {
            lists_ = TRuleLists();
            std::string reason = xmlError_.empty() ? "no root element" : xmlError_;
            return {false, name_ + ": not a readable XML document: " + reason};
        }
        if (!failure_) {
            return {};
        }
        // If AreaCodes failed, IPPrefixs, ShortTelNos and AreaCodes are returned, while
        // MobilTelSegs, MobilTelLength and INets are cleared.
        DropListsAfter(failure_->kind);
        return {false, failure_->text};
    }

  private:
    struct TFailure {
        TListKind kind;
        std::string text;
    };

    static void OnXmlError(void* arg, xmlErrorPtr error) {
        auto* self = static_cast<TListReader*>(arg);
        // Only the first error of level XML_ERR_ERROR or above is kept; warnings are ignored.
        if (!self->xmlError_.empty() || error == nullptr || error->level < XML_ERR_ERROR) {
            return;
        }
        std::string message = error->message ? error->message : "unknown error";
        // Trailing newlines and spaces are trimmed so that the text fits on one line.
        while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) {
            message.pop_back();
        }
        self->xmlError_ = "line " + std::to_string(error->line) + ": " + message;
    }

    void OpenList() {
        // Reset first, so that an unknown or repeated list leaves no current list for its entries.
        current_.reset();
        const char* name = reinterpret_cast<const char*>(xmlTextReaderConstName(reader_));
        std::optional<TListKind> kind = name ? ListKindOf(name) : std::nullopt;
        if (!kind || seen_[*kind]) {
            return;  // only the first list of each name counts
        }
        seen_[*kind] = true;
        current_ = kind;
        entryIndex_ = 0;
        // When a list earlier in the order has already failed, entries are not parsed, since this
        // list will be cleared.
        listFailed_ = failure_ && failure_->kind < *kind;  // dropped at the end anyway
        // MobilCodeSegs carries TelLength on the list element itself. current_ is already set, so
        // a bad value fails this list.
        if (*kind == kMobilCodeSegs && !listFailed_) {
            CollectAttributes();
            std::optional<int> length = ReadLength("TelLength", "element \"MobilCodeSegs\"");
            if (length) {
                lists_.MobilTelLength = *length;
            }
        }
        if (xmlTextReaderIsEmptyElement(reader_)) {
            current_.reset();
        }
    }

    void ReadEntry() {
        // Counts every entry element from 1, failed ones included, for the error text.
        ++entryIndex_;
        // Once the list has failed, this and every later entry in it become default records
        // without their attributes being read. The && chains stop at the first bad attribute, so
        // each entry records at most one failure.
        bool ok = !listFailed_;
        if (ok) {
            CollectAttributes();
        }
        switch (*current_) {
            case kIPPrefixs: {
                TIPPrefix entry;
                ok = ok && Required("IPPrefix", entry.IPPrefix) &&
                     Required("ServiceName", entry.ServiceName);
                // The default record keeps the list's length equal to its number of entry
                // elements.
                lists_.IPPrefixs.push_back(ok ? std::move(entry) : TIPPrefix());
                break;
            }
            case kShortTelNos: {
                TShortTelNo entry;
                ok = ok && Required("ShortTelNo", entry.ShortTelNo) &&
                     Required("ServiceName", entry.ServiceName);
                lists_.ShortTelNos.push_back(ok ? std::move(entry) : TShortTelNo());
                break;
            }
            case kAreaCodes: {
                TAreaCode entry;
                ok = ok && Required("AreaCode", entry.AreaCode) &&
                     RequiredLength("TelLength", entry.TelLength);
                if (ok) {
                    // Only the area code, province and city are trimmed; other attributes are kept
                    // exactly as written.
                    entry.AreaCode = platform::Trim(entry.AreaCode);
                    entry.Province = platform::Trim(Optional("Province"));
                    entry.City = platform::Trim(Optional("City"));
                }
                lists_.AreaCodes.push_back(ok ? std::move(entry) : TAreaCode());
                break;
            }
            case kMobilCodeSegs: {
                TMobilTelSeg entry;
                ok = ok && Required("CodeSeg", entry.CodeSeg) &&
                     Required("ServiceName", entry.ServiceName);
                lists_.MobilTelSegs.push_back(ok ? std::move(entry) : TMobilTelSeg());
                break;
            }
            case kINets: {
                TINet entry;
                ok = ok && Required("CodeSeg", entry.CodeSeg) &&
                     RequiredLength("TelLength", entry.TelLength);
                if (ok) {
                    // ServiceName is optional here and is empty when absent.
                    entry.ServiceName = Optional("ServiceName");
                }
                lists_.INets.push_back(ok ? std::move(entry) : TINet());
                break;
            }
            case kListCount:
                break;
        }
    }

    std::string EntryPlace() const {
        return "\"" + std::string(kListNames[*current_]) + "\" entry " +
               std::to_string(entryIndex_);
    }

    // Copies the current element's attributes; cheaper than asking for each by name.
    void CollectAttributes() {
        attributeCount_ = 0;
        while (xmlTextReaderMoveToNextAttribute(reader_) == 1) {
            const xmlChar* name = xmlTextReaderConstName(reader_);
            const xmlChar* value = xmlTextReaderConstValue(reader_);
            // The vector grows only when an element has more attributes than any before it. Pairs
            // beyond attributeCount_ are stale and are never looked at.
            if (attributeCount_ == attributes_.size()) {
                attributes_.emplace_back();
            }
            auto& [n, v] = attributes_[attributeCount_++];
            n.assign(name ? reinterpret_cast<const char*>(name) : "");
            v.assign(value ? reinterpret_cast<const char*>(value) : "");
        }
        // Moving back to the element makes name, depth and line queries refer to it again.
        xmlTextReaderMoveToElement(reader_);
    }

    std::optional<std::string> Attribute(const char* attribute) {
        for (std::size_t i = 0; i < attributeCount_; ++i) {
            // The first attribute with exactly this name wins; names are matched case-sensitively.
            if (attributes_[i].first == attribute) {
                return attributes_[i].second;
            }
        }
        return std::nullopt;
    }

    std::string Optional(const char* attribute) { return Attribute(attribute).value_or(""); }

    bool Required(const char* attribute, std::string& out) {
        std::optional<std::string> value = Attribute(attribute);
        // Only absence fails; an empty value is accepted.
        if (!value) {
            Fail(EntryPlace() + ": attribute \"" + attribute + "\" missing");
            return false;
        }
        out = std::move(*value);
        return true;
    }

    bool RequiredLength(const char* attribute, int& out) {
        std::optional<int> length = ReadLength(attribute, EntryPlace());
        if (length) {
            out = *length;
        }
        return length.has_value();
    }

    // An integer "TelLength" in 0..kMaxRuleTelLength; anything else fails the list.
    std::optional<int> ReadLength(const char* attribute, const std::string& place) {
        std::optional<std::string> value = Attribute(attribute);
        if (!value) {
            Fail(place + ": attribute \"" + attribute + "\" missing");
            return std::nullopt;
        }
        std::optional<long long> number = platform::ParseInt64(*value);
        if (!number) {
            Fail(place + ": attribute \"" + attribute + "\" is not an integer: " + Quoted(*value));
            return std::nullopt;
        }
        // "-1", or any value above kMaxRuleTelLength, fails the list.
        if (*number < 0 || *number > kMaxRuleTelLength) {
            Fail(place + ": attribute \"" + attribute + "\" out of range 0.." +
                 std::to_string(kMaxRuleTelLength) + ": " + Quoted(*value));
            return std::nullopt;
        }
        return static_cast<int>(*number);
    }

    void Fail(const std::string& reason) {
        listFailed_ = true;
        // Lists are read in a fixed order; the earliest list in it that fails is the failure.
        if (!failure_ || *current_ < failure_->kind) {
            xmlNodePtr node = xmlTextReaderCurrentNode(reader_);
            // The entry element's own line is used when the node is available, and the parser's
            // current line otherwise.
            long line = node ? xmlGetLineNo(node) : xmlTextReaderGetParserLineNumber(reader_);
            failure_ =
                TFailure{*current_, name_ + ": line " + std::to_string(line) + ": " + reason};
        }
    }

    void DropListsAfter(TListKind kind) {
        if (kind < kShortTelNos)
            lists_.ShortTelNos.clear();
        if (kind < kAreaCodes)
            lists_.AreaCodes.clear();
        if (kind < kMobilCodeSegs) {
            lists_.MobilTelSegs.clear();
            lists_.MobilTelLength = 0;
        }
        if (kind < kINets)
            lists_.INets.clear();
    }

    xmlTextReaderPtr reader_;
    const std::string& name_;
    TRuleLists& lists_;
    std::array<bool, kListCount> seen_{};
    std::optional<TListKind> current_;
    int entryIndex_ = 0;
    bool listFailed_ = false;
    bool sawRoot_ = false;
    std::optional<TFailure> failure_;
    std::string xmlError_;
    std::vector<std::pair<std::string, std::string>> attributes_;
    std::size_t attributeCount_ = 0;
};

TRuleLoadResult ReadWith(TReaderPtr reader, const std::string& name, TRuleLists& lists) {
    // Cleared before the reader is checked, so any failure leaves the lists empty.
    lists = TRuleLists();
    if (!reader) {
        return {false, name + ": the XML reader could not be created"};
    }
    // The TListReader is a temporary that lives only for this call, and the reader is freed when
    // ReadWith returns.
    return TListReader(reader.get(), name, lists).LoadRules();
}

}  // namespace

TRuleLoadResult ReadRuleFile(const std::string& path, TRuleLists& lists) {
    lists = TRuleLists();
    // Closes the descriptor on every return path, including after parsing.
    struct TFile {
        int fd;
        ~TFile() {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    } file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0) {
        // errno from open is reported through strerror.
        return {false, path + ": cannot open: " + std::strerror(errno)};
    }
    struct stat info {};
    // fstat on the open descriptor checks the same file that will be read. Directories, FIFOs and
    // devices are rejected before any parsing.
    if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        return {false, path + ": not a regular file"};
    }
    return ReadWith(TReaderPtr(xmlReaderForFd(file.fd, path.c_str(), nullptr, kReaderOptions)),
                    path, lists);
}

TRuleLoadResult ReadRuleDocument(std::string_view document, const std::string& name,
                                 TRuleLists& lists) {
    // xmlReaderForMemory takes an int size, so larger documents are rejected instead of having
    // their size cut by the cast.
    if (document.size() > static_cast<std::size_t>(INT32_MAX)) {
        lists = TRuleLists();
        return {false, name + ": document too large"};
    }
    return ReadWith(
        TReaderPtr(xmlReaderForMemory(document.data(), static_cast<int>(document.size()),
                                      name.c_str(), nullptr, kReaderOptions)),
        name, lists);
}

}  // namespace numberrules
