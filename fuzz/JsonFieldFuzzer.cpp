// GetJsonField and GetJsonText on the answers that are read with them: the agent
// sign-in (M=1000) and the caller information (M=1001), and on any key.
// Input: a key, NUL, the answer.
#include "client/service/JsonField.h"
#include "fuzz/FuzzInput.h"
#include "platform/Text.h"

using service::GetJsonField;
using service::GetJsonText;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto [key, answer] = fuzzsupport::SplitAtNul(fuzzsupport::AsText(data, size));
    static const char* const kKeys[] = {"State",      "GUID",        "Province", "City",
                                        "ClientName", "CompanyName", "Corp",     "urlHost",
                                        "urlCaption", "sNote"};
    for (const char* known : kKeys)
        GetJsonText(answer, known);
    platform::StrToIntDef(GetJsonField(answer, "State"), -1);
    GetJsonText(answer, key);
    return 0;
}
