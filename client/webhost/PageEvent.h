// Page events: the JavaScript call by which a call's page learns of the call.
#pragma once

#include <string>
#include <string_view>

namespace webhost {

// What a call's page is told.
enum class PageEvent {
    None,
    Ring,
    CallerId,
    CallInfo,
    Answer,
    Record,
    Onhook,
    Unanswer,
    Offhook,
    Dtmf,
};

// The event's code as the page receives it (0 to 9).
int PageEventCode(PageEvent event);

// "None", "Ring", "CallerID", ... for 0 to 9, "<code>" otherwise.
std::string PageEventName(PageEvent event);

// The text as the content of a single-quoted JavaScript string literal: backslash, quotes,
// line breaks, U+2028, U+2029 and the other control characters are escaped, so that the page
// receives exactly the given text. Bytes that are not UTF-8 become U+FFFD.
std::string EscapeJsString(std::string_view text);

// "onKTAEvent(code,handle,'params');" with the params escaped.
std::string FormatPageEvent(PageEvent event, int handle, std::string_view params);

}  // namespace webhost
