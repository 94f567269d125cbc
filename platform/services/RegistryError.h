#pragma once

#include <stdexcept>
#include <string>

// A registry value that a caller read without testing for it first. Callers either test with
// Registry::valueExists() or let the error reach the exception display.
class RegistryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
