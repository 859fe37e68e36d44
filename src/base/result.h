#pragma once
// The one way fallible work reports back, where failing is an ordinary
// outcome (opening a front end, writing a file, reading the command line):
// a value, or an error with a message that can be shown as it is. The
// program's own ends unwind as exceptions instead (see failure.h).

#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace kaleidra {

struct Error {
    std::string message;  // one line, ready for "kaleidra: <message>"
};

template <typename T, typename E = Error>
class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit
    Result(E error) : state_(std::in_place_index<1>, std::move(error)) {}  // NOLINT: implicit

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() {
        assert(ok() && "value() of a failed result");
        return std::get<0>(state_);
    }
    const T& value() const {
        assert(ok() && "value() of a failed result");
        return std::get<0>(state_);
    }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    const E& error() const {
        assert(!ok() && "error() of a result that holds a value");
        return std::get<1>(state_);
    }

private:
    std::variant<T, E> state_;
};

// Success without a value.
struct Done {};
using Status = Result<Done>;
inline Status done() { return Done{}; }

}  // namespace kaleidra
