/*
 * Builds replayable script text on a stack of recorders, of which the top one receives what is
 * recorded. Typed characters wait in m_typed until Flush turns them into Insert lines, which
 * happens before another line is added, the length is asked for or the recorder ends, so the text
 * keeps the order of the user's actions. The outermost Push installs hooks that route outside
 * recording calls here, and the Pop that empties the stack removes them.
 */
#include "scripting/CRecordMacro.h"

#include "app/shared/MacroLines.h"

#include <mutex>

namespace {

std::recursive_mutex g_lock;
CRecordMacro* g_current = nullptr;
bool g_hooked = false;

std::u16string Escaped(const std::u16string& text)
{
    const CString escaped = EscapeScriptString(text.c_str());
    return std::u16string(escaped.GetString(), escaped.GetLength());
}

} // namespace

void CRecordMacro::Push()
{
    std::lock_guard guard(g_lock);
    auto* recorder = new CRecordMacro;
    recorder->m_below = g_current;
    g_current = recorder;
    // Nested recorders need no hooks of their own, since the installed ones reach whichever
    // recorder is current at the time of the call.
    if (g_hooked) return;
    g_hooked = true;
    SetMacroRecorder({[] { return Recording(); },
                      [](const CString& line) { AddLine(std::u16string(line.GetString(), line.GetLength())); }});
    SetMacroTextHooks([] { return TextLength(); }, [](int length) { Truncate(length); });
}

bool CRecordMacro::Pop(std::u16string& macro, std::u16string& library, bool& outermost)
{
    std::lock_guard guard(g_lock);
    CRecordMacro* recorder = g_current;
    if (!recorder) return false;
    // Pending typing must become lines before the text is moved out, or it would be lost with the
    // recorder.
    if (!recorder->m_typed.empty()) recorder->Flush();
    macro = std::move(recorder->m_macro);
    library = std::move(recorder->m_library);
    outermost = recorder->m_below == nullptr;
    g_current = recorder->m_below;
    delete recorder;
    if (!g_current && g_hooked) {
        g_hooked = false;
        SetMacroRecorder({});
        SetMacroTextHooks({}, {});
    }
    return true;
}

bool CRecordMacro::Active()
{
    std::lock_guard guard(g_lock);
    return g_current != nullptr;
}

bool CRecordMacro::Recording()
{
    std::lock_guard guard(g_lock);
    return g_current && g_current->m_pauses == 0;
}

bool CRecordMacro::Paused()
{
    std::lock_guard guard(g_lock);
    return g_current && g_current->m_pauses > 0;
}

bool CRecordMacro::Pause(bool pause)
{
    std::lock_guard guard(g_lock);
    if (!g_current) return false;
    // Two pauses need two resumes: the count goes 0, 1, 2, 1, 0. A resume at 0 changes nothing but
    // still returns true.
    if (pause) ++g_current->m_pauses;
    else if (g_current->m_pauses > 0) --g_current->m_pauses;
    return true;
}

// The unit a typed line break leaves among the typed characters.
constexpr char16_t kBreak[] = u"\r";

void CRecordMacro::Flush()
{
    // Each line break typed ends an Insert line of its own.
    std::u16string piece;
    // The units a, b, break, c give one Insert line with ab and an escaped newline, then a second
    // one with c. The caller must hold the lock.
    for (const auto& unit : m_typed) {
        if (unit == kBreak) {
            m_macro += u"\tInsert(\"" + piece + u"\\n\");\n";
            piece.clear();
        } else {
            piece += unit;
        }
    }
    m_typed.clear();
    if (!piece.empty()) m_macro += u"\tInsert(\"" + piece + u"\");\n";
}

void CRecordMacro::AddLine(const std::u16string& line)
{
    std::lock_guard guard(g_lock);
    if (!g_current || g_current->m_pauses > 0) return;
    // Without this, characters typed before the line would be replayed after it.
    if (!g_current->m_typed.empty()) g_current->Flush();
    g_current->m_macro += line;
}

void CRecordMacro::AddLibraryCode(const std::u16string& code)
{
    std::lock_guard guard(g_lock);
    if (g_current) g_current->m_library += code;
}

void CRecordMacro::RecordChar(char16_t ch)
{
    std::lock_guard guard(g_lock);
    CRecordMacro* r = g_current;
    if (!r || r->m_pauses > 0) return;
    switch (ch) {
    case u'\b':
        // Two or more typed characters: the last one goes with its escape.
        if (r->m_typed.size() >= 2) {
            // An escape of several characters is one unit, so the whole of it goes and no stray
            // backslash stays in the script.
            r->m_typed.pop_back();
            return;
        }
        // With one unit pending it is written out as an Insert line first; with none, the
        // character to delete is already in the document. Both cases replay the backspace as a
        // move left and a delete.
        if (!r->m_typed.empty()) r->Flush();
        r->m_macro += u"\tKeyPress(0x25,false,false); // LEFT\n";
        r->m_macro += u"\tKeyPress(0x2e,false,false); // DELETE\n";
        return;
    case u'\r':
        r->m_typed.push_back(kBreak);
        // Flushing at once leaves nothing pending, so a backspace right after Enter is recorded as
        // key presses.
        r->Flush();
        return;
    case u'\t':
        r->m_typed.push_back(u"\\t");
        return;
    default:
        r->m_typed.push_back(Escaped(std::u16string(1, ch)));
        return;
    }
}

void CRecordMacro::RecordFind(const std::u16string& text, const std::u16string o[4])
{
    // The position calls are written into the script as text and so are evaluated at replay. The
    // search text is escaped, but the options go in verbatim and must already be valid script
    // expressions.
    AddLine(u"\tFind(\"" + Escaped(text) + u"\", GetSelectionEndLineIndex(), GetSelectionEndCharIndex(), " + o[0] +
            u", " + o[1] + u", " + o[2] + u", " + o[3] + u", \"\");\n");
}

void CRecordMacro::RecordFindBackward(const std::u16string& text, const std::u16string o[4])
{
    AddLine(u"\tFind(\"" + Escaped(text) + u"\", GetSelectionStartLineIndex(), GetSelectionStartCharIndex(), " +
            o[0] + u", " + o[1] + u", " + o[2] + u", " + o[3] + u", \"\");\n");
}

void CRecordMacro::RecordFindReplace(const std::u16string& text, const std::u16string o[5],
                                     const std::u16string& replacement)
{
    AddLine(u"\tFindReplace(\"" + Escaped(text) + u"\", GetSelectionStartLineIndex(), GetSelectionStartCharIndex(), " +
            o[0] + u", " + o[1] + u", " + o[2] + u", " + o[3] + u", " + o[4] + u", \"" + Escaped(replacement) +
            u"\");\n");
}

int CRecordMacro::TextLength()
{
    std::lock_guard guard(g_lock);
    CRecordMacro* r = g_current;
    if (!r) return -1;
    if (!r->m_typed.empty()) r->Flush();
    // An empty outermost recorder stays current and answers 0 as well, through the return below.
    if (r->m_macro.empty() && r->m_below) {
        g_current = r->m_below;
        delete r;
        return 0;
    }
    return static_cast<int>(r->m_macro.size());
}

void CRecordMacro::Truncate(int length)
{
    std::lock_guard guard(g_lock);
    if (!g_current || length < 0) return;
    // The length was taken with the typed text turned into lines, so what
    // was typed since then goes too.
    g_current->m_typed.clear();
    // Cuts but never pads: with 25 units of text, a length of 10 leaves 10 and a length of 40
    // leaves all 25.
    if (static_cast<size_t>(length) < g_current->m_macro.size()) g_current->m_macro.resize(length);
}

void CRecordMacro::EndAll()
{
    std::u16string macro, library;
    bool outermost = false;
    while (Pop(macro, library, outermost)) {
    }
}
