/*
 * Gives each test a fresh directory under the test temp folder, and runs the command line in
 * process with its two output streams caught as strings.
 */
#include "support/scratch_folder.h"

#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "app/run.h"

namespace kaleidra::testing {

void ScratchFolderTest::SetUp() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // A parameterised test's name holds a slash.
    std::string name = info->name();
    // Left in, the slash would split the name into a directory that does not exist, and mkdtemp
    // would fail.
    std::replace(name.begin(), name.end(), '/', '-');
    std::string pattern =
        (std::filesystem::path(::testing::TempDir()) / ("kaleidra-" + name + "-XXXXXX")).string();
    // mkdtemp overwrites the six X characters in place, so afterwards the pattern holds the real
    // path.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr) << pattern;
    folder_ = pattern;
}

void ScratchFolderTest::TearDown() { std::filesystem::remove_all(folder_); }

std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

std::vector<std::string> ScratchFolderTest::entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
        names.push_back(entry.path().filename().string());
    }
    // A directory iterator promises no order, so sorting makes the list comparable.
    std::sort(names.begin(), names.end());
    return names;
}

CommandResult runHeadlessCommand(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(),
                     {"--frontend", "headless", "--seed", "1", "--clock", "10:00:00"});
    std::ostringstream out, err;
    const int status = runKaleidra(arguments, out, err);
    return {status, out.str(), err.str()};
}

}  // namespace kaleidra::testing
