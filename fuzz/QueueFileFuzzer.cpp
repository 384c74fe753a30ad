// A queue file as the upload workers read it back, each entry converted to
// both record types. A record that was read survives being written again, in
// the journal's one-element form and in a queue file, as XmlSafeText keeps it.
#include "client/service/QueueFileXml.h"
#include "client/service/RecordFields.h"
#include "client/service/TTrdUploadTalkLog.h"
#include "fuzz/FuzzInput.h"

using callrecords::TTalkInfo;
using callrecords::TVocFileInfo;
using service::FieldFromXmlText;
using service::FieldToXmlText;
using service::kCallLogRoot;
using service::LoadQueueFile;
using service::SaveQueueFile;
using service::TalkInfoAttributes;
using service::TalkInfoFromFields;
using service::TFieldAttributes;
using service::TFieldValues;
using service::TQueueFileLoad;
using service::VocFileInfoAttributes;
using service::VocFileInfoFromFields;
using service::XmlSafeText;

namespace {

TFieldAttributes AsWritten(TFieldAttributes attributes) {
    for (auto& [name, value] : attributes)
        value = XmlSafeText(value);
    return attributes;
}

// The record's attributes read back through `read` (the journal or a queue
// file) and converted again must be what was written.
template <class Record, class ToAttributes, class FromFields, class ReadBack>
void CheckRoundTrip(const Record& record, ToAttributes toAttributes, FromFields fromFields,
                    ReadBack readBack) {
    const TFieldAttributes written = toAttributes(record);
    TFieldValues values;
    Record again;
    std::string error;
    fuzzsupport::Check(readBack(written, values) && fromFields(values, again, error) &&
                           toAttributes(again) == AsWritten(written),
                       "a record read back is the record written");
}

bool ThroughJournal(const TFieldAttributes& attributes, TFieldValues& values) {
    std::string error;
    return FieldFromXmlText(FieldToXmlText(attributes), values, error);
}

bool ThroughQueueFile(const TFieldAttributes& attributes, TFieldValues& values) {
    const std::string path = fuzzsupport::ScratchFolder() + "/saved.xml";
    std::string error;
    if (!SaveQueueFile(path, kCallLogRoot, {attributes}, error))
        return false;
    const TQueueFileLoad load = LoadQueueFile(path, kCallLogRoot);
    if (load.status != TQueueFileLoad::Status::Loaded || load.fields.size() != 1)
        return false;
    values = load.fields.front();
    return true;
}

template <class Record, class ToAttributes, class FromFields>
void CheckEntry(const TFieldValues& values, ToAttributes toAttributes, FromFields fromFields) {
    Record record;
    std::string error;
    if (!fromFields(values, record, error))
        return;
    CheckRoundTrip(record, toAttributes, fromFields, ThroughJournal);
    CheckRoundTrip(record, toAttributes, fromFields, ThroughQueueFile);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = fuzzsupport::WriteInputFile(fuzzsupport::AsText(data, size));
    const TQueueFileLoad load = LoadQueueFile(path, kCallLogRoot);
    for (const TFieldValues& values : load.fields) {
        CheckEntry<TTalkInfo>(values, TalkInfoAttributes, TalkInfoFromFields);
        CheckEntry<TVocFileInfo>(values, VocFileInfoAttributes, VocFileInfoFromFields);
    }
    return 0;
}
