// Find and replace of the source editor view: the shared find or replace
// dialog, Find Next and Find Previous wrapping once, Replace Next, and a
// stoppable Replace All that is one undo step. Every command works on the
// program's one set of search settings.
#include "editor/view/CSourceEdit.h"
#include "editor/view/EditorMessages.h"

#include "app/shared/EventScripts.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shared/ScriptParams.h"
#include "controls/CAlert.h"
#include "editor/commands/CGroupCommand.h"
#include "editor/commands/CReplaceCommand.h"
#include "editor/commands/CStopReplaceAllCommand.h"
#include "editor/commands/CXReplaceCommand.h"
#include "editor/dialogs/CEditorsFindReplaceDialog.h"
#include "editor/document/CSourceDoc.h"
#include "editor/lines/CLineData.h"
#include "editor/search/CRegexInfo.h"
#include "editor/search/WholeWordMatch.h"
#include "editor/seams/MainWindowMessages.h"
#include "scriptobjects/data/CXFindParameters.h"
#include "scripting/CRecordMacro.h"

#include "platform/com/oaidl.h"
#include "platform/mfc/CCmdUI.h"
#include "platform/mfc/CException.h"
#include "platform/mfc/CFrameWnd.h"

#include <cwctype>

// Searches the document's lines for plain text or an expression and turns each match into a
// selection, an undoable replacement or a recorded macro line. SearchForward and SearchBackward
// find one match in one direction, and SearchWrapping adds a second pass from the other end. Find
// commands, ReplaceNext and the dialog's message handler go through SearchWrapping;
// ReplaceSelection and ReplaceAll call the one-way searches directly. An open dialog has to save
// its options into the shared settings before a search reads them. An expression search can throw
// CUserException, which the catching command must Delete.
UINT CSourceEdit::s_findReplaceMessage = ::RegisterWindowMessage(FINDMSGSTRING);

namespace {

// Maps one character to exactly one character, so folded text keeps its length and its offsets
// still fit the line. ASCII needs no library call: u'A' (65) plus 32 gives u'a' (97). A lower case
// form above 0xFFFF would not fit, so the character then stays as it is.
char16_t Fold(char16_t c)
{
    if (c < 0x80) return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
    const auto lower = std::towlower(static_cast<wint_t>(c));
    return lower <= 0xFFFF ? static_cast<char16_t>(lower) : c;
}

// Whether the find text (already folded without case) stands at `at`.
// Reads the line as it holds its text: a search never widens a line.
bool MatchesAt(const LineTextField& line, int at, const char16_t* text, int length, bool matchCase)
{
    // Nothing is checked here, so the caller has to make sure that at + length does not pass the
    // end of the line. Without matchCase the line is folded as it is read, so the text must come
    // from SearchText with the same flag.
    if (matchCase) {
        for (int i = 0; i < length; ++i)
            if (line.At(size_t(at + i)) != text[i]) return false;
        return true;
    }
    for (int i = 0; i < length; ++i)
        if (Fold(line.At(size_t(at + i))) != text[i]) return false;
    return true;
}

// Null becomes an empty text. Folding the find text once here leaves just the line's side to be
// folded in each comparison.
std::u16string SearchText(LPCTSTR text, bool matchCase)
{
    std::u16string out = text ? text : u"";
    if (!matchCase)
        for (auto& c : out) c = Fold(c);
    return out;
}

CWnd* FindTarget()
{
    if (!g_pMainFrame || !::IsWindow(g_pMainFrame->m_hWnd)) return nullptr;
    // SendMessage returns after the main window has answered, so the reply can be used at once. It
    // is a pointer carried in an LRESULT, so the handler has to send back a CWnd* and not a
    // pointer to another base class.
    return reinterpret_cast<CWnd*>(g_pMainFrame->SendMessage(UM_GET_FIND_TARGET, 0, 0));
}

void ShowStatusMessage(LPCTSTR text)
{
    if (auto* frame = dynamic_cast<CFrameWnd*>(g_pMainFrame); frame && ::IsWindow(frame->m_hWnd))
        frame->SetMessageText(text);
}

// An application notice that a script may take; a warning beep otherwise.
void Notice(LPCTSTR name, LPCTSTR text)
{
    if (!RunApplicationNoticeScript(name, text)) ::MessageBeep(MB_ICONWARNING);
}

std::u16string TextOf(bool flag) { return flag ? u"true" : u"false"; }

std::u16string TextOf(const CString& text) { return std::u16string(text.GetString(), text.GetLength()); }

// While a macro is recorded, a find that selected a match becomes a line
// that repeats it: forward from the selection end, backward from its start.
void RecordFindStep(const CXFindParameters* s, bool forward)
{
    if (!CRecordMacro::Recording()) return;
    // The position in the array gives each option its meaning: direction, case, whole word,
    // expression. ReplaceNext builds the same first four and adds smart replace as the fifth.
    const std::u16string options[4] = {TextOf(forward), TextOf(s->caseSensitive), TextOf(s->wholeWord),
                                       TextOf(s->regularExpression)};
    if (forward) CRecordMacro::RecordFind(TextOf(s->findWhat), options);
    else CRecordMacro::RecordFindBackward(TextOf(s->findWhat), options);
}

} // namespace

// --- Searching --------------------------------------------------------------------------------------

bool CSourceEdit::SearchForward(CRegexInfo* regex, LPCTSTR text, bool matchCase, bool wholeWord, TextPosition start,
                                TextPosition* matchStart, TextPosition* matchEnd)
{
    // An expression does its own walk through the text. The case and whole word flags are not
    // handed on here, so they affect plain text alone.
    if (regex) return regex->FindNext(this, start, matchStart, matchEnd);
    CSourceDoc* doc = GetSourceDocument();
    if (!doc) return false;
    const std::u16string find = SearchText(text, matchCase);
    const int length = static_cast<int>(find.size());
    const int last = doc->m_lines.GetLastLineNumber();
    for (int n = std::max(start.line, 0); n <= last; ++n) {
        const CLineData* line = doc->GetLine(n);
        if (!line) continue;
        // The start column counts on the first line searched; later lines are read from column 0.
        const int from = n == start.line ? std::max(start.character, 0) : 0;
        // With a line of 10 characters and a find text of 3, the last column tried is 7. A text
        // longer than the line makes the bound negative and the line is passed over. This bound is
        // what keeps MatchesAt inside the line.
        for (int c = from; c <= line->m_nLength - length; ++c) {
            if (!MatchesAt(line->m_pText, c, find.data(), length, matchCase)) continue;
            // A match that is not a whole word moves the search on by one character, so a later
            // match in the same line is still found.
            if (wholeWord && !IsWholeWordMatch(this, line, c, c + length)) continue;
            *matchStart = {n, c};
            *matchEnd = {n, c + length};
            return true;
        }
    }
    return false;
}

bool CSourceEdit::SearchBackward(CRegexInfo* regex, LPCTSTR text, bool matchCase, bool wholeWord, TextPosition start,
                                 TextPosition* matchStart, TextPosition* matchEnd)
{
    if (regex) return regex->FindPrevious(this, start, matchStart, matchEnd);
    CSourceDoc* doc = GetSourceDocument();
    if (!doc) return false;
    const std::u16string find = SearchText(text, matchCase);
    const int length = static_cast<int>(find.size());
    const int last = doc->m_lines.GetLastLineNumber();
    // A start below the last line is pulled up to it. Since n then differs from start.line, the
    // start column is ignored and the last line is searched from its end.
    for (int n = std::min(start.line, last); n >= 0; --n) {
        const CLineData* line = doc->GetLine(n);
        if (!line) continue;
        int from = line->m_nLength - length;
        // On the start line a match has to end at or before the start. With start column 8 and a
        // text of 3 the first column tried is 5, which covers 5 to 8. A search from the
        // selection's start therefore cannot return the selected text itself.
        if (n == start.line) from = std::min(from, start.character - length);
        for (int c = from; c >= 0; --c) {
            if (!MatchesAt(line->m_pText, c, find.data(), length, matchCase)) continue;
            if (wholeWord && !IsWholeWordMatch(this, line, c, c + length)) continue;
            *matchStart = {n, c};
            *matchEnd = {n, c + length};
            return true;
        }
    }
    return false;
}

// The view is drawn as focused while it is the target of the search, even if the dialog has the
// keyboard. Commands pair this with ClearFindTargetMark, so an early return added after this call
// has to clear the mark too.
void CSourceEdit::SetFindTargetMark() { SetDrawAsFocused(FindTarget() == this); }

void CSourceEdit::SelectMatch(TextPosition matchStart, TextPosition matchEnd)
{
    RevealPosition(matchStart);
    SetSelection(matchStart, matchEnd);
    // Also while the dialog has the keyboard and the view no caret.
    UpdateCaretStatus(true);
}

bool CSourceEdit::SearchWrapping(bool forward, CRegexInfo* regex, TextPosition start, TextPosition* matchStart,
                                 TextPosition* matchEnd)
{
    CXFindParameters* s = GetFindParameters();
    // Both passes use this one lambda, so they differ in nothing but the position they start from.
    auto search = [&](TextPosition from) {
        return forward ? SearchForward(regex, s->findWhat, s->caseSensitive, s->wholeWord, from, matchStart, matchEnd)
                       : SearchBackward(regex, s->findWhat, s->caseSensitive, s->wholeWord, from, matchStart,
                                        matchEnd);
    };
    if (search(start)) return true;
    CSourceDoc* doc = GetSourceDocument();
    if (!doc) return false;
    TextPosition restart{0, 0};
    // The notice goes out before the second pass, so it appears even if that pass finds nothing.
    // The second pass covers the whole document again and not just the part before the start, so a
    // single match that is already selected is found once more.
    if (forward) {
        Notice(u"PassedEndOfFile", u"Passed end of file");
        ShowStatusMessage(u"Passed end of file");
    } else {
        Notice(u"PassedBeginningOfFile", u"Passed beginning of file");
        ShowStatusMessage(u"Passed beginning of file");
        const int last = doc->m_lines.GetLastLineNumber();
        const CLineData* line = doc->GetLine(last);
        // The column is the length of the last line, one past its last character, so that a match
        // ending at the very end of the document is included.
        restart = {last, line ? line->m_nLength : 0};
    }
    // A second pass that reports a start after its end counts as not found, so the caller never
    // selects such a range.
    return search(restart) && !TextPosIsAfter(*matchStart, *matchEnd);
}

// --- Find Next and Find Previous ----------------------------------------------------------------------

void CSourceEdit::FindInDirection(bool forward)
{
    CXFindParameters* s = GetFindParameters();
    if (s->dialog) s->dialog->SaveSearchOptions();
    SetFindTargetMark();
    // Despite their names both calls give a full position, line and column. Starting at the far
    // side of the selection keeps the current match from being found again: with 4 to 7 selected,
    // Find Next starts at 7 and Find Previous looks for a match that ends at or before 4.
    const TextPosition start = forward ? GetSelectionEndLine() : GetSelectionStartLine();
    CRegexInfo* regex = nullptr;
    if (s->regularExpression) {
        regex = s->GetRegex();
        if (!regex) {  // the user has been told why the pattern does not compile
            // This way out skips the end of the method, so the mark is cleared here. The pattern
            // is not added to the histories.
            ClearFindTargetMark();
            return;
        }
    }
    try {
        TextPosition matchStart, matchEnd;
        if (SearchWrapping(forward, regex, start, &matchStart, &matchEnd)) {
            SelectMatch(matchStart, matchEnd);
            RecordFindStep(s, forward);
        } else {
            ShowNotFound(s->findWhat);
        }
    } catch (CUserException* e) {
        // The expression layer gave the search up and said so in the output.
        e->Delete();
    }
    // Reached after a match, after a miss and after a search that was given up, so the text enters
    // the histories in each of these cases.
    s->AddToHistories(CEditorsFindReplaceDialog::SettingsFlags());
    ClearFindTargetMark();
}

void CSourceEdit::FindNext() { FindInDirection(true); }

void CSourceEdit::FindPrevious() { FindInDirection(false); }

// --- Replacing ------------------------------------------------------------------------------------------

void CSourceEdit::ReplaceNext()
{
    CXFindParameters* s = GetFindParameters();
    if (s->dialog) s->dialog->SaveSearchOptions();
    SetFindTargetMark();
    // The old selection is kept because SelectMatch overwrites it, and the comparison further down
    // needs to know what was selected before the search.
    const TextPosition oldStart = GetSelectionStartLine();
    const TextPosition oldEnd = GetSelectionEndLine();
    // A pattern that does not compile is searched as plain text.
    CRegexInfo* regex = s->regularExpression ? s->GetRegex() : nullptr;
    try {
        TextPosition matchStart, matchEnd;
        if (CRecordMacro::Recording()) {
            // Recorded, each press replaces the first match from the
            // selection start at once, without wrapping: what the recorded
            // line does when it is replayed, so the replay repeats it.
            if (!SearchForward(regex, s->findWhat, s->caseSensitive, s->wholeWord, oldStart, &matchStart, &matchEnd)) {
                ShowNotFound(s->findWhat);
            } else {
                // ReplaceSelection takes its range from the current selection, so the match has to
                // be selected first.
                SelectMatch(matchStart, matchEnd);
                ReplaceSelection(s->findWhat, s->replaceValue, s->caseSensitive, s->wholeWord, regex,
                                 s->smartReplace);
                const std::u16string options[5] = {TextOf(true), TextOf(s->caseSensitive), TextOf(s->wholeWord),
                                                   TextOf(s->regularExpression), TextOf(s->smartReplace)};
                CRecordMacro::RecordFindReplace(TextOf(s->findWhat), options, TextOf(s->replaceWith));
            }
        } else if (!SearchWrapping(true, regex, oldStart, &matchStart, &matchEnd)) {
            ShowNotFound(s->findWhat);
        } else {
            // The search starts at the selection's start, so a selected match is found again. With
            // 4 to 7 selected and a match at 4 to 7, both ends agree and it is replaced. With just
            // the caret at 4 the old end is 4, not 7, so this press stops at selecting.
            SelectMatch(matchStart, matchEnd);
            // The first press only selects the match; the next replaces it.
            if (TextPosIsEqual(matchStart, oldStart) && TextPosIsEqual(matchEnd, oldEnd))
                ReplaceSelection(s->findWhat, s->replaceValue, s->caseSensitive, s->wholeWord, regex,
                                 s->smartReplace);
        }
    } catch (CUserException* e) {
        e->Delete();
    }
    s->AddToHistories(CEditorsFindReplaceDialog::SettingsFlags());
    ClearFindTargetMark();
}

// Lets the document's Replace event script rewrite the text for one match. The result is true when
// the script supplied a value; otherwise the replacement is left untouched. ReplaceSelection and
// ReplaceAll ignore the result and simply go on with the replacement.
bool CSourceEdit::RunReplaceScript(TextPosition from, TextPosition to, CString& replacement)
{
    CSourceDoc* doc = GetSourceDocument();
    if (!doc) return false;
    const CString script = FindDocumentEventScript(doc, EventScript::Replace);
    if (script.IsEmpty()) return false;
    std::unique_ptr<TCHAR[]> found = doc->GetTextRange(from, to, nullptr);
    VARIANT editor, foundText, replace, result;
    ::VariantInit(&editor);
    ::VariantInit(&result);
    if (IDispatch* object = GetScriptEditor()) {
        editor.vt = VT_DISPATCH;
        // The VariantClear at the end releases this pointer, so the variant takes over one
        // reference to the object.
        editor.pdispVal = object;
    }
    foundText.vt = VT_BSTR;
    // The variants own these strings and VariantClear frees them, so they must not be freed
    // separately.
    foundText.bstrVal = ::SysAllocString(found ? found.get() : u"");
    replace.vt = VT_BSTR;
    replace.bstrVal = ::SysAllocString(replacement);
    const bool ran = RunEventScriptArgs(script, &result, &editor, &foundText, &replace);
    bool changed = false;
    // A script that returns Null or nothing at all leaves the replacement as it was. An empty
    // string is a value, so a script can use it to delete the match.
    if (ran && result.vt != VT_NULL && result.vt != VT_EMPTY) {
        replacement = StringFromVariant(result, replacement).c_str();
        changed = true;
    }
    ::VariantClear(&editor);
    ::VariantClear(&foundText);
    ::VariantClear(&replace);
    ::VariantClear(&result);
    return changed;
}

// Replaces whatever is selected without checking that it matches the find text; ReplaceNext makes
// sure of that beforehand. Afterwards it selects the next match further down, without wrapping, so
// that the next press can replace it.
void CSourceEdit::ReplaceSelection(LPCTSTR findText, LPCTSTR replaceText, bool matchCase, bool wholeWord,
                                   CRegexInfo* regex, bool smartReplace)
{
    SetFindTargetMark();
    CString replacement = replaceText ? replaceText : u"";
    const TextPosition from = GetSelectionStartLine();
    const TextPosition to = GetSelectionEndLine();
    // The script runs before the expression is applied, so the text it returns is also put through
    // FormatReplacement. If that fails, the text is used as it stands.
    if (smartReplace) RunReplaceScript(from, to, replacement);
    if (regex) {
        CString formatted;
        if (regex->FormatReplacement(this, from, replacement, &formatted)) replacement = formatted;
    }
    if (RefuseIfReadOnly()) {
        ClearFindTargetMark();
        return;
    }
    FlushSelectCommand();
    auto* command = new CReplaceCommand(from, to, replacement, 1);
    // The command is pushed first and executed afterwards, and it is still used after the push.
    // ReplaceAll works the other way round and pushes a group whose commands have already run.
    PushEditCommand(command, true);
    command->Execute(this);
    // Read after Execute, because the next search starts from here. Starting behind the new text
    // keeps a replacement that contains the find text from being matched again.
    const TextPosition end = command->GetNewTextEnd();
    UpdateCaretStatus(true);
    // A recorded macro finds the next match with its own next line.
    TextPosition matchStart, matchEnd;
    if (!CRecordMacro::Recording() && SearchForward(regex, findText, matchCase, wholeWord, end, &matchStart, &matchEnd))
        SelectMatch(matchStart, matchEnd);
    ClearFindTargetMark();
}

// Replaces in the whole document, or inside the selection if there is one, and returns the number
// of replacements. Messages are pumped between matches so that the user can stop the run, which
// means that the view may disappear in the middle of it.
int CSourceEdit::ReplaceAll(LPCTSTR findText, LPCTSTR replaceText, bool matchCase, bool wholeWord, CRegexInfo* regex,
                            bool smartReplace)
{
    SetFindTargetMark();
    // Each match starts from this copy, since the script or the expression may turn it into a
    // different text for each one.
    const CString copy = replaceText ? replaceText : u"";
    const TextPosition selStart = GetSelectionStartLine();
    const TextPosition selEnd = GetSelectionEndLine();
    if (RefuseIfReadOnly()) {
        ClearFindTargetMark();
        return 0;
    }
    // Created after the read-only check, so the early return above has no stop entry to withdraw.
    auto* stop = new CStopReplaceAllCommand(this);
    FlushSelectCommand();
    auto* group = new CGroupCommand(u"Replace All");
    CSourceDoc* doc = GetSourceDocument();

    // The replacement of one match, executed into the group.
    auto replaceMatch = [&](TextPosition matchStart, TextPosition matchEnd) {
        CString replacement = copy;
        if (smartReplace) RunReplaceScript(matchStart, matchEnd, replacement);
        if (regex) {
            CString formatted;
            if (regex->FormatReplacement(this, matchStart, replacement, &formatted)) replacement = formatted;
        }
        auto* command = new CXReplaceCommand(matchStart, matchEnd, replacement);
        // The command joins the group before it runs, so the group's count and its undo cover each
        // replacement made, also when the run ends early.
        group->AddCommand(command);
        command->Execute(this);
        return command->GetResultPosition();
    };

    // A pump may close the view's window, which deletes the view with it:
    // then nothing of the view is touched again.
    const HWND self = m_hWnd;
    bool gone = false;
    auto pump = [&] {
        PumpMessagesOnUiThread();
        gone = self && !::IsWindow(self);
        // The order matters: m_bReplaceAllPermit is a member of the view and must not be read once
        // the window is gone. After a false result the loops break at once, without reading the
        // document or the selection.
        return !gone && m_bReplaceAllPermit;
    };

    // The caret stays hidden for the whole run: each replacement would
    // otherwise hide and show it again, drawing it twice a match.
    const bool caretShown = m_nCaretShowCount >= 0;
    if (caretShown) HideSystemCaret();

    const bool inSelection = TextPosIsNotEqual(selStart, selEnd);
    try {
        if (!inSelection) {
            TextPosition position{0, 0};
            for (;;) {
                if (!pump()) break;
                TextPosition matchStart, matchEnd;
                if (!SearchForward(regex, findText, matchCase, wholeWord, position, &matchStart, &matchEnd)) break;
                // The search goes on from the position the command reports and not from the old
                // match end, which the replacement may have moved.
                position = replaceMatch(matchStart, matchEnd);
                if (!pump()) break;
                // After an empty match the search goes on one character
                // further, or the same empty match would be found again.
                if (TextPosIsEqual(matchStart, matchEnd)) {
                    const CLineData* line = doc ? doc->GetLine(position.line) : nullptr;
                    // On a line of 5 characters, column 3 becomes 4, while column 5 becomes column
                    // 0 of the next line. At the end of the last line there is nowhere left to go
                    // and the run ends.
                    if (line && position.character < line->m_nLength) ++position.character;
                    else if (doc && position.line < doc->m_lines.GetLastLineNumber()) position = {position.line + 1, 0};
                    else break;
                }
            }
        } else {
            // A selection is worked through from its end to its start. A replacement then shifts
            // just the text behind it, which is already done, so selStart and the positions still
            // to be searched stay valid.
            TextPosition position = selEnd;
            for (;;) {
                if (!pump()) break;
                TextPosition matchStart, matchEnd;
                if (!SearchBackward(regex, findText, matchCase, wholeWord, position, &matchStart, &matchEnd)) break;
                // Later matches would lie even further up, so the first one that begins before the
                // selection ends the run.
                if (TextPosIsBefore(matchStart, selStart)) break;
                if (TextPosIsAfter(matchEnd, position)) {
                    // An expression may match past the position: step back one character.
                    if (position.character > 1) {
                        --position.character;
                    } else {
                        if (position.line == 0) {
                            if (position.character == 1) position.character = 0;
                            else break;
                        } else {
                            const CLineData* prev = doc ? doc->GetLine(position.line - 1) : nullptr;
                            position = {position.line - 1, prev ? prev->m_nLength : 0};
                        }
                    }
                    continue;
                }
                replaceMatch(matchStart, matchEnd);
                // The next match has to end at or before this position, so the text just inserted
                // is not searched.
                position = matchStart;
                if (!pump()) break;
                // An empty match at the position steps back over one character.
                if (TextPosIsEqual(matchStart, matchEnd)) {
                    if (position.character > 0) --position.character;
                    else if (position.line > 0) {
                        const CLineData* prev = doc ? doc->GetLine(position.line - 1) : nullptr;
                        position = {position.line - 1, prev ? prev->m_nLength : 0};
                    } else break;
                    // The step back may have left the selection, for instance when it moved to the
                    // line above.
                    if (TextPosIsBefore(position, selStart)) break;
                }
            }
        }
    } catch (CUserException* e) {
        // The expression layer gave up (time limit, too complex): what was
        // replaced so far stays.
        e->Delete();
    }

    // Read before the group is either deleted or handed to the undo history.
    const int count = group->GetCount();
    if (gone) {
        // The document went with its last view, or lives on in another view
        // whose undo history knows nothing of these changes.
        delete group;
        if (CStopCommand::Withdraw(stop)) delete stop;
        return count;
    }
    if (caretShown) ShowSystemCaret();
    if (count == 0) {
        // A run without replacements leaves no entry in the undo history.
        delete group;
        CAlert alert(u"ReplaceAllCount0", u"No items replaced");
        if (alert.ShouldShow()) alert.DoModal();
    } else {
        // The commands have already run, so the group is pushed without being executed again. From
        // here on it belongs to the undo history and must not be deleted here.
        PushEditCommand(group, true);
        if (doc) doc->SetModifiedFlag(TRUE);
        RepaintRowsInOtherViews(0, GetLastRow());
        CString notice;
        notice.Format(count == 1 ? u"%i item replaced" : u"%i items replaced", count);
        // This one alert name serves any count above zero; the wording for one or several items
        // comes from the notice.
        CAlert alert(u"ReplaceAllCount1", notice);
        if (alert.ShouldShow()) alert.DoModal();
        CString status;
        status.Format(inSelection ? u"Replace all in selection completed - %i item[s] replaced"
                                  : u"Replace all completed - %i item[s] replaced",
                      count);
        ShowStatusMessage(status);
    }
    // Sent after a stopped run and after one without replacements as well, so it does not tell a
    // script that something changed.
    Notice(u"ReplaceAllCompleted", u"");
    UpdateCaretStatus(true);
    // A stop through Tools/Stop has deleted the entry already.
    if (CStopCommand::Withdraw(stop)) delete stop;
    // Allows the next run, whose first pump would otherwise end it at once.
    m_bReplaceAllPermit = 1;
    ClearFindTargetMark();
    return count;
}

// --- The dialog ---------------------------------------------------------------------------------------------

void CSourceEdit::OpenFindReplaceDialog(bool findOnly)
{
    // If a dialog was already open and has been shown, the find text stays as it is; the selection
    // is taken over just for a new dialog.
    if (CEditorsFindReplaceDialog::ShowOpenFor(this, findOnly)) return;
    CXFindParameters* s = GetFindParameters();
    if (HasSelection()) {
        std::unique_ptr<TCHAR[]> text = GetSourceDocument()
                                            ? GetSourceDocument()->GetTextRange(GetSelectionStartLine(),
                                                                                GetSelectionEndLine(), nullptr)
                                            : nullptr;
        if (text) {
            const CString selected(text.get());
            // A selection that contains a line break is not taken over, and the previous find text
            // remains.
            if (selected.Find(u'\r') < 0 && selected.Find(u'\n') < 0) s->SetFindWhat(selected);
        }
    }
    CEditorsFindReplaceDialog::CreateFor(this, findOnly);
}

LRESULT CSourceEdit::OnFindReplaceMessage(WPARAM wParam, LPARAM lParam)
{
    CWnd* target = FindTarget();
    if (!target) return 0;
    auto* request = reinterpret_cast<FINDREPLACE*>(lParam);
    if (target != this && ::IsWindow(target->m_hWnd)) {
        // With the owner changed, the dialog sends its later notifications straight to the target,
        // and this view no longer has to pass them on.
        if (request) request->hwndOwner = target->m_hWnd;
        return target->SendMessage(s_findReplaceMessage, wParam, lParam);
    }
    CXFindParameters* s = GetFindParameters();
    CEditorsFindReplaceDialog* dialog = CEditorsFindReplaceDialog::FromNotification(lParam);
    if (!dialog) return 0;
    // Has to come before the settings are read below, because it brings the options chosen in the
    // dialog into them.
    dialog->StoreNotifiedOptions();
    SetFindTargetMark();
    // These are the dialog's own queries for the button that was pressed, not the view's commands
    // of similar name. They are tested in turn, so one notification leads to one action.
    if (dialog->FindNext()) {
        // The replace dialog always searches down.
        const bool forward = !dialog->IsFindOnly() || s->searchDown;
        if (HasSelection()) {
            HideSelection();
            const TextPosition from = GetSelectionStartLine();
            const TextPosition to = GetSelectionEndLine();
            // The selection shrinks to the side from which the search goes on. With 4 to 7
            // selected, a forward search starts at 7 and a backward one at 4, and after a miss the
            // caret is left there.
            if (forward) SetSelection(to, to);
            else SetSelection(from, from);
        }
        // A pattern that does not compile is searched as plain text.
        CRegexInfo* regex = s->regularExpression ? s->GetRegex() : nullptr;
        const TextPosition start = forward ? GetSelectionEndLine() : GetSelectionStartLine();
        try {
            TextPosition matchStart, matchEnd;
            if (SearchWrapping(forward, regex, start, &matchStart, &matchEnd)) {
                SelectMatch(matchStart, matchEnd);
                RecordFindStep(s, forward);
            } else {
                ShowNotFound(s->findWhat);
            }
        } catch (CUserException* e) {
            e->Delete();
            // A search that was given up is also reported as not found here, whereas
            // FindInDirection leaves it at the message in the output.
            ShowNotFound(s->findWhat);
        }
    } else if (dialog->ReplaceCurrent()) {
        ReplaceNext();
    } else if (dialog->ReplaceAll()) {
        // ReplaceNext saves the dialog's options itself, but ReplaceAll does not, so it has to be
        // done before the call.
        dialog->SaveSearchOptions();
        CRegexInfo* regex = s->regularExpression ? s->GetRegex() : nullptr;
        ReplaceAll(s->findWhat, s->replaceValue, s->caseSensitive, s->wholeWord, regex, s->smartReplace);
    }
    ClearFindTargetMark();
    return 0;
}

// --- Commands -----------------------------------------------------------------------------------------------

void CSourceEdit::ActivateForFind()
{
    if (!m_hWnd || !IsWindowVisible()) return;
    CWnd* target = FindTarget();
    // The pointer is converted to CView* before it becomes a number, so the receiver has to cast
    // it back to CView* too. Casting to another class could give a wrong address.
    if ((!target || target != this) && g_pMainFrame && ::IsWindow(g_pMainFrame->m_hWnd))
        g_pMainFrame->SendMessage(UM_ACTIVATE_EDITOR, 0, reinterpret_cast<LPARAM>(static_cast<CView*>(this)));
}

void CSourceEdit::AutoUpdateFindWhat(const CString& text)
{
    if (!g_bAutoUpdateFindWhat || text.IsEmpty()) return;
    if (CXFindParameters* s = GetFindParameters()) s->SetFindWhat(text);
}

void CSourceEdit::OfferSelectionToFind()
{
    if (!g_bAutoUpdateFindWhat || !HasSelection() || m_selStart.line != m_selEnd.line) return;
    const CLineData* line = GetRowData(m_selStart.line);
    if (!line) return;
    // The selection may have been made backwards, so the smaller column is taken as the start.
    // From column 12 back to 4 gives 4 to 12; on a line of 9 characters the end is cut to 9. A
    // selection entirely behind the text leaves both equal, and nothing is offered.
    const int from = std::clamp(std::min(m_selStart.character, m_selEnd.character), 0, line->m_nLength);
    const int to = std::clamp(std::max(m_selStart.character, m_selEnd.character), 0, line->m_nLength);
    // Only what the Find dialog's field can hold is taken (never a copy of a
    // whole long line).
    const int taken = std::min(to - from, CXFindParameters::kFieldLength + 1);
    if (to > from) AutoUpdateFindWhat(CXFindParameters::FieldText(CString(line->m_pText + from, taken)));
}

void CSourceEdit::OnEditFind() { OpenFindReplaceDialog(true); }

void CSourceEdit::OnEditReplace()
{
    // Checked here as well as in the update handler, so the command does nothing on a read-only
    // document however it arrives.
    if (!IsReadOnly()) OpenFindReplaceDialog(false);
}

void CSourceEdit::OnUpdateEditReplace(CCmdUI* pCmdUI) { pCmdUI->Enable(!IsReadOnly()); }

void CSourceEdit::OnFindNext() { FindNext(); }

void CSourceEdit::OnFindPrevious() { FindPrevious(); }

void CSourceEdit::OnUpdateFindNext(CCmdUI* pCmdUI)
{
    const CXFindParameters* s = GetFindParameters();
    const bool oneLineSelection = HasSelection() && m_selStart.line == m_selEnd.line;
    pCmdUI->Enable(!s->findWhat.IsEmpty() || oneLineSelection);
}

void CSourceEdit::OnActivateFindNext()
{
    // Comes first so that the main window can make this view the find target before FindNext marks
    // it. The search runs in this view even if the activation was skipped because the window is
    // hidden.
    ActivateForFind();
    FindNext();
}

void CSourceEdit::OnActivateFindPrevious()
{
    ActivateForFind();
    FindPrevious();
}

void CSourceEdit::OnReplaceNext() { ReplaceNext(); }

void CSourceEdit::OnActivateReplaceNext()
{
    ActivateForFind();
    ReplaceNext();
}

void CSourceEdit::OnReplaceAllCommand()
{
    CXFindParameters* s = GetFindParameters();
    if (s->dialog) s->dialog->SaveSearchOptions();
    CRegexInfo* regex = s->regularExpression ? s->GetRegex() : nullptr;
    TextPosition matchStart, matchEnd;
    // This trial search covers the whole document, while ReplaceAll keeps to a selection if there
    // is one. A match outside the selection therefore lets the run start, and it may still report
    // that no items were replaced.
    try {
        // Nothing at all happens when there is nothing to replace.
        if (!SearchForward(regex, s->findWhat, s->caseSensitive, s->wholeWord, {0, 0}, &matchStart, &matchEnd))
            return;
    } catch (CUserException* e) {
        // A trial search that is given up ends the command before anything has been changed.
        e->Delete();
        return;
    }
    ReplaceAll(s->findWhat, s->replaceValue, s->caseSensitive, s->wholeWord, regex, s->smartReplace);
}

void CSourceEdit::OnUpdateReplace(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(!GetFindParameters()->findWhat.IsEmpty() && !IsReadOnly());
}

LRESULT CSourceEdit::OnMsgFindNext(WPARAM, LPARAM)
{
    FindNext();
    return 0;
}
