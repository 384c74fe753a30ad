// A queue file as the upload workers read it back, each entry converted to
// both record types.
#include "client/service/QueueFileXml.h"
#include "client/service/RecordFields.h"
#include "client/service/TTrdUploadTalkLog.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = fuzzsupport::WriteInputFile(fuzzsupport::AsText(data, size));
    const TQueueFileLoad load = LoadQueueFile(path, kCallLogRoot);
    for (const TFieldValues& values : load.fields) {
        std::string error;
        TTalkInfo talk;
        TalkInfoFromFields(values, talk, error);
        TVocFileInfo voc;
        VocFileInfoFromFields(values, voc, error);
    }
    return 0;
}
