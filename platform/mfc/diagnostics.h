// The framework's diagnostics: ASSERT, VERIFY, ASSERT_VALID, ASSERT_KINDOF,
// TRACE and ENSURE.
//
// ASSERT and VERIFY evaluate their expression in every build; a false one
// is logged to standard error ("file(line): assertion failed: expr") and
// the program goes on. In Debug builds (NDEBUG not defined) setting the
// environment variable VESK_ASSERT_ABORT to 1 turns a failure into an
// abort(), for catching one under a debugger. ASSERT_VALID(p) asserts p is
// not NULL and calls p->AssertValid().
//
// TRACE formats as CString::Format does and writes to standard error, in
// Debug builds only and only while VESK_TRACE is set to 1; in release
// builds its arguments are not evaluated, as in the framework.
//
// ENSURE(cond) throws CInvalidArgException when cond is false, in every
// build, as the framework's does.
#pragma once

#include "platform/base/CObject.h"
#include "platform/base/format.h"
#include "platform/base/utf.h"

#include <string>

namespace vesk {

void AssertFailed(const char* file, int line, const char* expression);
void AssertValidObject(const CObject* object, const char* file, int line);
// The number of assertion failures logged so far in the process.
long AssertionFailures();
// Whether TRACE output is wanted (Debug build and VESK_TRACE=1).
bool TraceEnabled();
void TraceText(std::u16string_view text);

template <typename... Args>
void Trace(const char16_t* format, const Args&... args)
{
    if (TraceEnabled()) TraceText(detail::FormatArgs(format, detail::PassFormatArg(args)...));
}
template <typename... Args>
void Trace(const char* format, const Args&... args)
{
    if (TraceEnabled()) {
        const std::u16string wide = Utf8ToUtf16(format ? format : "");
        TraceText(detail::FormatArgs(wide.c_str(), detail::PassFormatArg(args)...));
    }
}

[[noreturn]] void ThrowInvalidArg();

} // namespace vesk

#define ASSERT(f) ((f) ? (void)0 : vesk::AssertFailed(__FILE__, __LINE__, #f))
#define VERIFY(f) ASSERT(f)
#define ASSERT_VALID(pOb) vesk::AssertValidObject((pOb), __FILE__, __LINE__)
#define ASSERT_KINDOF(class_name, object) ASSERT((object)->IsKindOf(RUNTIME_CLASS(class_name)))
#define ENSURE(cond) \
    do { \
        if (!(cond)) vesk::ThrowInvalidArg(); \
    } while (0)
#define ENSURE_ARG(cond) ENSURE(cond)
#define ENSURE_VALID(pOb) \
    do { \
        ENSURE((pOb) != nullptr); \
        ASSERT_VALID(pOb); \
    } while (0)

#ifndef NDEBUG
#define TRACE(...) vesk::Trace(__VA_ARGS__)
#define DEBUG_ONLY(f) (f)
#else
#define TRACE(...) ((void)0)
#define DEBUG_ONLY(f) ((void)0)
#endif
#define TRACE0(sz) TRACE(sz)
#define TRACE1(sz, p1) TRACE(sz, p1)
#define TRACE2(sz, p1, p2) TRACE(sz, p1, p2)
#define TRACE3(sz, p1, p2, p3) TRACE(sz, p1, p2, p3)
