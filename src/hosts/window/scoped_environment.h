#pragma once
// The window's start tells SDL's libraries of shortcuts through the
// environment, for as long as SDL starts and no longer.

#include <string>

namespace kaleidra {

// The variable's value, "" where it is not set.
std::string environmentValue(const char* name);

// While it lives, `name` is `value` (nothing is set for an empty value);
// afterwards it is unset again. Only for variables that were not set.
class ScopedEnvironmentVariable {
public:
    ScopedEnvironmentVariable(const char* name, const std::string& value);
    ~ScopedEnvironmentVariable();
    ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

private:
    const char* name_;
    bool set_ = false;
};

}  // namespace kaleidra
