// The context-help scripts of the language views: "Help/<name>" below the
// tools folder, run through the editor's command-script hook.
#pragma once

#include "platform/base/CString.h"

// The tools folder's "Help/" followed by the name.
CString ContextHelpScriptPath(LPCTSTR name);
// Runs the script's DoCommand when the file exists; whether it existed.
bool RunContextHelpScript(const CString& path);
