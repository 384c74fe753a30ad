// DODivazev: the stand-in for the upgrader. It is started with the full path
// of the running client and the version document (with every double quote as
// the character 0x05); it writes both to its log and lists what it would
// install, and installs nothing.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

namespace {

// DODIVAZEV_LOG, else DODivazev.log in the temp folder.
std::string LogPath() {
    if (const char* p = std::getenv("DODIVAZEV_LOG"); p && *p)
        return p;
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/DODivazev.log";
}

std::string Now() {
    char buf[32];
    const std::time_t t = std::time(nullptr);
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", std::localtime(&t));
    return buf;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: DODivazev <client program> <version document>\n";
        return 2;
    }
    const std::string program = argv[1];
    std::string document = argv[2];
    std::ofstream log(LogPath(), std::ios::app);
    log << "[" << Now() << "] program: " << program << "\n";
    log << "[" << Now() << "] document: " << document << "\n";

    for (char& c : document) {
        if (c == '\x05')
            c = '"';
    }
    std::string report;
    const auto json = nlohmann::json::parse(document, nullptr, false);
    const auto items = json.is_object() ? json.find("RodiZeradUpgradeInfo") : json.end();
    if (!json.is_object() || items == json.end() || !items->is_array()) {
        report = "the version document lists no files\n";
    } else {
        for (const auto& item : *items) {
            if (!item.is_object())
                continue;
            report += "would install " + item.value("Path", std::string("?")) + " version " +
                      item.value("Ver", std::string("?")) + "\n";
        }
    }
    std::cout << "DODivazev for " << program << ":\n" << report;
    log << report;
    return log ? 0 : 1;
}
