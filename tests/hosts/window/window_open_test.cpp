// Opening the window where there is nothing to show it on: SDL would fall
// back on a driver that shows nothing and the program would wait for keys
// nobody can type. It is a command-line error instead, unless that driver is
// asked for by name.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

struct Outcome {
    int status;
    std::string err;
};

Outcome runWindow(const std::string& environment) {
    const std::string errFile = std::filesystem::temp_directory_path() /
                                ("kaleidra-window-open-" + std::to_string(getpid()) + ".err");
    // The script quits at once should a window open after all.
    const std::string command =
        "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ASAN_OPTIONS=detect_leaks=0 " +
        environment + " " + KALEIDRA_BINARY + " --frontend window --keys '00{Enter}y' 2>" + errFile;
    const int status = std::system(command.c_str());
    std::ifstream file(errFile);
    std::ostringstream err;
    err << file.rdbuf();
    std::filesystem::remove(errFile);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, err.str()};
}

TEST(WindowOpen, NoDisplayIsACommandLineError) {
    const Outcome outcome = runWindow("");
    EXPECT_EQ(outcome.status, 2) << outcome.err;
    EXPECT_NE(outcome.err.find("kaleidra: cannot open a window: "), std::string::npos)
        << outcome.err;
}

TEST(WindowOpen, AnInvisibleDriverAskedForByNameRuns) {
    const Outcome outcome = runWindow("SDL_VIDEODRIVER=offscreen");
    EXPECT_EQ(outcome.status, 0) << outcome.err;
}

}  // namespace
