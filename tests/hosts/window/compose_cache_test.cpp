// The window names a Compose cache of its own only where libX11 would keep
// one and has none already: not for root or a program run as another user,
// not over the user's XCOMPOSECACHE, ~/.compose-cache or the system's cache;
// and only in a folder that is safely its own.

#include "hosts/window/compose_cache.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace kaleidra {
namespace {

namespace fs = std::filesystem;

class ComposeCache : public ::testing::Test {
protected:
    void SetUp() override {
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }
    const fs::path root_ =
        fs::temp_directory_path() / ("kaleidra-compose-" + std::to_string(getpid()));
};

TEST_F(ComposeCache, NamedOnlyWhereLibX11WouldKeepNoneOfItsOwn) {
    fs::create_directories(root_ / "plain");
    fs::create_directories(root_ / "opted/.compose-cache");
    fs::create_directories(root_ / "system");
    const std::string r = root_.string(), none = r + "/none";

    const struct {
        const char* what;
        ComposeCachePlaces places;
        std::string root;
    } cases[] = {
        {"a user", {false, r + "/plain", "", none, true}, r + "/plain/.cache"},
        {"an XDG cache", {false, r + "/plain", "/xdg", none, true}, "/xdg"},
        {"a relative XDG cache", {false, r + "/plain", "xdg", none, true}, r + "/plain/.cache"},
        {"root or another user's program", {false, r + "/plain", "", none, false}, ""},
        {"the user's own folder, even empty", {true, r + "/plain", "", none, true}, ""},
        {"no home", {false, "", "/xdg", none, true}, ""},
        {"~/.compose-cache", {false, r + "/opted", "", none, true}, ""},
        {"the system's cache", {false, r + "/plain", "", r + "/system", true}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(composeCacheRoot(c.places), c.root) << c.what;
}

TEST_F(ComposeCache, FolderMadePrivateAndTakenOnlyWhenSafelyOurs) {
    const std::string cache = (root_ / "cache").string();
    EXPECT_EQ(composeCacheFolderMade(cache), cache + "/kaleidra/compose");
    for (const std::string& made : {cache, cache + "/kaleidra", cache + "/kaleidra/compose"}) {
        struct stat status {};
        ASSERT_EQ(stat(made.c_str(), &status), 0) << made;
        EXPECT_EQ(status.st_mode & 077, 0u) << made;
    }
    // Found again as it is.
    EXPECT_EQ(composeCacheFolderMade(cache), cache + "/kaleidra/compose");

    // Nothing made where the cache folder's parent is missing.
    EXPECT_EQ(composeCacheFolderMade((root_ / "gone/cache").string()), "");
    EXPECT_FALSE(fs::exists(root_ / "gone"));

    // A link in place of our folder, even to a private one of ours.
    fs::create_directories(root_ / "linked/elsewhere/compose");
    fs::permissions(root_ / "linked/elsewhere", fs::perms::owner_all);
    fs::create_directory_symlink(root_ / "linked/elsewhere", root_ / "linked/kaleidra");
    EXPECT_EQ(composeCacheFolderMade((root_ / "linked").string()), "");

    // A folder others may write to.
    fs::create_directories(root_ / "open/kaleidra");
    fs::permissions(root_ / "open/kaleidra", fs::perms::all);
    EXPECT_EQ(composeCacheFolderMade((root_ / "open").string()), "");
}

}  // namespace
}  // namespace kaleidra
