#pragma once
// The character grid as text: one UTF-8 line per row with every column kept,
// a line "--", then one line per row of two-digit hex attributes.

#include <string>

#include "machine/adapter/frame.h"

namespace kaleidra {

std::string formatTextDump(const Frame& frame);

}  // namespace kaleidra
