// A shared library that the program loads when it first needs it instead of
// at start: a library linked to the program is mapped, relocated and
// initialised in every session, with all the libraries it needs, whether or
// not the session uses it.
//
// A source that calls such a library names each of its functions through
// VESK_LATE_CALL (usually behind a #define of the function's own name, after
// the library's header): the call goes through a pointer looked up once per
// call site, typed by the header's declaration.
#pragma once

#include <mutex>

namespace vesk {

class LateLibrary {
public:
    // `file`: the library's file as the loader finds it ("libcurl.so.4");
    // `what`: what it is, for the messages.
    LateLibrary(const char* file, const char* what) : file_(file), what_(what) {}
    LateLibrary(const LateLibrary&) = delete;
    LateLibrary& operator=(const LateLibrary&) = delete;

    // Loads the library once, from any thread; false, with the reason on
    // the standard error, when it cannot be loaded. It is never unloaded.
    bool Load();
    // The library's function of that name, the library loaded first. A
    // missing library or function ends the process with a message: a call
    // site names only functions of the headers the program was built with.
    void* Function(const char* name);

private:
    const char* file_;
    const char* what_;
    std::once_flag once_;
    void* handle_ = nullptr;
};

} // namespace vesk

// The function `fn` of the library whose lookup is `function` (a callable
// taking the name, such as a LateLibrary's Function).
#define VESK_LATE_CALL(function, fn)                                                                   \
    ([]() noexcept {                                                                                   \
        static const auto resolved = reinterpret_cast<decltype(&::fn)>(function(#fn));                 \
        return resolved;                                                                               \
    }())
