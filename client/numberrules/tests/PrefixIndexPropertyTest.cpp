// The indexed lookups answer exactly what a scan of the lists in file order
// answers, on random rule files and random texts.
#include <gtest/gtest.h>

#include <random>

#include "client/numberrules/TTelRule.h"
#include "client/numberrules/tests/SyntheticRules.h"

using numberrules::TAreaCode;
using numberrules::TINet;
using numberrules::TIPPrefix;
using numberrules::TMobilTelSeg;
using numberrules::TShortTelNo;
using numberrules::TTelAttr;
using numberrules::TTelRule;

namespace {

// The plain reading of the rules: scan the list, the first entry whose code
// the text begins with wins; an empty code matches nothing.
template <typename Entry, typename CodeOf>
long ScanFirstMatch(const std::vector<Entry>& list, std::string_view text, CodeOf code) {
    // The reference rule that every indexed lookup must reproduce is that the first entry in list
    // order wins, even when a later and longer code also matches. Example: for the list {"01",
    // "012"} and the text "0123", the scan stops at index 0, so the expected answer is the length
    // 2, not 3.
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string& c = code(list[i]);
        if (!c.empty() && text.size() >= c.size() && text.compare(0, c.size(), c) == 0) {
            return static_cast<long>(i);
        }
    }
    return -1;
}

// Gives the length of the longest stored code, or 0 for an empty list. The test compares the
// loader's Max*Len fields against this value and uses it to decide when a miss is final.
template <typename Entry, typename CodeOf>
int ScanMaxLength(const std::vector<Entry>& list, CodeOf code) {
    std::size_t longest = 0;
    for (const Entry& entry : list) {
        longest = std::max(longest, code(entry).size());
    }
    return static_cast<int>(longest);
}

// With no match, a text at least as long as the longest code can never match as more digits
// arrive, so the expected answer is -1. A shorter text may still grow into a code, so the answer
// is 0. Example: if the longest code is 4, "012" gives 0 and "0123" gives -1. For an empty list
// the length is 0, so every text, even an empty one, gives -1.
int Undecided(std::string_view text, int maxLength) {
    return text.size() >= static_cast<std::size_t>(maxLength) ? -1 : 0;
}

// These pick the code field of each entry type so the generic scans above can serve all five
// lists.
const auto kIPCode = [](const TIPPrefix& e) -> const std::string& { return e.IPPrefix; };
const auto kShortCode = [](const TShortTelNo& e) -> const std::string& { return e.ShortTelNo; };
const auto kAreaCode = [](const TAreaCode& e) -> const std::string& { return e.AreaCode; };
const auto kSegCode = [](const TMobilTelSeg& e) -> const std::string& { return e.CodeSeg; };
const auto kINetCode = [](const TINet& e) -> const std::string& { return e.CodeSeg; };

// For each of the five lookups, this derives the expected return from the plain scan. For lookups
// that fill a TTelAttr, it also checks that a hit writes the entry's fields and a miss leaves the
// preset value alone.
void ExpectLookupsMatchScan(const TTelRule& rule, std::string_view text) {
    SCOPED_TRACE(std::string("text \"") + std::string(text) + "\"");
    {
        long i = ScanFirstMatch(rule.IPPrefixs(), text, kIPCode);
        int expected = i >= 0 ? static_cast<int>(rule.IPPrefixs()[i].IPPrefix.size())
                              : Undecided(text, ScanMaxLength(rule.IPPrefixs(), kIPCode));
        EXPECT_EQ(rule.MatchIPPrefix(text), expected);
    }
    {
        TTelAttr attr;
        // This sentinel shows whether a miss leaves ServiceName as it was.
        attr.ServiceName = "before";
        long i = ScanFirstMatch(rule.ShortTelNos(), text, kShortCode);
        int expected = i >= 0 ? static_cast<int>(rule.ShortTelNos()[i].ShortTelNo.size())
                              : Undecided(text, ScanMaxLength(rule.ShortTelNos(), kShortCode));
        EXPECT_EQ(rule.MatchShortTelNo(text, attr), expected);
        EXPECT_EQ(attr.ServiceName, i >= 0 ? rule.ShortTelNos()[i].ServiceName : "before");
    }
    {
        TTelAttr attr;
        // -7 lies outside the 0..12 range the generator writes, so a stray write on a miss shows
        // up.
        attr.TelLength = -7;
        long i = ScanFirstMatch(rule.AreaCodes(), text, kAreaCode);
        int expected = i >= 0 ? static_cast<int>(rule.AreaCodes()[i].AreaCode.size())
                              : Undecided(text, ScanMaxLength(rule.AreaCodes(), kAreaCode));
        EXPECT_EQ(rule.MatchAreaCode(text, attr), expected);
        EXPECT_EQ(attr.TelLength, i >= 0 ? rule.AreaCodes()[i].TelLength : -7);
        EXPECT_EQ(attr.City, i >= 0 ? rule.AreaCodes()[i].City : "");
    }
    {
        long i = ScanFirstMatch(rule.MobilTelSegs(), text, kSegCode);
        // Unlike the others, this lookup returns the 1-based position of the entry, not a code
        // length. The undecided rule is fixed at two characters, whatever the segment lengths.
        // With no match, "13" gives 0 and "138" gives -1.
        int expected = i >= 0 ? static_cast<int>(i) + 1 : (text.size() > 2 ? -1 : 0);
        EXPECT_EQ(rule.MatchMobilSeg(text), expected);
    }
    {
        TTelAttr attr;
        long i = ScanFirstMatch(rule.INets(), text, kINetCode);
        // This lookup returns the matched entry's TelLength. A hit on an entry with TelLength 0
        // therefore returns the same 0 as an undecided text, and only the ServiceName check below
        // tells the two apart.
        int expected = i >= 0 ? rule.INets()[i].TelLength
                              : Undecided(text, ScanMaxLength(rule.INets(), kINetCode));
        EXPECT_EQ(rule.MatchINet(text, attr), expected);
        EXPECT_EQ(attr.ServiceName, i >= 0 ? rule.INets()[i].ServiceName : "");
    }
}

// Codes over a small alphabet so that prefixes, duplicates and codes that
// begin other codes are common; blank codes trim to nothing.
std::string RandomCode(std::mt19937& random) {
    // The length draw of 0..6 is taken modulo 6 plus 1, giving 1..6. Draws 0 and 6 both become 1,
    // so one-digit codes are the most common. Roughly one code in 31 is a lone blank. Digits come
    // only from 0-3, while texts also use 4 and x, so some texts match nothing.
    std::uniform_int_distribution<int> length(0, 6), digit(0, 3), blank(0, 30);
    if (blank(random) == 0) {
        return " ";
    }
    std::string code;
    for (int n = length(random) % 6 + 1; n > 0; --n) {
        code += static_cast<char>('0' + digit(random));
    }
    return code;
}

// Writes the five lists in a fixed order, each with 0..40 entries. The entry's countdown number
// goes into ServiceName or City, so a match can be traced to a single entry. MobilCodeSegs carries
// TelLength on the list element itself, not on its entries.
std::string RandomRuleDocument(std::mt19937& random) {
    std::uniform_int_distribution<int> count(0, 40), telLength(0, 12);
    std::string xml = "<DialRule>";
    auto list = [&](const char* name, const char* head, auto entry) {
        // head is extra attribute text placed inside the list's opening tag.
        xml += std::string("<") + name + head + ">";
        for (int n = count(random); n > 0; --n) {
            xml += "<i " + entry(n) + "/>";
        }
        xml += std::string("</") + name + ">";
    };
    list("IPPrefixs", "", [&](int n) {
        return "IPPrefix=\"" + RandomCode(random) + "\" ServiceName=\"ip" + std::to_string(n) +
               "\"";
    });
    list("ShortTelNos", "", [&](int n) {
        return "ShortTelNo=\"" + RandomCode(random) + "\" ServiceName=\"s" + std::to_string(n) +
               "\"";
    });
    list("AreaCodes", "", [&](int n) {
        return "AreaCode=\"" + RandomCode(random) + "\" TelLength=\"" +
               std::to_string(telLength(random)) + "\" Province=\"p\" City=\"c" +
               std::to_string(n) + "\"";
    });
    list("MobilCodeSegs", " TelLength=\"11\"", [&](int n) {
        return "CodeSeg=\"" + RandomCode(random) + "\" ServiceName=\"m" + std::to_string(n) + "\"";
    });
    list("iNets", "", [&](int n) {
        return "CodeSeg=\"" + RandomCode(random) + "\" TelLength=\"" +
               std::to_string(telLength(random)) + "\" ServiceName=\"n" + std::to_string(n) + "\"";
    });
    return xml + "</DialRule>";
}

TEST(NumberRulesIndex, LookupsEqualAFileOrderScanOnRandomRuleFiles) {
    // A fixed seed makes any failure repeat on the next run.
    std::mt19937 random(20261211);
    std::uniform_int_distribution<int> textLength(0, 9), symbol(0, 5);
    for (int file = 0; file < 300; ++file) {
        TTelRule rule;
        const std::string document = RandomRuleDocument(random);
        ASSERT_TRUE(rule.LoadFromMemory(document)) << document;
        // The cached maximum lengths must equal the longest stored code in each list, because the
        // undecided answers depend on them.
        EXPECT_EQ(rule.MaxIPPrefixLen, ScanMaxLength(rule.IPPrefixs(), kIPCode));
        EXPECT_EQ(rule.MaxShortTelNoLen, ScanMaxLength(rule.ShortTelNos(), kShortCode));
        EXPECT_EQ(rule.MaxAreaCodeLen, ScanMaxLength(rule.AreaCodes(), kAreaCode));
        EXPECT_EQ(rule.MaxINetLen, ScanMaxLength(rule.INets(), kINetCode));
        for (int t = 0; t < 300; ++t) {
            std::string text;
            // Texts hold 0..9 symbols, and the empty text is included.
            for (int n = textLength(random); n > 0; --n) {
                text += "01234x"[symbol(random)];
            }
            ExpectLookupsMatchScan(rule, text);
            // Stops at the first failing text and prints the whole rule document so the case can
            // be replayed.
            if (HasFailure()) {
                FAIL() << "rule file: " << document;
            }
        }
    }
}

TEST(NumberRulesIndex, FullSizeTableAgreesWithTheScan) {
    TTelRule rule;
    // This table is large enough that a scan is noticeably slower than an indexed lookup. The next
    // line confirms that the mobile segment list holds 500000 entries.
    ASSERT_TRUE(rule.LoadFromMemory(SyntheticRuleDocument(500000, 3000)));
    ASSERT_EQ(rule.MobilTelSegs().size(), 500000u);
    std::mt19937 random(7);
    // The segment indexes drawn reach beyond the 500000 loaded entries. Each text gets up to four
    // more digits appended.
    std::uniform_int_distribution<int> segment(0, 520000), area(0, 3100), tail(0, 9999);
    for (int n = 0; n < 200; ++n) {
        ExpectLookupsMatchScan(rule,
                               SyntheticMobilSeg(segment(random)) + std::to_string(tail(random)));
        ExpectLookupsMatchScan(rule,
                               SyntheticAreaCode(area(random)) + std::to_string(tail(random)));
    }
    // The last segment, found without a scan, is position 500000.
    EXPECT_EQ(rule.MatchMobilSeg(SyntheticMobilSeg(499999) + "1234"), 500000);
}

}  // namespace
