// Internet shortcuts: ".url" files whose "InternetShortcut" section names
// the address they stand for.
#pragma once

#include "platform/base/CString.h"

// Whether the address names an Internet shortcut (its extension is ".url",
// in any case).
bool IsInternetShortcut(const CString& address);
// The address the shortcut file holds (at most 511 characters); empty when
// the file or its address is missing.
CString InternetShortcutUrl(const CString& path);
