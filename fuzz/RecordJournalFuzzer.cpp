// A record journal replayed into the call-log queue, as at start-up after a crash.
#include "client/service/QueueFileRecovery.h"
#include "client/service/RecordFields.h"
#include "client/service/TTrdUploadTalkLog.h"
#include "fuzz/FuzzInput.h"

using callrecords::TTalkInfo;
using service::kCallLogRoot;
using service::RecoverQueue;
using service::TalkInfoFromFields;
using service::TFieldValues;
using service::TQueueFileTexts;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& journal = fuzzsupport::WriteInputFile(fuzzsupport::AsText(data, size));
    const TQueueFileTexts texts;
    // Replays the journal into a queue file in the scratch folder, with the default texts. Each
    // entry goes through TalkInfoFromFields. For an entry that fails, the second callback returns
    // the conversion's own error text unchanged.
    RecoverQueue<TTalkInfo>(
        journal, fuzzsupport::ScratchFolder() + "/TACallLogs.xml", kCallLogRoot, texts,
        [](const TFieldValues& values, TTalkInfo& info, std::string& error) {
            return TalkInfoFromFields(values, info, error);
        },
        [](const TTalkInfo&, const std::string& error) { return error; });
    return 0;
}
