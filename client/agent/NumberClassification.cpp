/*
 * Turns the dial rules into the agent's per-call number classification. NewCallTelAttr seeds a
 * TTelAttr at the start of a call. ClassifyIncomingNumber and AdvanceDialledNumber hand the number
 * and that attribute to the rule object. DialledTelNo then trims the consumed lead from the
 * dialled digits, and NumberEventText formats the result for the event. With a null rule pointer
 * the attribute keeps what it was given.
 */
#include "client/agent/NumberClassification.h"

#include <algorithm>
#include <cstdio>

namespace agent {

using numberrules::TLocalInfo;
using numberrules::TTelAttr;
using numberrules::TTelRule;

TTelAttr NewCallTelAttr(const TLocalInfo& local, int localTelLength) {
    TTelAttr attr;
    attr.Stage = 0;
    attr.TelType = 0;
    // The three Can flags start true and every length starts at zero, so the rules begin from
    // stage 0 with nothing ruled out.
    attr.CanShort = attr.CanMobile = attr.CanINet = true;
    attr.IPPrefixLen = attr.AreaCodeLen = attr.NumberPos = attr.NumberLen = 0;
    attr.Province = local.Province;
    attr.City = local.City;
    attr.ServiceName.clear();
    attr.TelLength = localTelLength;
    return attr;
}

void ClassifyIncomingNumber(const TTelRule* rules, const TLocalInfo& local, std::string& telNo,
                            TTelAttr& attr) {
    // Set before the rules run, so a caller that no rule matches keeps type 2 and the local
    // province and city instead of whatever attr held before.
    attr.TelType = 2;
    attr.Province = local.Province;
    attr.City = local.City;
    if (rules)
        rules->ClassifyCallerNumber(telNo, attr);
}

bool AdvanceDialledNumber(const TTelRule* rules, const std::string& digits, TTelAttr& attr) {
    if (rules)
        rules->ClassifyDialledNumber(digits, attr);
    return attr.Stage == 4;
}

std::string DialledTelNo(const std::string& digits, const TTelAttr& attr) {
    // Type 3 strips up to NumberPos; any other type strips up to IPPrefixLen. For example,
    // "1795113800001111" with IPPrefixLen 5 gives "13800001111". A negative count acts as 0, and a
    // count at or past the end gives "".
    const int consumed = attr.TelType == 3 ? attr.NumberPos : attr.IPPrefixLen;
    const std::size_t k = static_cast<std::size_t>(std::max(consumed, 0));
    return k >= digits.size() ? std::string() : digits.substr(k);
}

namespace {
std::string TypeAndName(int telType, const std::string& name) {
    // 16 bytes hold two bars, the longest int and the terminator.
    char buf[16];
    std::snprintf(buf, sizeof buf, "|%d|", telType);
    return buf + name;
}
}  // namespace

std::string NumberEventText(int numberKind, const std::string& telNo, const TTelAttr& attr) {
    // For an outside caller with TelType 2, Province "A" and City "B" and no service name, "123"
    // becomes "123|2|AB".
    switch (numberKind) {
        case kNumberOutsideCaller:
            if (attr.TelType == 1)
                return telNo + TypeAndName(1, attr.ServiceName);
            return telNo + TypeAndName(attr.TelType, attr.Province + attr.City + attr.ServiceName);
        case kNumberOutgoingOutside:
            return telNo + TypeAndName(attr.TelType, attr.ServiceName.empty()
                                                         ? attr.Province + attr.City
                                                         : attr.ServiceName);
        default:
            return telNo;
    }
}

}  // namespace agent
