#pragma once
// Checks of the machine's own invariants, where a broken one would otherwise
// draw a wrong picture without a word. They are on in every build but the
// optimised one users run (CMake defines KALEIDRA_CHECK_INVARIANTS), and end
// the process with the message, which says what went wrong where.

#include <cstdio>
#include <cstdlib>

#ifdef KALEIDRA_CHECK_INVARIANTS
#define KALEIDRA_INVARIANT(condition, message)                                          \
    do {                                                                                \
        if (!(condition)) {                                                             \
            std::fprintf(stderr, "kaleidra: internal error: %s (%s, %s:%d)\n", message, \
                         #condition, __FILE__, __LINE__);                               \
            std::abort();                                                               \
        }                                                                               \
    } while (false)
#else
#define KALEIDRA_INVARIANT(condition, message) \
    do {                                       \
    } while (false)
#endif
