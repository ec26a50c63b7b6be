/*
 * Builds script lines and hands them to an installed recorder, and reads or cuts back its text
 * through two separately installed hooks. Each line passes through one check that drops it unless
 * recording is on.
 */
#include "app/shared/MacroLines.h"

namespace {

MacroRecorder g_recorder;
std::function<int()> g_textLength;
std::function<void(int)> g_truncate;

void Record(const CString& line)
{
    // Both functions are tested first because calling an empty std::function throws.
    if (g_recorder.recording && g_recorder.addLine && g_recorder.recording()) g_recorder.addLine(line);
}

} // namespace

void SetMacroRecorder(MacroRecorder recorder) { g_recorder = std::move(recorder); }

void SetMacroTextHooks(std::function<int()> textLength, std::function<void(int length)> truncate)
{
    g_textLength = std::move(textLength);
    g_truncate = std::move(truncate);
}

void RecordMacroLine(LPCTSTR line) { Record(line ? line : u""); }

// Rests on -1 standing for no hook; an empty text of length 0 still counts as active.
bool IsMacroRecorderActive() { return MacroTextLength() >= 0; }

bool IsMacroRecording() { return g_recorder.recording && g_recorder.recording(); }

int MacroTextLength() { return g_textLength ? g_textLength() : -1; }

void TruncateMacroText(int length)
{
    // A length saved without a hook is -1 and must cut nothing.
    if (g_truncate && length >= 0) g_truncate(length);
}

CString EscapeScriptString(LPCTSTR text)
{
    CString out;
    // One pass over the source, so added backslashes are not escaped again: C:\a becomes C:\\a.
    for (LPCTSTR p = text ? text : u""; *p; ++p) {
        switch (*p) {
        case u'\\': out += u"\\\\"; break;
        case u'"': out += u"\\\""; break;
        case u'\n': out += u"\\n"; break;
        case u'\r': out += u"\\r"; break;
        default: out += *p;
        }
    }
    return out;
}

void RecordFileOpen(LPCTSTR path) { Record(CString(u"\tFileOpen(\"") + EscapeScriptString(path) + u"\");\n"); }

void RecordFileNew(LPCTSTR filterExt) { Record(CString(u"\tFileNew(\"") + EscapeScriptString(filterExt) + u"\"); //\n"); }

void RecordFileNewProject() { Record(u"\tFileNewProject();\n"); }
