// Word completion (Escape): the identifier before the caret is completed
// from the words of the document, one candidate per press, each candidate
// offered once per cycle.
#include "editor/view/CSourceEdit.h"

#include "app/shared/MainWndMessaging.h"
#include "editor/commands/CReplaceCommand.h"
#include "editor/document/CSourceDoc.h"
#include "editor/lines/CLineData.h"
#include "editor/search/CRegexInfo.h"
#include "editor/search/CSpencerRegexInfo.h"
#include "editor/search/SpencerRegexEngine.h"
#include "framework/FrameworkMessageIds.h"

#include "platform/base/wstring.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/win/winuser.h"

#include <algorithm>
#include <cstdlib>
#include <cwctype>
#include <memory>
#include <set>
#include <string>

namespace {

// The words offered in the running cycle, shared by every view.
std::set<std::u16string>& OfferedWords()
{
    // Built on the first call and kept until the program ends, so the words outlive a single
    // press. CompleteWord empties the set when its count is zero.
    static std::set<std::u16string> words;
    return words;
}

// The dollar sign belongs to a prefix but not to a candidate: with "$ab" before the caret the
// whole "$ab" is looked up, while a completion stops in front of the next "$".
bool IsPrefixChar(TCHAR ch) { return std::iswalnum(ch) || ch == u'_' || ch == u'$'; }

bool IsCandidateChar(TCHAR ch) { return std::iswalnum(ch) || ch == u'_'; }

// SendMessage returns only after the frame has handled the text, so the pointer need not outlive
// the call. Without a live main frame nothing is shown.
void ShowStatus(LPCTSTR text)
{
    if (g_pMainFrame && ::IsWindow(g_pMainFrame->m_hWnd))
        g_pMainFrame->SendMessage(UM_SET_STATUS_TEXT, 0, reinterpret_cast<LPARAM>(text));
}

// Characters [from, to) of a line, read without widening a narrow one.
std::u16string TextOfRange(const CLineData* line, int from, int to)
{
    // A range whose end lies before its start gives an empty string instead of a huge size.
    std::u16string out(size_t(std::max(to - from, 0)), u'\0');
    line->m_pText.CopyTo(out.data(), size_t(from), out.size());
    return out;
}

} // namespace

bool CSourceEdit::SearchForwardExact(CRegexInfo* expression, LPCTSTR text, TextPosition start,
                                     TextPosition* matchStart, TextPosition* matchEnd)
{
    // With an expression the search is handed over to it, and the text is ignored. Otherwise the
    // text is looked for literally and case-sensitively, row by row, without running across a line
    // end. The match end is exclusive.
    if (!matchStart || !matchEnd) return false;
    if (expression) return expression->FindNextByRow(this, start, matchStart, matchEnd);
    const int length = text ? lstrlen(text) : 0;
    if (length == 0) return false;
    const int lastRow = GetLastRow();
    for (int row = std::max(start.line, 0); row <= lastRow; ++row) {
        const CLineData* line = GetRowData(row);
        if (!line) continue;
        // The start column counts in the first row only. The bound keeps the whole text inside the
        // line: 3 characters in a line of 5 are tried at columns 0 to 2.
        for (int i = row == start.line ? std::max(start.character, 0) : 0; i + length <= line->m_nLength; ++i) {
            // Character by character: a narrow line is read as it is held.
            int k = 0;
            while (k < length && line->m_pText.At(size_t(i + k)) == text[k]) ++k;
            if (k == length) {
                *matchStart = TextPosition{row, i};
                *matchEnd = TextPosition{row, i + length};
                return true;
            }
        }
    }
    return false;
}

void CSourceEdit::CompleteWord()
{
    ClampCaretAndSelection();
    // A zero count opens a new cycle: the origin is fixed at the caret and the search begins at
    // the top. Later presses keep both, so each one goes on where the last stopped.
    if (m_nCompletionCount == 0) {
        m_completionOrigin = m_selStart;
        m_completionSearch = TextPosition{0, 0};
        OfferedWords().clear();
    }
    const CLineData* originLine = GetRowData(m_completionOrigin.line);
    if (!originLine) return;
    // The origin was stored on an earlier press, so its column is held to the line's present
    // length.
    int begin = std::min(m_completionOrigin.character, originLine->m_nLength);
    const int prefixEnd = begin;
    while (begin > 0 && IsPrefixChar(originLine->m_pText.At(size_t(begin - 1)))) --begin;
    if (begin == prefixEnd) return;
    const std::u16string prefix = TextOfRange(originLine, begin, prefixEnd);

    // The prefix must start a word: it follows the line start or a character outside the class.
    // "$ab" becomes "\$ab", since a bare "$" would mean the line end; letters, digits and
    // underscores need no escape.
    std::u16string pattern = u"(^|[^a-zA-Z0-9_\\$])";
    for (char16_t ch : prefix) {
        if (ch == u'$') pattern += u'\\';
        pattern += ch;
    }
    RegProgram* program = RegComp(pattern.c_str(), true);
    if (!program) return;
    std::unique_ptr<CSpencerRegexInfo> expression(CreateSpencerRegex(CString(pattern.c_str()), program, true));
    // Without an expression object to take the program over, it is freed here.
    if (!expression) {
        std::free(program);
        return;
    }

    // The text this cycle has put in after the origin so far.
    const TextPosition origin = m_completionOrigin;
    auto insertedEnd = [this, origin] {
        return m_selEnd.line == origin.line && m_selEnd.character > origin.character ? m_selEnd : origin;
    };
    TextPosition matchStart, matchEnd;
    while (SearchForwardExact(expression.get(), nullptr, m_completionSearch, &matchStart, &matchEnd)) {
        const CLineData* line = GetRowData(matchEnd.line);
        if (!line) break;
        int end = matchEnd.character;
        while (end < line->m_nLength && IsCandidateChar(line->m_pText.At(size_t(end)))) ++end;
        // The match ends behind the prefix, so only the rest of the word is taken. For "get" found
        // in "getName" at column 0 the match ends at 3, the word at 7, and the candidate is
        // "Name".
        const std::u16string candidate = TextOfRange(line, matchEnd.character, end);
        // A match is never searched twice, even one that gives nothing.
        m_completionSearch = TextPosition{matchEnd.line, end};
        if (candidate.empty() || !OfferedWords().insert(candidate).second) continue;
        ++m_nCompletionCount;
        // Read before the command changes the selection. With the origin at 3 and "Name" inserted
        // the old end is 7; replacing it by "Id" moves a search position at column 20 of that line
        // to 20 + 2 - 4 = 18.
        const TextPosition oldEnd = insertedEnd();
        // The view counts in rows, which skip folded lines, while the command takes document line
        // numbers.
        const int lineNumber = originLine->m_nLineNumber;
        RunEditCommand(new CReplaceCommand(TextPosition{lineNumber, origin.character},
                                           TextPosition{lineNumber, oldEnd.character}, candidate.c_str(), 1));
        // The search goes on behind the candidate, wherever the new text moved it.
        if (m_completionSearch.line == origin.line && m_completionSearch.character > oldEnd.character)
            m_completionSearch.character += int(candidate.size()) - (oldEnd.character - origin.character);
        UpdateCaretStatus(true);
        return;
    }
    // No candidate is left: the last one is taken out again, which leaves the prefix as it was
    // typed.
    const TextPosition oldEnd = insertedEnd();
    if (oldEnd.character > origin.character) {
        const int lineNumber = originLine->m_nLineNumber;
        RunEditCommand(new CReplaceCommand(TextPosition{lineNumber, origin.character},
                                           TextPosition{lineNumber, oldEnd.character}, u"", 1));
    }
    m_completionSearch = TextPosition{0, 0};
    if (m_nCompletionCount == 0) {
        ShowStatus(u"No auto completion match found");
    } else {
        ShowStatus(u"No more auto completion matches");
        // The next press starts a fresh cycle and may offer the same words again.
        m_nCompletionCount = 0;
    }
    UpdateCaretStatus(true);
}
