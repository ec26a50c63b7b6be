// The script commands that script menus and toolbars bind their entries to,
// found by name in a command set's table or made and registered there.
#pragma once

#include "platform/mfc/afxdisp.h"

class CXCommand;

// The script command of `name` in the set, or null; `taken` tells that the
// name belongs to a command of another kind.
CXCommand* FindScriptItemCommand(const CString& set, const CString& name, bool& taken);
// A new script command registered in the set (which gives it its id); null
// when the set's table refuses it.
CXCommand* RegisterScriptItemCommand(const CString& set, const CString& name, const CString& path,
                                     LPCTSTR description, bool runAsync);

// The command of `name` in the set, made and registered when there is none;
// it then takes the path, prompt, flags, value (unless missing) and the key
// of a label with a tab. Null when the set's table gives it no id.
CXCommand* ScriptItemCommand(const CString& set, const CString& name, const CString& path, LPCTSTR description,
                             bool runAsync, bool update, const VARIANT& parameter, LPCTSTR text);

// The ids the main window gives script commands.
bool InScriptCommandRange(UINT id);
