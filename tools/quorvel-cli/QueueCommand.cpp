/*
 * Lists what waits for upload in one data folder. Arguments are read first, then the folder is
 * resolved, either the one given or the default one. ReadUploadBacklog then reads it once. Each
 * call log and then each recording is printed as a tab-separated line, in the order the backlog
 * holds them. A totals line with the earliest waiting time follows. The backlog's problems go to
 * `err` last, so whatever could be read is still listed, and they decide between status 0 and 1.
 */
#include "QueueCommand.h"

#include <sys/stat.h>

#include <optional>
#include <ostream>
#include <string>

#include "client/callrecords/CallTypeName.h"
#include "client/core/Configuration.h"
#include "client/service/RecordFields.h"
#include "client/service/UploadBacklog.h"
#include "platform/Paths.h"

namespace cli {

using callrecords::CallTypeName;
using callrecords::TTalkInfo;
using callrecords::TVocFileInfo;
using core::DataFolder;
using core::InitDataFolder;
using service::QueueDateTimeText;
using service::ReadUploadBacklog;
using service::TUploadBacklog;
using service::WaitingSince;

namespace {

// A recording whose file is gone is shown with this text instead of a size, so the listing goes
// on. A 1234-byte file gives "1234 字节".
std::string SizeText(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return "文件不存在";
    return std::to_string(static_cast<long long>(st.st_size)) + " 字节";
}

// WaitingSince gives recordings an optional time, and "-" stands for none.
std::string SinceText(const std::optional<platform::DateTime>& since) {
    return since ? QueueDateTimeText(*since) : std::string("-");
}

// Keeps the smallest time by toMsecs. An empty `t` changes nothing, and the first present time is
// taken as it is.
void Earliest(std::optional<platform::DateTime>& earliest,
              const std::optional<platform::DateTime>& t) {
    if (t && (!earliest || t->toMsecs() < earliest->toMsecs()))
        earliest = t;
}

}  // namespace

int RunQueueCommand(int argc, char** args, std::ostream& out, std::ostream& err) {
    std::string folder;
    for (int i = 0; i < argc; ++i) {
        const std::string a = args[i];
        // `--data-dir` as the last argument, with no value after it, falls to the unknown-argument
        // branch, as does any other argument; both give status 2.
        if (a == "--data-dir" && i + 1 < argc) {
            folder = args[++i];
        } else {
            err << "quorvel-cli queue: unknown argument \"" << a << "\"\n"
                << "usage: quorvel-cli queue [--data-dir DIR]\n";
            return 2;
        }
    }
    // An empty folder, given or not, means the default data folder.
    if (folder.empty()) {
        if (!InitDataFolder("Quorvel")) {
            err << "quorvel-cli queue: no data folder\n";
            return 2;
        }
        folder = DataFolder();
    }
    if (!platform::FolderExists(folder)) {
        err << "quorvel-cli queue: no such folder " << folder << "\n";
        return 2;
    }
    // `folder` cannot be empty here, so back() is defined. The added '/' also shows in the totals
    // line.
    if (folder.back() != '/')
        folder += '/';

    const TUploadBacklog backlog = ReadUploadBacklog(folder);
    std::optional<platform::DateTime> earliest;
    for (const TTalkInfo& t : backlog.callLogs) {
        // For call logs WaitingSince returns a time, not an optional, so every call-log line has
        // one.
        const platform::DateTime since = WaitingSince(t);
        Earliest(earliest, since);
        out << "话单\t" << QueueDateTimeText(since) << "\t" << CallTypeName(t.TalkType) << "\t"
            << t.CallerID << "\t" << t.guidVocID << "\n";
    }
    for (const TVocFileInfo& v : backlog.recordings) {
        const auto since = WaitingSince(v);
        Earliest(earliest, since);
        out << "录音\t" << SinceText(since) << "\t" << SizeText(v.locFile) << "\t" << v.locFile
            << "\t" << v.guidVocID << "\n";
    }
    out << "共 " << backlog.callLogs.size() << " 条话单 " << backlog.recordings.size()
        << " 个录音等待上传";
    // With no times at all, for example an empty folder, the line ends without ",最早".
    if (earliest)
        out << ",最早 " << QueueDateTimeText(*earliest);
    out << " (" << folder << ")\n";
    for (const std::string& problem : backlog.problems)
        err << "quorvel-cli queue: " << problem << "\n";
    return backlog.problems.empty() ? 0 : 1;
}

}  // namespace cli
