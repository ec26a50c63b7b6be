/*
 * Logs failed assertions and trace text to standard error and counts the failures; a failure
 * returns to the caller unless a debug build is told to abort.
 */
#include "platform/mfc/diagnostics.h"

#include "platform/base/utf.h"
#include "platform/mfc/CException.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vesk {

namespace {

std::atomic<long> g_failures{0};

bool EnvFlag(const char* name)
{
    const char* value = std::getenv(name);
    // Unset, empty and exactly "0" mean off; other text, even "false", means on.
    return value && *value && std::strcmp(value, "0") != 0;
}

} // namespace

void AssertFailed(const char* file, int line, const char* expression)
{
    ++g_failures;
    std::fprintf(stderr, "%s(%d): assertion failed: %s\n", file, line, expression);
#ifndef NDEBUG
    if (EnvFlag("VESK_ASSERT_ABORT")) std::abort();
#endif
}

void AssertValidObject(const CObject* object, const char* file, int line)
{
    if (!object) {
        AssertFailed(file, line, "ASSERT_VALID: NULL object");
        return;
    }
    object->AssertValid();
}

long AssertionFailures() { return g_failures.load(); }

bool TraceEnabled()
{
#ifndef NDEBUG
    // Read once, at the first call, so changing the variable later has no effect.
    static const bool enabled = EnvFlag("VESK_TRACE");
    return enabled;
#else
    return false;
#endif
}

void TraceText(std::u16string_view text)
{
    const std::string narrow = Utf16ToUtf8(text);
    std::fwrite(narrow.data(), 1, narrow.size(), stderr);
}

void ThrowInvalidArg() { AfxThrowInvalidArgException(); }

} // namespace vesk
