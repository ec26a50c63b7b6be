// The set of files saved automatically while they had changes, for
// documents other than the text editor's.
#pragma once

#include "platform/base/CString.h"

// Adds a path to the set (IsAutoSavedFile, ForgetAutoSavedFile).
void RememberAutoSavedFile(const CString& path);
