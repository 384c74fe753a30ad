/*
 * Turns the argument list into DemoServiceOptions, a help request or an error text, and also
 * supplies the usage text and the default data folder. ParseCommandLine reads arguments in pairs:
 * apart from -h/--help, every option consumes the next argument as its value, and the first
 * problem stops parsing with the error set. All --offer-version values are gathered into one JSON
 * array and handed over as a single startup setting, which DemoService::start later checks and
 * writes to the database.
 */
#include "tools/demo-service/src/CommandLine.h"

#include <cstdlib>

#include "platform/Text.h"
#include "tools/demo-service/src/JsonText.h"
#include "tools/demo-service/src/VersionDocument.h"

namespace demo {

std::string UsageText() {
    return "usage: quorvel-demo-service [--port 8081] [--bind 127.0.0.1] [--db FILE]\n"
           "                            [--data-dir DIR] [--max-upload-bytes N]\n"
           "                            [--offer-version PATH=VER]...\n"
           "  --port 0 binds to any free port; the port is printed as\n"
           "  \"listening on HOST:PORT\" once the service accepts connections.\n"
           "  --offer-version announces version VER (a.b.c.d) of the file PATH, relative to\n"
           "  the client's program folder, in the version document.\n"
           "  --tls-cert and --tls-key (PEM files) serve HTTPS instead of HTTP; the version\n"
           "  document then names the service as https://HOST.\n";
}

// Each variable counts only when it is set and non-empty; without either, the folder is relative
// to the current directory.
std::string DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::string(xdg) + "/quorvel-demo-service";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/quorvel-demo-service";
    return "quorvel-demo-service-data";
}

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine result;
    // Set before the loop so that a later --data-dir overrides it.
    result.options.dataDir = DefaultDataDir();
    Json offered = Json::array();
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "-h" || arg == "--help") {
            result.help = true;
            return result;
        }
        // Every option other than help needs a following value, so an unknown flag at the very end
        // gets this combined message rather than the "unknown option" one below.
        if (i + 1 >= args.size()) {
            result.error = "unknown option or missing value: " + arg;
            return result;
        }
        const std::string& value = args[++i];
        if (arg == "--port") {
            // Non-numeric text gives -1 and so falls into the range error; 0 is kept and means any
            // free port.
            const int port = platform::StrToIntDef(value, -1);
            if (port < 0 || port > 65535) {
                result.error = "--port needs a number from 0 to 65535";
                return result;
            }
            result.options.port = port;
        } else if (arg == "--bind") {
            result.options.bindAddress = value;
        } else if (arg == "--db") {
            result.options.dbPath = value;
        } else if (arg == "--data-dir") {
            result.options.dataDir = value;
        } else if (arg == "--max-upload-bytes") {
            // An unparsable value gives an empty result; zero and negative sizes are refused too.
            const auto n = platform::ParseInt64(value);
            if (!n || *n <= 0) {
                result.error = "--max-upload-bytes needs a positive number";
                return result;
            }
            result.options.maxUploadBytes = static_cast<std::size_t>(*n);
        } else if (arg == "--tls-cert") {
            result.options.tlsCert = value;
        } else if (arg == "--tls-key") {
            result.options.tlsKey = value;
        } else if (arg == "--offer-version") {
            const auto eq = value.rfind('=');
            if (eq == std::string::npos || eq == 0 || eq + 1 == value.size()) {
                result.error = "--offer-version needs PATH=VER";
                return result;
            }
            offered.push_back({{"Ver", value.substr(eq + 1)}, {"Path", value.substr(0, eq)}});
        } else {
            result.error = "unknown option: " + arg;
            return result;
        }
    }
    // Exactly one of the two is an error; neither means plain HTTP.
    if (result.options.tlsCert.empty() != result.options.tlsKey.empty()) {
        result.error = "--tls-cert and --tls-key go together";
        return result;
    }
    // Without any --offer-version no setting is added, so start leaves the stored offered versions
    // as they were.
    if (!offered.empty())
        result.options.settings.emplace_back(kSettingOfferedVersions, DumpJson(offered));
    return result;
}

}  // namespace demo
