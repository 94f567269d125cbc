#include "ServicePassword.h"

#include "Texts.h"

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
    std::string line;
    {
        const EchoOff echoOff;
        if (!std::getline(std::cin, line)) {
            return std::nullopt;
        }
    }
    return QString::fromLocal8Bit(line);
}

} // namespace service_password
