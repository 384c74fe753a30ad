// The record of the call on the line: who, when, what the number rules and the
// phone book said, and its recording.
#pragma once

#include <string>

#include "client/numberrules/TTelRule.h"
#include "platform/Clock.h"

namespace agent {

struct TCallRecord {
    int CallSeq = 0;  // counts the calls; stale caller-information answers are told by it
    int CallType = 0;
    int NumberKind = 0;
    std::string RawNumber;
    std::string TelNo;
    int RingCount = 0;
    std::string Digits;
    std::string GuidCall;
    platform::DateTime StartTalk;
    platform::DateTime EndTalk;
    std::string CompanyName, ClientName, Corp, Province, City;
    std::string urlHost, urlCaption, sNote;
    numberrules::TTelAttr TelAttr;
    std::string VocFileName;
    std::string VocFile;
};

}  // namespace agent
