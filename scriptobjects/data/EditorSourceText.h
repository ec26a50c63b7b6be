// What the code-insight objects read of an Editor object's window: its
// text from the start to a point, and the path of its document. Each is a
// message sent to the window, so it runs on the window's own thread.
#pragma once

#include "platform/com/oaidl.h"

#include <string>

class CXEditor;

// The editor held by a script argument when its window is still there; else null.
CXEditor* LiveEditorArgument(const VARIANT& value);
// The text from line 0, character 0 to endLine (-1: the last line) and
// endChar; false when the window gives nothing.
bool ReadEditorText(const CXEditor& editor, int endLine, int endChar, std::u16string& text);
std::u16string EditorPath(const CXEditor& editor);
// The text of a name argument: empty for an object (held directly or by
// reference), whose default value is no name.
std::u16string NameArgument(const VARIANT& value);
