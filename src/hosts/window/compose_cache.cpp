#include "hosts/window/compose_cache.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace kaleidra {

namespace {

constexpr char kVariable[] = "XCOMPOSECACHE";

bool isFolder(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Made where missing; taken only as a folder itself (not a link to one) that
// is ours and that nobody else may write to, so that no one can put a folder
// or link of theirs in its place.
bool ownPrivateFolder(const std::string& path) {
    mkdir(path.c_str(), 0700);
    struct stat status {};
    return lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
           status.st_uid == geteuid() && (status.st_mode & 022) == 0;
}

}  // namespace

ComposeCachePlaces composeCachePlacesHere() {
    return {std::getenv(kVariable) != nullptr, environmentValue("HOME"),
            environmentValue("XDG_CACHE_HOME"), "/var/cache/libx11/compose",
            geteuid() != 0 && getuid() == geteuid() && getgid() == getegid()};
}

std::string userCacheFolder(const ComposeCachePlaces& places) {
    // A relative XDG_CACHE_HOME is to be ignored.
    return places.cacheHome.rfind('/', 0) == 0 ? places.cacheHome : places.home + "/.cache";
}

std::string composeCacheRoot(const ComposeCachePlaces& places) {
    if (!places.cachesForUs || places.named || places.home.empty()) return "";
    if (isFolder(places.global) || isFolder(places.home + "/.compose-cache")) return "";
    return userCacheFolder(places);
}

std::string composeCacheFolderMade(const std::string& root) {
    // The cache folder itself may be a link (to another disk, say); it is
    // made, private, only where its parent is there already.
    mkdir(root.c_str(), 0700);
    const std::string ours = root + "/kaleidra", folder = ours + "/compose";
    if (!isFolder(root) || !ownPrivateFolder(ours) || !ownPrivateFolder(folder)) return "";
    return folder;
}

ScopedEnvironmentVariable composeCacheNamed() {
    const std::string root = composeCacheRoot(composeCachePlacesHere());
    return {kVariable, root.empty() ? "" : composeCacheFolderMade(root)};
}

}  // namespace kaleidra
