/*
 * Searches a document row by row with a compiled program and builds replacement text from the last
 * match. A search copies one row into a buffer, lower-cases it when case is ignored, runs the
 * engine on it and turns the engine's sub-match pointers into columns. Those pointers stay in the
 * program, so sub-match lookup and replacement formatting need a successful search before them,
 * with no other search in between.
 */
#include "editor/search/CSpencerRegexInfo.h"

#include "editor/document/CSourceDoc.h"
#include "editor/lines/CLineData.h"
#include "editor/search/SpencerRegexEngine.h"
#include "editor/search/WholeWordMatch.h"
#include "editor/view/CSourceEdit.h"
#include "platform/base/wstring.h"

#include <cstdlib>
#include <new>

CSpencerRegexInfo* CreateSpencerRegex(const CString& pattern, RegProgram* program, bool matchCase)
{
    return new (std::nothrow) CSpencerRegexInfo(pattern, program, matchCase);
}

CSpencerRegexInfo::CSpencerRegexInfo(const CString& pattern, RegProgram* program, bool matchCase)
    : m_pProgram(program), m_bWholeWord(0), m_bMatchCase(matchCase ? 1 : 0), m_strPattern(pattern)
{
}

// std::free accepts null, so an object holding no program is destroyed the same way.
CSpencerRegexInfo::~CSpencerRegexInfo() { std::free(m_pProgram); }

// Each call overwrites the buffer, so the sub-match pointers of an earlier match can't be used
// after it.
const char16_t* CSpencerRegexInfo::PrepareText(const CLineData* record)
{
    // Copied as the line holds its text: a search never widens a line.
    const size_t length = record->m_pText.Wide() ? size_t(record->m_nLength) : 0;
    m_searched.resize(length);
    record->m_pText.CopyTo(m_searched.data(), 0, length);
    // Lower-casing in place keeps the length, so a column in the buffer is the same column in the
    // document's line.
    if (!m_bMatchCase && !m_searched.empty()) ::CharLowerBuff(m_searched.data(), DWORD(m_searched.size()));
    return m_searched.c_str();
}

bool CSpencerRegexInfo::MatchCounts(CSourceEdit* view, const CLineData* record) const
{
    const char16_t* from = m_pProgram->startp[0];
    const char16_t* to = m_pProgram->endp[0];
    // An empty match, such as x* in front of another letter, has equal pointers and doesn't count.
    if (!from || !to || to <= from) return false;
    if (!m_bWholeWord) return true;
    const char16_t* base = m_searched.c_str();
    return IsWholeWordMatch(view, record, int(from - base), int(to - base));
}

bool CSpencerRegexInfo::FindNextByRow(CSourceEdit* view, TextPosition start, TextPosition* matchStart,
                                      TextPosition* matchEnd)
{
    if (!m_pProgram) return false;
    CSourceDoc* doc = view ? view->GetSourceDocument() : nullptr;
    const CLineData* record = doc ? doc->GetRowLine(start.line) : nullptr;
    if (!record) return false;
    auto take = [&](int row) {
        const char16_t* base = m_searched.c_str();
        *matchStart = {row, int(m_pProgram->startp[0] - base)};
        *matchEnd = {row, int(m_pProgram->endp[0] - base)};
        return true;
    };

    const char16_t* text = PrepareText(record);
    const bool anchored = !m_strPattern.IsEmpty() && m_strPattern[0] == u'^';
    int from = start.character < 0 ? 0 : start.character;
    if (from > int(m_searched.size())) from = int(m_searched.size());
    // '^' holds at the text start the engine is given: only from column 0.
    if (!anchored || from == 0) {
        // The engine gets the text from the start column on, but its pointers still lie in the
        // whole buffer: from column 4, a match two characters further gives column 6.
        if (RegExec(text + (anchored ? 0 : from), m_pProgram) && MatchCounts(view, record)) return take(start.line);
    }
    const int lastRow = doc->m_lines.GetLastRow();
    // Later rows are searched from column 0, so an anchored pattern needs no special case here.
    for (int row = start.line + 1; row <= lastRow; ++row) {
        record = doc->GetRowLine(row);
        if (!record) continue;
        if (RegExec(PrepareText(record), m_pProgram) && MatchCounts(view, record)) return take(row);
    }
    return false;
}

bool CSpencerRegexInfo::FormatFrom(const CLineData* record, TextPosition position, const CString& format,
                                   CString* out) const
{
    if (!record || !out || !m_pProgram || !m_pProgram->startp[0]) return false;
    bool inserted = false;
    const char16_t* f = format.GetString();
    const int n = format.GetLength();
    for (int i = 0; i < n; ++i) {
        // One digit is taken: \12 is group 1 followed by a literal 2. A backslash before anything
        // else, or at the end, is copied as it stands.
        if (f[i] == u'\\' && i + 1 < n && f[i + 1] >= u'0' && f[i + 1] <= u'9') {
            const int group = f[++i] - u'0';
            const char16_t* gs = m_pProgram->startp[group];
            const char16_t* ge = m_pProgram->endp[group];
            if (gs && ge && ge > gs) {
                // From the document, so a search without case keeps its letters;
                // cut to the line should it have changed since the match.
                int at = position.character + int(gs - m_pProgram->startp[0]);
                int length = int(ge - gs);
                if (at < 0) at = 0;
                if (at > record->m_nLength) at = record->m_nLength;
                // On a line of 12 characters, a group at 10 with length 5 is cut to 2.
                if (length > record->m_nLength - at) length = record->m_nLength - at;
                if (length > 0) {
                    *out += CString(record->m_pText + at, length);
                    inserted = true;
                }
            }
            continue;
        }
        *out += f[i];
    }
    // True only when a group gave text; literal characters are appended to out either way.
    return inserted;
}

bool CSpencerRegexInfo::FormatReplacement(CSourceEdit* view, TextPosition position, const CString& format,
                                          CString* out)
{
    CSourceDoc* doc = view ? view->GetSourceDocument() : nullptr;
    return FormatFrom(doc ? doc->GetLine(position.line) : nullptr, position, format, out);
}

// Takes position.line as a display row, which is what FindNextByRow returns.
bool CSpencerRegexInfo::FormatReplacementByRow(CSourceEdit* view, TextPosition position, const CString& format,
                                               CString* out)
{
    CSourceDoc* doc = view ? view->GetSourceDocument() : nullptr;
    return FormatFrom(doc ? doc->GetRowLine(position.line) : nullptr, position, format, out);
}

bool CSpencerRegexInfo::GetSubMatch(int index, TextPosition* start, TextPosition* end)
{
    if (!m_pProgram || !start || !end || index < 0 || index >= RegProgram::kSubMatches) return false;
    const char16_t* whole = m_pProgram->startp[0];
    const char16_t* from = m_pProgram->startp[index];
    const char16_t* to = m_pProgram->endp[index];
    if (!whole || !from || !to) return false;
    // Saved first because start is overwritten before end is computed. With start at 10, a group
    // lying 2 to 5 characters into the match becomes 12 to 15.
    const int base = start->character;
    start->character = base + int(from - whole);
    end->character = base + int(to - whole);
    return true;
}
