/*
 * Answers the web application's requests from the database, its settings and the bundled web
 * files. A few fixed paths get data or status answers, each built by one helper in the unnamed
 * namespace. Any other path is mapped to a bundled web file, either through the page table or as a
 * single name under "/web/". ServeWebRequest is the only entry point. When it returns nothing, the
 * path is not the web application's and the caller can try other handlers.
 */
#include "tools/demo-service/src/WebPages.h"

#include <fstream>
#include <iterator>
#include <map>

#include "platform/Text.h"
#include "tools/demo-service/src/ApiMessages.h"
#include "tools/demo-service/src/JsonText.h"
#include "tools/demo-service/src/QueryParams.h"
#include "tools/demo-service/src/VersionDocument.h"
#include "tools/demo-service/src/WebAssets.h"

namespace demo {

namespace {

// Page addresses and the web file each one serves.
const std::map<std::string, std::string, std::less<>>& PageFiles() {
    // Built once, on the first call, as a function-local static. Several addresses share one file:
    // both call-list paths serve CallList.html, and "/" and the About address both serve
    // About.html.
    static const std::map<std::string, std::string, std::less<>> pages = {
        {"/", "About.html"},
        {kRingPagePath, "CallPopup.html"},
        {kHomePagePath, "Home.html"},
        {"/Modules/PhoneBook.aspx", "PhoneBook.html"},
        {"/Modules/About.aspx", "About.html"},
        {kTalkListPath, "CallList.html"},
        {kMissCallPath, "CallList.html"},
        {kPlayerPath, "Player.html"},
    };
    return pages;
}

// Every JSON answer goes out with the UTF-8 JSON content type, and DumpJson writes its text.
WebResponse JsonResponse(int status, const Json& j) {
    return {status, "application/json; charset=utf-8", DumpJson(j)};
}

// The query is parsed from the raw target, and a parse failure answers 400 with kStateBadRequest
// and the parser's error. AgentID falls back to 0 when it is missing or not a number. Missed
// selects missed calls only when it is exactly "1". Both values go straight to db.callLogs.
WebResponse CallLogData(DemoDatabase& db, std::string_view target) {
    const QueryParams params = QueryParams::Parse(target);
    if (!params.ok())
        return JsonResponse(400, {{"State", kStateBadRequest}, {"Message", params.error()}});
    const int agentId = platform::StrToIntDef(params.value("AgentID"), 0);
    const bool missed = params.value("Missed") == "1";
    Json rows = Json::array();
    for (const auto& c : db.callLogs(agentId, missed)) {
        // HasRecording looks up the recording only when the row has a VocID, so a row without one
        // answers false without a lookup.
        rows.push_back({{"ID", c.id},
                        {"ReceivedAt", c.receivedAt},
                        {"AgentID", c.agentId},
                        {"UserName", c.userName},
                        {"TeleNumber", c.teleNumber},
                        {"TalkType", c.talkType},
                        {"StartTime", c.startTime},
                        {"StopTime", c.stopTime},
                        {"VocID", c.vocId},
                        {"HasRecording", !c.vocId.empty() && db.findRecording(c.vocId).has_value()},
                        {"ClientName", c.clientName},
                        {"CompanyName", c.companyName},
                        {"Province", c.province},
                        {"City", c.city}});
    }
    return JsonResponse(200, {{"State", kStateOk}, {"CallLogs", rows}});
}

// Lists the whole phone book with no filtering, and the note goes out under the key sNote.
WebResponse PhoneBookData(DemoDatabase& db) {
    Json rows = Json::array();
    for (const auto& p : db.phoneBook()) {
        rows.push_back({{"TeleNumber", p.teleNumber},
                        {"ClientName", p.clientName},
                        {"CompanyName", p.companyName},
                        {"Province", p.province},
                        {"City", p.city},
                        {"Corp", p.corp},
                        {"sNote", p.note}});
    }
    return JsonResponse(200, {{"State", kStateOk}, {"PhoneBook", rows}});
}

// Failures answer in plain text: 400 on a bad query and 404 when no recording row matches vocID. A
// row whose stored file cannot be opened also gets 404. Otherwise the whole file is read into
// memory and sent as audio/mpeg.
WebResponse RecordingData(DemoDatabase& db, std::string_view target) {
    const QueryParams params = QueryParams::Parse(target);
    if (!params.ok())
        return {400, "text/plain; charset=utf-8", params.error()};
    const auto recording = db.findRecording(params.value("vocID"));
    if (!recording)
        return {404, "text/plain; charset=utf-8", "no recording with that vocID"};
    std::ifstream in(recording->storedPath, std::ios::binary);
    if (!in)
        return {404, "text/plain; charset=utf-8", "the recording file is missing"};
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return {200, "audio/mpeg", std::move(content)};
}

}  // namespace

// The fixed data paths are checked first, in order, so a data path never falls through to the page
// table or to a web file.
std::optional<WebResponse> ServeWebRequest(DemoDatabase& db, const std::string& path,
                                           std::string_view target) {
    if (path == kProbePath)
        return WebResponse{200, "text/plain; charset=utf-8", "OK"};
    if (path == kCallLogDataPath)
        return CallLogData(db, target);
    if (path == kPhoneBookDataPath)
        return PhoneBookData(db);
    if (path == kRecordingDataPath)
        return RecordingData(db, target);
    // The event needs no answer body, hence the empty 204.
    if (path == kPageEventPath)
        return WebResponse{204, "text/plain; charset=utf-8", ""};
    if (path == kPopupOptionsPath) {
        // A missing setting gives autopilot off and keep-events on; for both, any value other than
        // "1" counts as off.
        const bool autopilot = db.setting(kSettingPopupAutopilot).value_or("0") == "1";
        const bool keepEvents = db.setting(kSettingPopupKeepEvents).value_or("1") == "1";
        return JsonResponse(
            200, {{"State", kStateOk}, {"Autopilot", autopilot}, {"KeepEvents", keepEvents}});
    }

    std::string file;
    if (const auto page = PageFiles().find(path); page != PageFiles().end()) {
        file = page->second;
    } else if (path.rfind("/web/", 0) == 0 && path.find('/', 5) == std::string::npos) {
        file = path.substr(5);
    } else {
        return std::nullopt;
    }
    // A mapped name with no bundled file still yields nothing rather than a 404, leaving the
    // answer to the caller.
    auto text = WebFileText(file);
    if (!text)
        return std::nullopt;
    return WebResponse{200, ContentTypeOf(file), std::move(*text)};
}

}  // namespace demo
