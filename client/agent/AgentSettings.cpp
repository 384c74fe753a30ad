/*
 * Fills a TAgentSettings from the BizAgent settings table, trimming the text values and deciding
 * between a direct and an extension line.
 */
#include "client/agent/AgentSettings.h"

#include <exception>

#include "client/core/SettingsTable.h"
#include "platform/Text.h"

namespace agent {

namespace settings = core::settings;

void LoadAgentSettings(TAgentSettings& s, std::string& error) {
    try {
        s.Host = settings::kHostForAgent.Read();
        s.Port = settings::kPortForAgent.Read();
        s.AreaCode = platform::Trim(settings::kAreaCodeForAgent.Read());
        s.LocalTelLength = settings::kLocalTelLengthForAgent.Read();
        // Any stored line type other than 1, including 0 or 2, becomes 0.
        s.LineType = settings::kLineTypeForAgent.Read() == 1 ? 1 : 0;
        if (s.LineType == 1) {
            s.PrefixDTMF = platform::Trim(settings::kPrefixDTMFForAgent.Read());
            // PrefixCID is still read below, so an extension line downgraded here keeps its caller
            // prefix.
            if (s.PrefixDTMF.empty())
                s.LineType = 0;
            s.PrefixCID = platform::Trim(settings::kPrefixCIDForAgent.Read());
        } else {
            s.PrefixDTMF.clear();
            s.PrefixCID.clear();
        }
        s.ExtNoLen = settings::kExtNoLenForAgent.Read();
    } catch (const std::exception& e) {
        error = e.what();
    }
}

}  // namespace agent
