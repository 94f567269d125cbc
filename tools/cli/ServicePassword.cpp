#include "ServicePassword.h"

#include "Interruption.h"
#include "Texts.h"

#include <csignal>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <string>

namespace service_password {

namespace {

// Turns the terminal's echo off for its lifetime and restores what it found, also when the
// reading ends early.
class EchoOff {
public:
    EchoOff() {
        if (tcgetattr(STDIN_FILENO, &saved_) == 0) {
            termios silent = saved_;
            silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            silent.c_lflag |= ECHONL;
            active_ = tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent) == 0;
        }
    }
    ~EchoOff() {
        if (active_) {
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
        }
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    termios saved_{};
    bool active_ = false;
};

} // namespace

std::optional<QString> Obtain(std::ostream& prompt) {
    if (const char* fromEnvironment = std::getenv(kVariable)) {
        return QString::fromLocal8Bit(fromEnvironment);
    }
    if (!isatty(STDIN_FILENO)) {
        return std::nullopt;
    }
    prompt << (Texts::english() ? "Password: " : "Passwort: ") << std::flush;
    // Ctrl+C must end the reading, not wait for the line: the read is not restarted after the
    // signal, and the echo comes back before the command ends.
    struct sigaction previous {};
    sigaction(SIGINT, nullptr, &previous);
    struct sigaction interrupting = previous;
    interrupting.sa_flags &= ~SA_RESTART;
    sigaction(SIGINT, &interrupting, nullptr);
    std::string line;
    bool read = false;
    {
        const EchoOff echoOff;
        read = static_cast<bool>(std::getline(std::cin, line));
    }
    if (!interruption::requested()) {
        sigaction(SIGINT, &previous, nullptr);
    }
    if (!read) {
        return std::nullopt;
    }
    return QString::fromLocal8Bit(line);
}

} // namespace service_password
