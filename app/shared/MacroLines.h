// The lines the shell adds to a macro being recorded when the user opens or
// creates documents. The script host owns the recording; it installs the
// recorder here. Without one nothing is recorded.
#pragma once

#include "platform/base/CString.h"

#include <functional>

struct MacroRecorder {
    std::function<bool()> recording; // a macro is recorded and not paused
    std::function<void(const CString& line)> addLine;
};
void SetMacroRecorder(MacroRecorder recorder);
// Whether a macro is being recorded now; a line added only then.
bool IsMacroRecording();
void RecordMacroLine(const CString& line);

// Text as the inside of a double-quoted script string: backslashes, quotes
// and line breaks escaped, so that the recorded call gets the text back.
CString EscapeScriptString(LPCTSTR text);

// "\tFileOpen(\"<path>\");\n", "\tFileNew(\"<filterExt>\"); //\n" and
// "\tFileNewProject();\n", each added only while recording.
void RecordFileOpen(LPCTSTR path);
void RecordFileNew(LPCTSTR filterExt);
void RecordFileNewProject();
