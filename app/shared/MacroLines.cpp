#include "app/shared/MacroLines.h"

namespace {

MacroRecorder g_recorder;

void Record(const CString& line)
{
    if (IsMacroRecording()) g_recorder.addLine(line);
}

} // namespace

void SetMacroRecorder(MacroRecorder recorder) { g_recorder = std::move(recorder); }

bool IsMacroRecording() { return g_recorder.recording && g_recorder.addLine && g_recorder.recording(); }

void RecordMacroLine(const CString& line) { Record(line); }

CString EscapeScriptString(LPCTSTR text)
{
    CString out;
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
