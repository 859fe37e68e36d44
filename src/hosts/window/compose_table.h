#pragma once
// Opening the input method, libX11 parses the locale's whole Compose file
// (half a megabyte for UTF-8, about 13 ms) wherever it has no cache of it:
// at every start as root, which it keeps no cache for, and at a user's
// first. Of its 5,700 sequences only a few hundred give text the PC's code
// page has; the rest reach the program as characters it drops. The window
// hands libX11 a table of those that can be typed, plus one sequence under
// every other prefix so that the keys swallowed stay the same: every key
// typed gives what the whole table gave. libX11 caches that table as it
// would have cached the whole file.

#include <string>
#include <string_view>

#include "hosts/window/compose_cache.h"
#include "hosts/window/scoped_environment.h"

namespace kaleidra {

// The lines of a UTF-8 Compose file that matter to the window, comments
// dropped: sequences whose text is all in code page 437, the first of the
// others under each prefix that those leave out (and those of one key), and
// every line it does not take apart (includes, modifiers) as it stands.
std::string typableComposeLines(std::string_view composeFile);

// The Compose file libX11 takes for `locale` (an LC_CTYPE name such as
// "C.UTF-8") from `localeFolder`'s locale.alias and compose.dir; "" where
// none is named or readable.
std::string localeComposeFile(const std::string& localeFolder, const std::string& locale);

// `folder`/typableNAME (the path's slashes as underscores) for the Compose file `source`, made from
// it where missing or made from another version of it; "" where it cannot be made.
std::string typableComposeTableMade(const std::string& folder, const std::string& source);

// While the result lives, libX11 takes that table for the locale's Compose
// file, where the user has named no file of their own, the system has no
// cache and the locale is UTF-8.
ScopedEnvironmentVariable typableComposeTableNamed();

// Whichever spares libX11 the parse here, while SDL starts.
struct ComposeShortcut {
    ScopedEnvironmentVariable cache = composeCacheNamed();
    ScopedEnvironmentVariable table = typableComposeTableNamed();
};

}  // namespace kaleidra
