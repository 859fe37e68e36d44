#pragma once
// Opening the X input method, SDL has libX11 parse the locale's Compose
// file (half a megabyte for UTF-8): a fifth of the window's CPU at start.
// libX11 keeps the parsed table in a cache only where a folder is named for
// it or ~/.compose-cache exists; the window names one in the user's cache
// folder, so that dead keys and Compose stay as they were at less cost.

#include <string>

#include "hosts/window/scoped_environment.h"

namespace kaleidra {

struct ComposeCachePlaces {
    bool named = false;     // XCOMPOSECACHE set at all: the user's own choice
    std::string home;       // HOME
    std::string cacheHome;  // XDG_CACHE_HOME
    std::string global;     // the system's cache, which libX11 reads first
    // libX11 keeps no cache for root, nor for a program run as another user.
    bool cachesForUs = false;
};
ComposeCachePlaces composeCachePlacesHere();

// XDG_CACHE_HOME where it is a whole path, else ~/.cache.
std::string userCacheFolder(const ComposeCachePlaces& places);

// The user's cache folder, beneath which the window keeps kaleidra/compose,
// or "" where libX11 keeps no cache, has one of its own, or is told of one
// already.
std::string composeCacheRoot(const ComposeCachePlaces& places);

// kaleidra/compose in that folder, made private where missing; "" where it
// cannot be made or is not safely ours: a link, another's, or writable by
// others.
std::string composeCacheFolderMade(const std::string& root);

// While the result lives, libX11 is told of that folder, where there is one.
ScopedEnvironmentVariable composeCacheNamed();

}  // namespace kaleidra
