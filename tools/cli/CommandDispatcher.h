#pragma once

#include "ExitStatus.h"

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

// The commands of trelvik-cli by name. Each command gets the arguments after its name and
// returns the program's exit status.
class CommandDispatcher {
public:
    // Exit status for a wrong command line or an input that cannot be used.
    static constexpr int kUsageError = exit_status::kUsage;

    using Handler = std::function<int(const std::vector<std::string>& arguments, std::ostream& out,
                                      std::ostream& err)>;

    void Add(std::string name, std::string summary, Handler handler);
    // Runs the command. Output that did not reach standard output ends with a message, and with
    // exit status 1 where the command itself succeeded.
    int Run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) const;

private:
    int dispatch(const std::vector<std::string>& arguments, std::ostream& out,
                 std::ostream& err) const;
    void PrintUsage(std::ostream& stream) const;

    struct Command {
        std::string name;
        std::string summary;
        Handler handler;
    };
    std::vector<Command> commands_;
};
