#pragma once
// An output written directly may have to wait: for a FIFO's first reader,
// or for a pipe's reader to take what is already in it. Such a wait ends as
// soon as the run is to end, so that nothing the user cannot see (a reader
// that never comes) holds the program once it has been told to stop; the
// output is then given up (ECANCELED).

#include <string_view>

namespace kaleidra {

// A descriptor that becomes readable, and stays so, once the run is to end
// (an ending signal's wake pipe); -1: waits last until they are over.
void setOutputWaitEnd(int descriptor);

// A front end that reads keys itself names its input and what tells
// whether the user asked to stop, so that the interrupt key (Ctrl+C) ends a
// wait too: `interrupted` is asked as a wait starts and whenever input
// comes, and keeps what it reads for the front end. -1, nullptr: none.
void setOutputWaitInput(int descriptor, bool (*interrupted)());

// Opens `path` for writing without blocking: a FIFO that has no reader yet
// is tried again until one comes or the run is to end. The descriptor is
// left non-blocking; -1 with errno on failure.
int openForWriting(const char* path, bool fifo);

// Writes every byte, waiting for room when `fd` has none; false with errno
// on failure.
bool writeAllBytes(int fd, std::string_view bytes);

}  // namespace kaleidra
