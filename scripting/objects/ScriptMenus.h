// The menus the Host's menu members reach and make. Every popup a script
// makes is entered in one process-wide list of script menu handles, under
// a lock, since scripts on worker threads make them too.
#pragma once

#include "platform/base/CString.h"

#include <cstddef>

void AddScriptMenuHandle(HMENU menu);
bool IsScriptMenuHandle(HMENU menu);
size_t CountScriptMenuHandles();

// The menu-set name with a '.' in front, unless it is empty or has one.
CString DottedMenuSet(const CString& set);
// The popup of that name (its text, or its text without accelerator part
// and '&', letter case aside) in the menu; appended as a new script popup
// when there is none. Null when the menu is no menu.
HMENU FindOrAppendSubmenu(HMENU menu, const CString& name);
// The position of the first item whose text (cut at its first tab when
// asked) or stripped text equals `after`, letter case aside; -1 when none
// (always for an empty text: a separator is no anchor).
int FindMenuAnchor(HMENU menu, const CString& after, bool cutAtTab);
