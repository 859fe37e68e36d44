/*
 * Reads environment variables, and sets one for the length of a scope.
 */
#include "hosts/window/scoped_environment.h"

#include <cstdlib>

namespace kaleidra {

std::string environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

ScopedEnvironmentVariable::ScopedEnvironmentVariable(const char* name, const std::string& value)
    : name_(name) {
    // The destructor unsets the variable only if this setenv succeeded.
    if (!value.empty()) set_ = setenv(name_, value.c_str(), 1) == 0;
}

ScopedEnvironmentVariable::~ScopedEnvironmentVariable() {
    if (set_) unsetenv(name_);
}

}  // namespace kaleidra
