#pragma once

#include <optional>
#include <string>
#include <utility>

namespace vline {

// A value parsed from bytes or text, or the reason why it could not be parsed.
template <class T> class Parsed {
public:
    static Parsed success(T value) {
        Parsed p;
        p.value_ = std::move(value);
        return p;
    }
    static Parsed failure(std::string error) {
        Parsed p;
        p.error_ = std::move(error);
        return p;
    }

    explicit operator bool() const { return value_.has_value(); }
    const T& value() const { return *value_; }
    const T& operator*() const { return *value_; }
    const T* operator->() const { return &*value_; }
    const std::string& error() const { return error_; }

private:
    std::optional<T> value_;
    std::string error_;
};

} // namespace vline
