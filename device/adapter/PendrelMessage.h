// Where the library's error messages go: to the sink installed (the library's
// message boxes), else as the line "Pendrel: <text>" on standard error.
#pragma once

#include <string>

namespace pendrel {

using TPendrelMessageSink = void (*)(const std::string& text);

// Any thread may report; install the sink before the box can notify.
void SetPendrelMessageSink(TPendrelMessageSink sink);
void ReportPendrelMessage(const std::string& text);

// Writes "Pendrel: <text>" to standard error.
void PrintPendrelMessage(const std::string& text);

}  // namespace pendrel
