#pragma once
// A test with a folder of its own, made afresh for each test and removed
// after it, and the whole command line run in process on the headless
// front end.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace kaleidra::testing {

class ScratchFolderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string path(const std::string& name) const { return (folder_ / name).string(); }
    // The names in the folder, sorted.
    std::vector<std::string> entries() const;

    std::filesystem::path folder_;
};

// The whole of a file's bytes ("" where it cannot be read).
std::string readFile(const std::string& path);

struct CommandResult {
    int status;
    std::string out, err;
};
// `kaleidra --frontend headless --seed 1 --clock 10:00:00 ARGUMENTS...`;
// later options win, so the arguments may name another front end.
CommandResult runHeadlessCommand(std::vector<std::string> arguments);

}  // namespace kaleidra::testing
