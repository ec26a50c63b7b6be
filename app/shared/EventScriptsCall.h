// Internal to the event-script runners: one call into a handler script.
#pragma once

#include "platform/base/CString.h"
#include "platform/com/oaidl.h"

namespace eventscripts {

// Calls `function` of the script at `path` (already resolved) with `count`
// arguments given in the order the script sees them. OnEvent and OnNotify
// use the script entry's cached identifiers, other names are looked up at
// each call. The call holds the edit batch open. True when it was made and
// succeeded; `result` (may be null) gets the answer. A `stoppable` call is
// registered as a stop command while it runs (keyed by the script path), so
// that Tools/Stop or closing can interrupt a handler that does not end.
bool Invoke(const CString& path, LPCTSTR function, const VARIANT* const* args, UINT count, VARIANT* result,
            bool stoppable = false);

// A VARIANT owned by the caller's frame.
struct Arg {
    Arg() { VariantInit(&v); }
    explicit Arg(LPCTSTR text);
    explicit Arg(IDispatch* object);
    explicit Arg(bool flag);
    ~Arg() { VariantClear(&v); }
    Arg(const Arg&) = delete;
    Arg& operator=(const Arg&) = delete;
    VARIANT v;
};

// The runners' E1 / E2 messages.
void ShowMissingResult(const CString& path);
void ShowMissingFunctionResult(LPCTSTR function, const CString& path);
// An answer as a boolean by the runners' rule; `path` for E1.
bool AnswerAsBool(const VARIANT& answer, const CString& path);

} // namespace eventscripts
