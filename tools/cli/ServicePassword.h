#pragma once

#include <QString>

#include <iosfwd>
#include <optional>

// The service password for the motor data: from the environment variable, or asked for on the
// terminal with the echo off. Never from the command line, where other users see it in the
// process list and the shell keeps it in its history.
namespace service_password {

inline constexpr const char* kVariable = "TRELVIK_SERVICE_PASSWORD";

// The password from the variable if it is set, else the one typed on the terminal (the prompt
// goes to prompt); none when the variable is unset and standard input is no terminal, or the
// terminal closed or Ctrl+C came before a line was read.
std::optional<QString> Obtain(std::ostream& prompt);

} // namespace service_password
