// The web page's entry point: the page calls it with the command line it
// made from its URL parameters, so a bad parameter gets the command line's
// own message.

#include <emscripten.h>

#include <iostream>
#include <string>
#include <vector>

#include "app/run.h"

extern "C" EMSCRIPTEN_KEEPALIVE int kaleidra_web_main(const char* text, const int* lengths,
                                                      int count) {
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) {
        arguments.emplace_back(text, static_cast<std::size_t>(lengths[i]));
        text += lengths[i];
    }
    const int status = kaleidra::runKaleidra(arguments, std::cout, std::cerr);
    std::cout.flush();
    std::cerr.flush();
    return status;
}
