// The rule file, then one number classified against the rules it gave.
// Input: the number, NUL, the rule document.
#include "client/numberrules/TTelRule.h"
#include "fuzz/FuzzInput.h"

using numberrules::TTelAttr;
using numberrules::TTelRule;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto [number, document] = fuzzsupport::SplitAtNul(fuzzsupport::AsText(data, size));
    TTelRule rule;
    rule.LoadFromMemory(document, "DialRule.xml");
    std::string caller(number);
    TTelAttr callerAttr;
    rule.ClassifyCallerNumber(caller, callerAttr);
    // The dial pad classifies after every digit.
    TTelAttr dialledAttr;
    for (std::size_t n = 1; n <= number.size(); ++n)
        rule.ClassifyDialledNumber(std::string(number.substr(0, n)), dialledAttr);
    return 0;
}
