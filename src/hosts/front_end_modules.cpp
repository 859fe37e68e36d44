/*
 * Turns a front end's name into its entry by opening a shared library and calling the one function
 * it exports. The first request for a name does the work and later ones get the kept pointer, so a
 * failed load is not tried again.
 */
#include "hosts/front_end_modules.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <map>
#include <string>

namespace kaleidra {

namespace {

// The folder the running program is in, with a final slash; "" if unknown.
std::string programFolder() {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return {};
    // readlink writes no terminating zero, so the returned length sets the end of the string.
    const std::string program(path, static_cast<std::size_t>(length));
    return program.substr(0, program.rfind('/') + 1);
}

// Why the last module that failed could not be loaded, for its entry.
std::string gFailure;

std::string failure() { return gFailure; }
bool never() { return false; }
Result<std::unique_ptr<Host>> refuse(const FrontendSettings&) { return Error{gFailure}; }

constexpr FrontEndEntry kUnloadable{.available = &never, .absence = &failure, .open = &refuse};

const FrontEndEntry* load(const std::string& name) {
    const std::string file = "kaleidra-" + name + ".so";
    const std::string folder = programFolder();
    std::string reason = "not found";
    for (const std::string& path :
         {folder + file, folder + KALEIDRA_MODULES_FROM_BINARY + "/" + file}) {
        // A missing file leaves the reason alone, so an error from the first path survives when
        // the second does not exist.
        if (access(path.c_str(), F_OK) != 0) continue;
        // RTLD_NOW resolves every function the module needs here, so a missing one fails the load
        // instead of a later call.
        void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            const char* why = dlerror();
            reason = why != nullptr ? why : "cannot be loaded";
            continue;
        }
        using EntryOf = const FrontEndEntry* (*)();
        const auto entryOf = reinterpret_cast<EntryOf>(dlsym(module, "kaleidra_front_end"));
        // The module stays open on success, because its code must remain mapped while the entry is
        // in use.
        if (entryOf != nullptr) return entryOf();
        reason = path + " has no front end";
        dlclose(module);
    }
    gFailure = "the " + name + " front end's module " + file + ": " + reason;
    return &kUnloadable;
}

}  // namespace

const FrontEndEntry* loadFrontEndModule(std::string_view name) {
    static std::map<std::string, const FrontEndEntry*, std::less<>> loaded;
    const auto found = loaded.find(name);
    if (found != loaded.end()) return found->second;
    const std::string key(name);
    const FrontEndEntry* entry = load(key);
    loaded.emplace(key, entry);
    return entry;
}

}  // namespace kaleidra
