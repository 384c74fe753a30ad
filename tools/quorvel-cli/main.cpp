// quorvel-cli: tools for the people who look after a client installation.
#include <cstring>
#include <iostream>

#include "AgentCommand.h"
#include "NumbersCommand.h"
#include "QueueCommand.h"

using cli::RunAgentCommand;
using cli::RunNumbersCommand;
using cli::RunQueueCommand;

namespace {

// Prints the same text to stdout for help and to stderr for errors.
void PrintUsage(std::ostream& out) {
    out << "usage:\n"
           "  quorvel-cli numbers --rules FILE [--area-code CODE] [--local-length N]\n"
           "                      (--caller | --dialled) [NUMBER...]\n"
           "      Classifies each number (the arguments, or one per line from standard\n"
           "      input) as the agent does; prints one JSON object per line.\n"
           "  quorvel-cli agent [--program-dir DIR] [--data-dir DIR] [--verbose]\n"
           "                    [--sign-in HOST:PORT --agent-id N --password P [--app-id N]\n"
           "                     [--account A] [--org O] [--name N]]\n"
           "      Runs the agent headless with the device library and the rules of the\n"
           "      program folder; prints every agent event as MyEvt<TAB>iParam<TAB>sParam\n"
           "      and hands lines \"sim KIND TEXT\" from standard input to SimulateEvent.\n"
           "      --sign-in signs the agent in with the service at HOST:PORT first and\n"
           "      runs it signed in: caller look-ups, recordings, call-log and recording\n"
           "      uploads. --verbose copies the workers' log lines to standard error.\n"
           "  quorvel-cli queue [--data-dir DIR]\n"
           "      Lists the call logs and recordings waiting for upload in the data folder\n"
           "      (a running client's too; nothing is changed), oldest first, and a last\n"
           "      line of totals.\n";
}

}  // namespace

int main(int argc, char** argv) {
    // Only the first argument is checked for help. No argument at all prints usage to stderr with
    // status 2, while --help or -h print to stdout with status 0.
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        PrintUsage(argc < 2 ? std::cerr : std::cout);
        return argc < 2 ? 2 : 0;
    }
    const std::string command = argv[1];
    if (command == "numbers")
        return RunNumbersCommand(argc - 2, argv + 2, std::cin, std::cout, std::cerr);
    if (command == "agent")
        return RunAgentCommand(argc, argv);
    if (command == "queue")
        return RunQueueCommand(argc - 2, argv + 2, std::cout, std::cerr);
    // Any other first argument gives a message, the usage and status 2.
    std::cerr << "quorvel-cli: unknown command \"" << command << "\"\n";
    PrintUsage(std::cerr);
    return 2;
}
