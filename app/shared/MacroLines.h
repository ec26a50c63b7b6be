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
// The recorder's text while a macro is recorded (also while paused): its
// length so far, and cutting it back to a length, so that the undo of an
// edit takes the edit's lines back. Empty functions when none is recorded.
void SetMacroTextHooks(std::function<int()> textLength, std::function<void(int length)> truncate);

// Text as the inside of a double-quoted script string: backslashes, quotes
// and line breaks escaped, so that the recorded call gets the text back.
CString EscapeScriptString(LPCTSTR text);

// A line such as "\tEditCopy();\n", added only while recording (the
// recorder turns pending typed text into lines first).
void RecordMacroLine(LPCTSTR line);
// A recorder is installed and keeps a text (recording or paused).
bool IsMacroRecorderActive();
// A macro is recorded and not paused.
bool IsMacroRecording();
// The recorder's text length, -1 without a recorder.
int MacroTextLength();
void TruncateMacroText(int length);

// "\tFileOpen(\"<path>\");\n", "\tFileNew(\"<filterExt>\"); //\n" and
// "\tFileNewProject();\n", each added only while recording.
void RecordFileOpen(LPCTSTR path);
void RecordFileNew(LPCTSTR filterExt);
void RecordFileNewProject();
