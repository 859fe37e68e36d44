#pragma once
// The whole command line: reads the options, opens the front end, runs the
// program and writes what was asked for at its end.

#include <iosfwd>
#include <string>
#include <vector>

namespace kaleidra {

// Returns the exit status.
int runKaleidra(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace kaleidra
