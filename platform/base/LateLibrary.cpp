#include "platform/base/LateLibrary.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace vesk {

bool LateLibrary::Load()
{
    std::call_once(once_, [this] {
        // Local: only the lookups here see its names. Never unloaded: such
        // libraries keep threads and type registrations for the process.
        handle_ = dlopen(file_, RTLD_NOW | RTLD_LOCAL);
        if (!handle_) std::fprintf(stderr, "%s could not be loaded: %s\n", what_, dlerror());
    });
    return handle_ != nullptr;
}

void* LateLibrary::Function(const char* name)
{
    // Its dependencies' functions are found through its handle too.
    void* function = Load() ? dlsym(handle_, name) : nullptr;
    if (!function) {
        std::fprintf(stderr, "%s has no function %s.\n", what_, name);
        std::abort();
    }
    return function;
}

} // namespace vesk
