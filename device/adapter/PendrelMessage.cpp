/*
 * Routes error text to one process-wide sink held in an atomic, so any thread may install it or
 * report through it.
 */
#include "device/adapter/PendrelMessage.h"

#include <atomic>
#include <cstdio>

namespace pendrel {

namespace {

std::atomic<TPendrelMessageSink> gSink{nullptr};

}  // namespace

void SetPendrelMessageSink(TPendrelMessageSink sink) {
    gSink.store(sink);
}

void ReportPendrelMessage(const std::string& text) {
    // Loaded once, so the sink checked is the sink called.
    const TPendrelMessageSink sink = gSink.load();
    if (sink != nullptr) {
        sink(text);
    } else {
        // With no sink installed, the text goes to standard error instead.
        PrintPendrelMessage(text);
    }
}

void PrintPendrelMessage(const std::string& text) {
    std::fprintf(stderr, "Pendrel: %s\n", text.c_str());
}

}  // namespace pendrel
