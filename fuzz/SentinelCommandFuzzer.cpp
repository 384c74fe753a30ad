// The address a page navigates to, read as a sentinel command; then the input
// as the command text after the sentinel, where the numbers and the text read
// must be those of the JSON sent.
#include <nlohmann/json.hpp>

#include "client/webhost/PageBridgeProtocol.h"
#include "client/webhost/SentinelCommand.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzzsupport::AsText(data, size);
    webhost::TSentinelCommand command;
    std::string reason;
    webhost::ParseSentinelUrl(input, command, reason);

    const std::string url =
        "http://" + std::string(webhost::kPageBridgeSentinel) + std::string(input);
    if (webhost::ParseSentinelUrl(url, command, reason) != webhost::SentinelParse::Command)
        return 0;
    const auto sent = nlohmann::json::parse(webhost::PercentDecodeLenient(input), nullptr, false);
    // Numbers compare as text: the library's own comparison wraps large unsigned numbers.
    fuzzsupport::Check(sent.at("HandleID").dump() == std::to_string(command.HandleID) &&
                           sent.at("ActID").dump() == std::to_string(command.ActID) &&
                           sent.at("sParam") == nlohmann::json(command.sParam),
                       "the command read is the command sent");
    return 0;
}
