/*
 * Loads the five dial-rule lists, builds a prefix index over each list's codes, and classifies
 * telephone numbers against them. The constructor and both load paths end in Install, which
 * replaces every list and index and recomputes the longest code of each list, so every index is
 * set before any lookup. Each Match lookup takes the first entry in file order that the text
 * begins with, answering 0 for "wait for more digits" and -1 for "no entry can match any more".
 * ClassifyDialledNumber is a per-digit state machine kept in TTelAttr.Stage and the Can flags,
 * called again with the whole number so far after each digit. ClassifyCallerNumber decides a
 * complete number in one pass.
 */
#include "client/numberrules/TTelRule.h"

#include <exception>

#include "client/core/TxtLog.h"
#include "client/numberrules/PrefixIndex.h"
#include "client/numberrules/RuleReader.h"
#include "platform/Paths.h"

using core::LogWarn;

namespace numberrules {

namespace {

// The answer of a lookup that found nothing: -1 once the text is as long as
// the longest code, so that no code can match any more, else 0 (undecided).
int NoMatch(std::string_view text, int maxLength) {
    // With a longest IP prefix of 5, "1795" answers 0 and "17952" answers -1; an empty list has a
    // maximum of 0, so every text answers -1.
    return text.size() >= static_cast<std::size_t>(maxLength) ? -1 : 0;
}

// A position at or past the end gives an empty view instead of reaching substr with an
// out-of-range start, and a position of 0 or below gives the whole text; "0755" at position 4
// gives "".
std::string_view RestOf(std::string_view text, int position) {
    return position <= 0 ? text : text.substr(std::min<std::size_t>(text.size(), position));
}

// The sum is taken in long long so that two large ints cannot overflow before the comparison;
// "075512345678" with position 4 and length 8 gives 12 >= 12, true.
bool HasLength(std::string_view text, int position, int length) {
    return static_cast<long long>(text.size()) >=
           static_cast<long long>(position) + static_cast<long long>(length);
}

// Codes are collected in list order, so the index FirstMatch returns is the entry's position in
// entries. maxLength is reset here, but emptyCodes is only added to, so the caller must start it
// at zero.
template <typename Entry, typename CodeOf>
std::unique_ptr<TPrefixIndex> IndexOf(const std::vector<Entry>& entries, CodeOf code,
                                      int& maxLength, int& emptyCodes) {
    std::vector<std::string_view> codes;
    codes.reserve(entries.size());
    maxLength = 0;
    for (const Entry& entry : entries) {
        const std::string& text = code(entry);
        codes.push_back(text);
        maxLength = std::max(maxLength, static_cast<int>(text.size()));
        emptyCodes += text.empty() ? 1 : 0;
    }
    return std::make_unique<TPrefixIndex>(codes);
}

void WarnEmptyCodes(const std::string& name, const char* list, int count) {
    if (count > 0) {
        LogWarn(name + ": " + std::to_string(count) + " entries of \"" + list +
                "\" have an empty code and match nothing");
    }
}

}  // namespace

// Installs empty lists with an Ok result and no name, so every index pointer is set and every
// maximum length is 0 before the first load, and no warning is logged.
TTelRule::TTelRule() {
    TRuleLists none;
    Install({}, none, "");
}

TTelRule::~TTelRule() = default;

// Errors come back in the result, not as exceptions. Install runs either way, so a failed load
// still replaces the earlier rules with whatever was read up to the bad entry.
TRuleLoadResult TTelRule::LoadFromFile(const std::string& path) {
    TRuleLists lists;
    TRuleLoadResult result;
    try {
        result = ReadRuleFile(path, lists);
    } catch (const std::exception& e) {  // out of memory on an absurd file
        // Anything read before the exception is dropped, so the rule is left with empty lists.
        lists = TRuleLists();
        result = {false, path + ": " + e.what()};
    }
    return Install(std::move(result), lists, path);
}

TRuleLoadResult TTelRule::LoadFromMemory(std::string_view document, const std::string& name) {
    TRuleLists lists;
    TRuleLoadResult result;
    try {
        result = ReadRuleDocument(document, name, lists);
    } catch (const std::exception& e) {
        lists = TRuleLists();
        result = {false, name + ": " + e.what()};
    }
    // As in LoadFromFile, the outcome and the lists read so far replace the current rules.
    return Install(std::move(result), lists, name);
}

// The indexes are built from the member vectors after the moves, so the codes handed to each index
// are the strings this rule keeps.
TRuleLoadResult TTelRule::Install(TRuleLoadResult result, TRuleLists& lists,
                                  const std::string& name) {
    ipPrefixs_ = std::move(lists.IPPrefixs);
    shortTelNos_ = std::move(lists.ShortTelNos);
    areaCodes_ = std::move(lists.AreaCodes);
    mobilTelSegs_ = std::move(lists.MobilTelSegs);
    iNets_ = std::move(lists.INets);
    MobilTelLength = lists.MobilTelLength;

    // IndexOf only adds to these counters, so each must start at 0.
    int emptyIPPrefixs = 0, emptyShortTelNos = 0, emptyAreaCodes = 0, emptyMobilSegs = 0,
        emptyINets = 0;
    int unbounded = 0;  // the mobile segments use a fixed threshold, not a maximum
    ipPrefixIndex_ = IndexOf(
        ipPrefixs_, [](const TIPPrefix& e) -> const std::string& { return e.IPPrefix; },
        MaxIPPrefixLen, emptyIPPrefixs);
    shortTelNoIndex_ = IndexOf(
        shortTelNos_, [](const TShortTelNo& e) -> const std::string& { return e.ShortTelNo; },
        MaxShortTelNoLen, emptyShortTelNos);
    areaCodeIndex_ = IndexOf(
        areaCodes_, [](const TAreaCode& e) -> const std::string& { return e.AreaCode; },
        MaxAreaCodeLen, emptyAreaCodes);
    // The longest segment lands in unbounded and is discarded: MatchMobilSeg decides by
    // kMobilSegThreshold instead.
    mobilSegIndex_ = IndexOf(
        mobilTelSegs_, [](const TMobilTelSeg& e) -> const std::string& { return e.CodeSeg; },
        unbounded, emptyMobilSegs);
    iNetIndex_ = IndexOf(
        iNets_, [](const TINet& e) -> const std::string& { return e.CodeSeg; }, MaxINetLen,
        emptyINets);

    // After a bad entry the empty entries are expected; the error says why.
    if (result.Ok) {
        WarnEmptyCodes(name, "IPPrefixs", emptyIPPrefixs);
        WarnEmptyCodes(name, "ShortTelNos", emptyShortTelNos);
        WarnEmptyCodes(name, "AreaCodes", emptyAreaCodes);
        WarnEmptyCodes(name, "MobilCodeSegs", emptyMobilSegs);
        WarnEmptyCodes(name, "iNets", emptyINets);
    }
    // The outcome passes through unchanged; only the warnings depend on it.
    return result;
}

// Exact equality of the whole code, not a prefix match: "02" finds nothing though "020" begins
// with it. The early return keeps an entry with an empty code from matching an empty area code.
void TTelRule::FindLocalInfo(TLocalInfo& info) const {
    if (info.AreaCode.empty()) {
        return;
    }
    for (const TAreaCode& entry : areaCodes_) {
        if (entry.AreaCode == info.AreaCode) {
            info.Province = entry.Province;
            info.City = entry.City;
            return;
        }
    }
}

// The answer is the matched entry's code length, so "179110" answers 5 when its first matching
// prefix has five characters.
int TTelRule::MatchIPPrefix(std::string_view text) const {
    long found = ipPrefixIndex_->FirstMatch(text);
    if (found < 0) {
        return NoMatch(text, MaxIPPrefixLen);
    }
    return static_cast<int>(ipPrefixs_[found].IPPrefix.size());
}

// ServiceName is written only on a match; on 0 or -1 attr keeps what it had.
int TTelRule::MatchShortTelNo(std::string_view text, TTelAttr& attr) const {
    long found = shortTelNoIndex_->FirstMatch(text);
    if (found < 0) {
        return NoMatch(text, MaxShortTelNoLen);
    }
    const TShortTelNo& entry = shortTelNos_[found];
    attr.ServiceName = entry.ServiceName;
    return static_cast<int>(entry.ShortTelNo.size());
}

// A match also overwrites TelLength, Province and City, so a number behind an area code takes that
// area's local length instead of the one the caller started with.
int TTelRule::MatchAreaCode(std::string_view text, TTelAttr& attr) const {
    long found = areaCodeIndex_->FirstMatch(text);
    if (found < 0) {
        return NoMatch(text, MaxAreaCodeLen);
    }
    const TAreaCode& entry = areaCodes_[found];
    attr.TelLength = entry.TelLength;
    attr.Province = entry.Province;
    attr.City = entry.City;
    return static_cast<int>(entry.AreaCode.size());
}

// Unlike the other lookups this answers the entry's TelLength, the length of the whole network
// number, not the matched code's length: an entry with TelLength 10 makes "8001" answer 10.
int TTelRule::MatchINet(std::string_view text, TTelAttr& attr) const {
    long found = iNetIndex_->FirstMatch(text);
    if (found < 0) {
        return NoMatch(text, MaxINetLen);
    }
    const TINet& entry = iNets_[found];
    attr.TelLength = entry.TelLength;
    attr.ServiceName = entry.ServiceName;
    return entry.TelLength;
}

// The position is 1-based so that the first segment still gives a positive answer and 0 keeps
// meaning undecided. The fixed threshold of 3 replaces the longest code: "12" answers 0 and "120"
// answers -1 whatever longer segments exist.
int TTelRule::MatchMobilSeg(std::string_view text) const {
    long found = mobilSegIndex_->FirstMatch(text);
    if (found < 0) {
        return text.size() >= static_cast<std::size_t>(kMobilSegThreshold) ? -1 : 0;
    }
    return static_cast<int>(found) + 1;
}

// Stage, the Can flags and NumberPos carry the progress between calls, so the same attr must be
// passed each time. Each continue advances to the next stage within one call; each return waits
// for the next digit. An empty number leaves attr untouched.
void TTelRule::ClassifyDialledNumber(const std::string& number, TTelAttr& attr) const {
    if (number.empty()) {
        return;
    }
    const std::string_view text(number);
    for (;;) {
        switch (attr.Stage) {
            case 0: {
                // A leading trunk 0 rules out an IP prefix, so the area code is sought from
                // position 0.
                if (text[0] == '0') {
                    attr.Stage = 1;
                    continue;
                }
                int prefix = MatchIPPrefix(text);
                if (prefix > 0) {
                    attr.IPPrefixLen = prefix;
                    attr.NumberPos = prefix;
                    attr.Stage = 1;
                    continue;
                }
                // No IP prefix can match any more, so there is no area code either: mobile,
                // network, short and local numbers are tried from position 0.
                if (prefix < 0) {
                    attr.Stage = 2;
                    continue;
                }
                // While the IP prefix is undecided a short number can already be complete: "114"
                // finishes here at its third digit. "10086", as long as the longest IP prefix of
                // 5, is found in stage 2 instead, after the prefix lookup answers -1.
                int shortLength = MatchShortTelNo(text, attr);
                if (shortLength > 0) {
                    attr.TelType = 1;
                    attr.Stage = 4;
                    attr.NumberLen = shortLength;
                }
                return;
            }
            case 1: {
                std::string_view rest = RestOf(text, attr.NumberPos);
                int area = MatchAreaCode(rest, attr);
                // Too few digits after NumberPos to decide the area code; the next call tries
                // again.
                if (area == 0) {
                    return;
                }
                // No area code fits: skip the trunk digit. Behind an IP prefix
                // without a trunk "0" nothing is skipped, so that a mobile or
                // local number keeps its first digit.
                const bool trunkDigit = !rest.empty() && rest[0] == '0';
                // For "013812345678", once four digits are in and no area code can fit,
                // AreaCodeLen becomes 1 and NumberPos 1, and stage 2 then finds the mobile segment
                // starting at "138".
                attr.AreaCodeLen = area > 0 ? area : (trunkDigit ? 1 : 0);
                attr.NumberPos += attr.AreaCodeLen;
                attr.Stage = 2;
                continue;
            }
            case 2: {
                std::string_view rest = RestOf(text, attr.NumberPos);
                // Tried in the order mobile, network, short, fixed line. A Can flag stays true
                // while its lookup answers 0 and is cleared on -1, so later calls skip a kind of
                // number that can no longer match.
                if (attr.CanMobile) {
                    int segment = MatchMobilSeg(rest);
                    if (segment > 0) {
                        // A mobile number is recognised before all its digits are in; stage 3
                        // counts them on later calls.
                        attr.Stage = 3;
                        attr.TelType = 3;
                        attr.NumberLen = MobilTelLength;
                        return;
                    }
                    attr.CanMobile = segment == 0;
                }
                if (attr.CanINet) {
                    int length = MatchINet(rest, attr);
                    if (length > 0) {
                        attr.Stage = 3;
                        attr.TelType = 4;
                        attr.NumberLen = length;
                        return;
                    }
                    attr.CanINet = length == 0;
                }
                if (attr.CanShort) {
                    int length = MatchShortTelNo(rest, attr);
                    if (length > 0) {
                        attr.Stage = 4;
                        attr.TelType = 1;
                        attr.NumberLen = length;
                        return;
                    }
                    attr.CanShort = length == 0;
                }
                // TelLength is the area's local length when stage 1 matched an area code, else the
                // caller's starting value. A fixed line completes as soon as that many digits
                // follow NumberPos, even while a short number is undecided: with TelLength 3,
                // "0999123" completes at its seventh digit.
                if (HasLength(text, attr.NumberPos, attr.TelLength)) {
                    attr.NumberLen = attr.TelLength;
                    attr.TelType = 2;
                    attr.Stage = 4;
                }
                return;
            }
            case 3:
                // For the mobile "013812345678", NumberPos 1 plus NumberLen 11 means completion at
                // 12 digits.
                if (HasLength(text, attr.NumberPos, attr.NumberLen)) {
                    attr.Stage = 4;
                }
                return;
            // Stage 4 and above: further digits change nothing.
            default:
                return;
        }
    }
}

// Uses neither Stage nor the Can flags. The position fields are reset first, while TelType,
// Province and City keep the caller's starting values unless a rule decides otherwise.
void TTelRule::ClassifyCallerNumber(std::string& number, TTelAttr& attr) const {
    attr.IPPrefixLen = 0;
    attr.AreaCodeLen = 0;
    attr.NumberPos = 0;
    attr.NumberLen = 0;
    if (number.empty()) {
        return;
    }
    const std::string_view text(number);
    if (text[0] == '0') {
        int area = MatchAreaCode(text, attr);
        if (area > 0) {
            attr.AreaCodeLen = area;
            attr.NumberPos += area;
            // A short service number behind the area code, such as 0755 + 95555.
            if (static_cast<long long>(text.size()) <=
                static_cast<long long>(MaxShortTelNoLen) + attr.NumberPos) {
                // "075595555" has 9 characters, not more than 5 + 4, so "95555" is looked up;
                // "0755955551234" with 13 stays a fixed line.
                long found = shortTelNoIndex_->FirstMatch(RestOf(text, attr.NumberPos));
                if (found >= 0) {
                    attr.ServiceName = shortTelNos_[found].ServiceName;
                    attr.TelType = 1;
                }
            }
            return;
        }
        // No area code fits, so the 0 is taken as a trunk digit and the segment sought behind it.
        // On a match the caller's string loses its 0, "013812345678" becoming "13812345678";
        // otherwise nothing changes.
        long segment = mobilSegIndex_->FirstMatch(text.substr(1));
        if (segment >= 0) {
            attr.TelType = 3;
            // A mobile number belongs to no area, so the starting province and city are cleared.
            attr.Province.clear();
            attr.City.clear();
            attr.ServiceName = mobilTelSegs_[segment].ServiceName;
            number.erase(0, 1);
        }
        return;
    }
    int shortLength = MatchShortTelNo(text, attr);
    if (shortLength > 0) {
        attr.TelType = 1;
        // NumberPos marks the end of the short number: 5 for "10086".
        attr.NumberPos = shortLength;
        return;
    }
    // Then a mobile segment at the very start; if none matches, the number stays a local one with
    // the caller's starting values.
    long segment = mobilSegIndex_->FirstMatch(text);
    if (segment >= 0) {
        attr.TelType = 3;
        attr.Province.clear();
        attr.City.clear();
        attr.ServiceName = mobilTelSegs_[segment].ServiceName;
    }
}

std::string DialRuleFilePath() {
    return platform::JoinPath(platform::ProgramFolder(), kDialRuleFileName);
}

}  // namespace numberrules
