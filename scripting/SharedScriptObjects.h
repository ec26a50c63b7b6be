// The process-wide script objects outside the scripts that own them.
#pragma once

#include "platform/com/oaidl.h"

#include <string>

// The process-wide object of that name ("Application", "File", ...), made
// with the others when none is yet; one reference, or null.
IDispatch* SharedScriptObject(const std::u16string& name);
