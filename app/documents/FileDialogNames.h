// The name rules of the program's open and save dialogs, apart from the
// dialog windows: which extension a file type's pattern gives, how a type
// change rewrites the typed name, and how the name typed through the Save
// button becomes the path saved to.
#pragma once

#include "platform/base/CString.h"

// The pattern of the 1-based filter pair `index` of a double-NUL-ended
// filter ("Java\0*.java;*.jav\0All\0*.*\0\0"): from its first '.', cut at the
// first ';' (".java"). Empty when there is no such pair or no dot.
CString FilterPatternAt(LPCTSTR filter, int index);
// The extension (without dot) a pattern gives, or empty when the pattern is
// empty or holds a wildcard or separator (space # % / \ *).
CString ExtensionOfPattern(const CString& pattern);
// A save prompt's pattern of a type: the filter extension cut at the first
// of space # % ; / \ *, with a '.' in front when it has none.
CString SaveFilterExtension(const CString& filterExt);
// The Save button's extension from a dialog's default extension: ".java"
// and "java" both give "java"; empty gives empty.
CString SaveButtonExtension(const CString& defaultExtension);
// The name in the file-name box after a type change: its extension replaced
// by `extension` (without dot), gained when it has none, removed when
// `extension` is empty.
CString NameWithExtension(const CString& name, const CString& extension);

// The path a save goes to from the name typed through the Save button. A
// typed name with ':', '/' or '\' is taken whole; otherwise it goes into the
// folder of the current name, or into the dialog's folder when the current
// name has none. False (name unchanged) when nothing was typed, or when no
// folder is known at all.
bool CompleteSavePath(const CString& typed, const CString& dialogFolder, CString& name);
