// The demo service's upload body. Input: the Content-Type, NUL, the body.
#include "fuzz/FuzzInput.h"
#include "tools/demo-service/src/MultipartBody.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto [contentType, body] = fuzzsupport::SplitAtNul(fuzzsupport::AsText(data, size));
    const demo::MultipartBody parsed = demo::ParseMultipartBody(contentType, body);
    for (const demo::MultipartPart& part : parsed.parts) {
        // Every part's content must lie inside the body.
        if (!part.content.empty() &&
            (part.content.data() < body.data() ||
             part.content.data() + part.content.size() > body.data() + body.size()))
            __builtin_trap();
    }
    parsed.find("file");
    return 0;
}
