/*
 * Connects C++ calls to the page's KaleidraPage script object. Each function in kaleidra::page
 * forwards to an Emscripten import defined above it, converting types where JavaScript needs
 * another one. Strings are decoded into JavaScript strings on the way, while pixel and byte
 * buffers cross as bare addresses in the program's memory. KaleidraPage must exist before the
 * first call.
 */
#include "hosts/web/page_bridge.h"

#include <emscripten.h>

// The bodies only hand over to the page's script, where the browser's side
// of each call lives.

EM_JS(double, kaleidra_page_now, (), { return KaleidraPage.nowS(); });
// The only import that awaits: the C++ stack is suspended until the page's promise resolves, and
// the browser can handle events meanwhile. This needs a build with Emscripten's async support.
// `state` is decoded before the wait begins.
EM_ASYNC_JS(void, kaleidra_page_wait, (double timeoutS, const char* state),
            { await KaleidraPage.wait(timeoutS, UTF8ToString(state)); });
// `name` and `modifiers` reach the script as numeric addresses, so it has to write its results
// into the program's memory and keep within `nameSize`.
EM_JS(int, kaleidra_page_next_event, (char* name, int nameSize, int* modifiers),
      { return KaleidraPage.nextEvent(name, nameSize, modifiers); });
EM_JS(void, kaleidra_page_drop_keys, (), { KaleidraPage.dropQueuedKeys(); });
EM_JS(void, kaleidra_page_take_key_names, (const char* names),
      { KaleidraPage.takeKeyNames(UTF8ToString(names)); });
EM_JS(void, kaleidra_page_draw,
      (int phase, const std::uint8_t* rgba, int width, int height, int x, int y, int w, int h),
      { KaleidraPage.drawPicture(phase, rgba, width, height, x, y, w, h); });
EM_JS(void, kaleidra_page_show_text, (const char* lines),
      { KaleidraPage.showText(UTF8ToString(lines)); });
EM_JS(void, kaleidra_page_show, (int blinking, double halfPeriodS),
      { KaleidraPage.showPictures(blinking != 0, halfPeriodS); });
// The densities are doubles because a 32-bit integer arrives in JavaScript as signed, and a large
// unsigned value would turn negative.
EM_JS(void, kaleidra_page_download,
      (const std::uint8_t* rgba, int width, int height, double densityX, double densityY,
       const char* fileName),
      {
          KaleidraPage.downloadPng(rgba, width, height, densityX, densityY, UTF8ToString(fileName));
      });
// `size` is a double for the same reason; byte counts stay exact up to 2 to the power of 53.
EM_JS(void, kaleidra_page_download_file,
      (const std::uint8_t* bytes, double size, const char* fileName, const char* type),
      { KaleidraPage.downloadFile(bytes, size, UTF8ToString(fileName), UTF8ToString(type)); });
EM_JS(void, kaleidra_page_download_stored_file,
      (const char* path, const char* fileName, const char* type), {
          const name = UTF8ToString(path);
          const data = FS.readFile(name);
          FS.unlink(name);
          KaleidraPage.downloadBytes(data, UTF8ToString(fileName), UTF8ToString(type));
      });
EM_JS(void, kaleidra_page_show_recording, (int recording),
      { KaleidraPage.showRecording(recording != 0); });
EM_JS(void, kaleidra_page_status, (const char* text),
      { KaleidraPage.setStatus(UTF8ToString(text)); });

namespace kaleidra::page {

double nowS() { return kaleidra_page_now(); }
void wait(double timeoutS, const char* state) { kaleidra_page_wait(timeoutS, state); }
EventKind nextEvent(char* name, int nameSize, int* modifiers) {
    // The script's number is cast unchecked, so its event numbers must match EventKind, with 0 for
    // an empty queue.
    return static_cast<EventKind>(kaleidra_page_next_event(name, nameSize, modifiers));
}
void dropQueuedKeys() { kaleidra_page_drop_keys(); }
void takeKeyNames(const char* names) { kaleidra_page_take_key_names(names); }
void drawPicture(int phase, const std::uint8_t* rgba, int width, int height, int x, int y, int w,
                 int h) {
    kaleidra_page_draw(phase, rgba, width, height, x, y, w, h);
}
void showText(const char* lines) { kaleidra_page_show_text(lines); }
void showPictures(bool blinking, double halfPeriodS) {
    // The flag crosses as 0 or 1, and the import's `!= 0` makes it a real JavaScript boolean
    // again.
    kaleidra_page_show(blinking ? 1 : 0, halfPeriodS);
}
void downloadPng(const std::uint8_t* rgba, int width, int height, unsigned densityX,
                 unsigned densityY, const char* fileName) {
    kaleidra_page_download(rgba, width, height, densityX, densityY, fileName);
}
void downloadFile(const std::uint8_t* bytes, std::size_t size, const char* fileName,
                  const char* type) {
    kaleidra_page_download_file(bytes, static_cast<double>(size), fileName, type);
}
void downloadStoredFile(const char* path, const char* fileName, const char* type) {
    kaleidra_page_download_stored_file(path, fileName, type);
}
void showRecording(bool recording) { kaleidra_page_show_recording(recording ? 1 : 0); }
void setStatus(const char* text) { kaleidra_page_status(text); }

}  // namespace kaleidra::page
