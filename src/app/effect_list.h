#pragma once
// `--list-effects`: the catalogue for scripts, one entry a line.

#include <string>

namespace kaleidra {

// Tab-separated: number (two digits), gallery name ("-" for an entry the
// gallery leaves out), "T" if a key stops it else "-", how it ends ("key":
// it waits for a key, "menu": it returns by itself, "run": it runs until a
// key), the answer the gallery
// types to its question ("-" for none), when the gallery shoots it (seconds
// after the entry, or "key" once it waits for a key), the menu text.
std::string effectListing();

}  // namespace kaleidra
