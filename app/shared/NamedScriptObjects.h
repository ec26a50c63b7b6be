// The process-wide table of named script objects: a name and the VARIANT
// stored under it. The program enters its long-lived script objects here
// (the debugger of a running session as "Debugger", for one) and the editor
// looks them up by name. Safe to use from any thread.
#pragma once

#include "platform/com/oleauto.h"

#include <string>

// Stores a copy of `value` under `name`, replacing (and freeing) an earlier
// value; a null or VT_EMPTY value removes the entry.
void SetNamedScriptObject(const std::u16string& name, const VARIANT* value);
// A copy of the value stored under `name` in `out` (which must be clear);
// false and VT_EMPTY when there is none.
bool GetNamedScriptObject(const std::u16string& name, VARIANT& out);
// Frees every entry (at shut-down).
void ClearNamedScriptObjects();

// Where a name missing from this table is looked up next: the scripts'
// own globals, so that an object a script stored as "Debugger" is found by
// the editor too. Same contract as GetNamedScriptObject; null removes it.
using NamedScriptObjectLookup = bool (*)(const std::u16string& name, VARIANT& out);
void SetNamedScriptObjectFallback(NamedScriptObjectLookup lookup);
