#include "CommandDispatcher.h"

#include <ostream>

void CommandDispatcher::Add(std::string name, std::string summary, Handler handler) {
    commands_.push_back({std::move(name), std::move(summary), std::move(handler)});
}

void CommandDispatcher::PrintUsage(std::ostream& stream) const {
    stream << "Usage: trelvik-cli COMMAND [ARGUMENTS]\n\nCommands:\n";
    for (const Command& command : commands_) {
        stream << "  " << command.name
               << std::string(12 - std::min<std::size_t>(command.name.size(), 11), ' ')
               << command.summary << '\n';
    }
    stream << "\n\"trelvik-cli COMMAND --help\" describes a command.\n";
}

int CommandDispatcher::Run(const std::vector<std::string>& arguments, std::ostream& out,
                           std::ostream& err) const {
    if (arguments.empty()) {
        PrintUsage(err);
        return kUsageError;
    }
    const std::string& name = arguments.front();
    if (name == "--help" || name == "-h" || name == "help") {
        PrintUsage(out);
        return 0;
    }
    for (const Command& command : commands_) {
        if (command.name == name) {
            return command.handler({arguments.begin() + 1, arguments.end()}, out, err);
        }
    }
    err << "trelvik-cli: unknown command \"" << name << "\"\n\n";
    PrintUsage(err);
    return kUsageError;
}
