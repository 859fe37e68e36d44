#pragma once
// The calls between the web host and its page (page/kaleidra_page.js). The
// page keeps the canvases, the key queue and the time line; everything the
// host decides stays in C++.

#include <cstddef>
#include <cstdint>

namespace kaleidra::page {

enum class EventKind : int {
    None = 0,
    Key = 1,         // a key name (KeyboardEvent.key) or one typed character
    Screenshot = 2,  // the page's screenshot button
    Record = 3,      // the page's recording button
    Click = 4,       // a click or touch on the screen
};

// The page's time line in seconds: real time that stands still while the
// page is hidden, so that the pace pauses there and resumes without a burst.
double nowS();

// Suspends the program (the page's event loop runs on) until an event is
// queued, `timeoutS` passes on the time line (never while the page is
// hidden) or the page is shown again. kForever waits for an event only.
// `state` says what the program waits for ("key" once the screen shows all
// it drew, "failure", "busy"); the page shows it as the body's
// data-waiting attribute, for scripts that drive the page.
void wait(double timeoutS, const char* state);

// Takes the oldest queued event: for a key, its name (NUL-terminated, cut to
// `nameSize`) and KeyModifier bits.
EventKind nextEvent(char* name, int nameSize, int* modifiers);
// Drops the keys queued so far.
void dropQueuedKeys();

// The key names besides single characters that the program gets, one a line:
// the page keeps them from the browser.
void takeKeyNames(const char* names);

// Draws the part x, y, w, h of a picture of RGBA pixels, `width` by
// `height`, into the canvas of a blink phase (0 lit, 1 dark); a picture of
// another size than the canvas's replaces it whole.
void drawPicture(int phase, const std::uint8_t* rgba, int width, int height, int x, int y, int w,
                 int h);
// Shows the lit picture alone, or both phases in turn, each for
// `halfPeriodS` on the time line; the page turns them on its own, so a
// blinking screen never wakes the program.
void showPictures(bool blinking, double halfPeriodS);

// Offers RGBA pixels to the user as a PNG download named `fileName`, tagged
// with the pHYs pixels-per-unit pair `densityX`:`densityY`.
void downloadPng(const std::uint8_t* rgba, int width, int height, unsigned densityX,
                 unsigned densityY, const char* fileName);

// The screen's text for readers, its lines apart by '\n'.
void showText(const char* lines);

// Offers `size` bytes to the user as a download named `fileName`, of the
// MIME type `type`.
void downloadFile(const std::uint8_t* bytes, std::size_t size, const char* fileName,
                  const char* type);

// Offers the file at `path` in the page's memory as a download named
// `fileName` and removes it from there.
void downloadStoredFile(const char* path, const char* fileName, const char* type);

// Whether the recording button stops a recording rather than starting one.
void showRecording(bool recording);

// A line under the screen; empty clears it.
void setStatus(const char* text);

}  // namespace kaleidra::page
