#include <signal.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "app/run.h"

int main(int argc, char** argv) {
    int status = 1;
    try {
        const std::vector<std::string> arguments(argv + 1, argv + argc);
        status = kaleidra::runKaleidra(arguments, std::cout, std::cerr);
    } catch (...) {
        // Only the arguments' copy can throw here: runKaleidra catches all.
        std::fputs("kaleidra: out of memory\n", stderr);
        return 1;
    }
    // A run that a signal ended ends by that signal, once everything is
    // written, so that a shell or a script running it sees why it stopped.
    if (status > 128 && status < 128 + NSIG) {
        std::cout.flush();
        std::fflush(nullptr);
        signal(status - 128, SIG_DFL);
        raise(status - 128);
    }
    return status;
}
