// Telling a script object attached to a window that the window is going.
#pragma once

#include "platform/base/CString.h"
#include "platform/com/oaidl.h"

// Calls the object's "ReleaseEditor" with the document's path, as a script
// would; an object without that member is left alone.
void CallReleaseEditor(IDispatch* client, const CString& path);
