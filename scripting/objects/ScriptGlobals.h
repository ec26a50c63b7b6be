// The script globals: named values every script of the process shares,
// kept from start-up to shut-down. Scripts reach them on the user-interface
// thread and on worker threads at once: every access is under one lock, and
// no value is released (which may run an object's own code) while it is held.
#pragma once

#include "platform/com/oaidl.h"

#include <string>

// Stores a copy of the value under the name, replacing an earlier value. A
// program object given through another dispatch pointer is stored as its
// own IDispatch.
void SetScriptGlobal(const std::u16string& name, const VARIANT& value);
// A copy of the stored value into `out` (cleared first); false when none.
bool GetScriptGlobal(const std::u16string& name, VARIANT& out);
// False when there was no such entry.
bool RemoveScriptGlobal(const std::u16string& name);
// The dispatch stored under the name with one reference added, else null.
IDispatch* GetScriptGlobalObject(const std::u16string& name);
// How many globals there are (tests and the shut-down report).
size_t CountScriptGlobals();
// Releases every value (at shut-down and early exit).
void ReleaseScriptGlobals();
