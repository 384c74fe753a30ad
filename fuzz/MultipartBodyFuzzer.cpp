// The demo service's upload body. Input: the Content-Type, NUL, the body.
// Then the same two texts as the client's upload of a recording (its local
// file name and its bytes), which the service must read back as sent.
#include "client/service/RecordingUpload.h"
#include "fuzz/FuzzInput.h"
#include "tools/demo-service/src/MultipartBody.h"

using service::kMultipartDelimiter;
using service::MultipartHead;
using service::MultipartTail;

namespace {

bool Inside(std::string_view part, std::string_view whole) {
    return part.empty() || (part.data() >= whole.data() &&
                            part.data() + part.size() <= whole.data() + whole.size());
}

// A name the header's quoted filename can carry, and bytes that do not hold the delimiter line.
bool Sendable(std::string_view fileName, std::string_view content) {
    return fileName.find_first_of("\"\r\n") == std::string_view::npos &&
           content.find(std::string("\r\n") + kMultipartDelimiter) == std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto [contentType, body] = fuzzsupport::SplitAtNul(fuzzsupport::AsText(data, size));
    const demo::MultipartBody parsed = demo::ParseMultipartBody(contentType, body);
    for (const demo::MultipartPart& part : parsed.parts)
        fuzzsupport::Check(Inside(part.content, body), "a part's content lies inside the body");

    const std::string fileName(contentType);
    if (!Sendable(fileName, body))
        return 0;
    const std::string upload = MultipartHead(fileName) + std::string(body) + MultipartTail();
    const demo::MultipartBody received = demo::ParseMultipartBody("multipart/form-data", upload);
    const demo::MultipartPart* file = received.find("file1");
    fuzzsupport::Check(received.ok() && file && file->fileName == fileName && file->content == body,
                       "the client's upload is read with its file name and bytes as sent");
    return 0;
}
