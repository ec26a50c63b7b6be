// The script commands that script menus and toolbars bind their entries to,
// found by name in a command set's table or made and registered there.
#pragma once

#include "platform/mfc/afxdisp.h"

class CXCommand;

// The command of `name` in the set, made and registered when there is none;
// it then takes the path, prompt, flags, value (unless missing) and the key
// of a label with a tab. Null when the set's table gives it no id.
CXCommand* ScriptItemCommand(const CString& set, const CString& name, const CString& path, LPCTSTR description,
                             bool runAsync, bool update, const VARIANT& parameter, LPCTSTR text);

// The ids the main window gives script commands.
bool InScriptCommandRange(UINT id);
