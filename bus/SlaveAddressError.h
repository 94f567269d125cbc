#pragma once

#include <stdexcept>
#include <string>

// The address field holds no decimal integer, so no facade can be built for it.
class SlaveAddressError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
