// Smart indentation of single lines and the Reformat and Reindent commands
// that re-indent a range of lines as one undo step.
#include "editor/view/CSourceEdit.h"

#include "app/shared/EventScripts.h"
#include "app/shared/MainWndMessaging.h"
#include "editor/commands/CSetLineIndentCommand.h"
#include "editor/commands/CSourceEditCommand.h"
#include "editor/document/CSourceDoc.h"
#include "editor/lines/CLineData.h"
#include "editor/lines/TabText.h"
#include "languages/tags/CLangTag.h"
#include "languages/tags/CTagHost.h"
#include "languages/tags/CXTag.h"
#include "scripting/HostScriptData.h"

#include "platform/base/file.h"
#include "platform/com/oleauto.h"
#include "platform/mfc/CCmdUI.h"

namespace {

// A VARIANT argument that frees itself.
struct ScriptArg {
    VARIANT v;
    ScriptArg() { VariantInit(&v); }
    ~ScriptArg() { VariantClear(&v); }
    // Copying is ruled out because two copies would both clear the same string or object
    // reference.
    ScriptArg(const ScriptArg&) = delete;
    ScriptArg& operator=(const ScriptArg&) = delete;
};

// The tags' own scan state lives in the document's colouring; null for a
// document without a language.
CTagHost* ColoringHost(void* coloring, CSourceEdit* view)
{
    // The colouring pointer may be the view itself, which is no tag host, so that case yields null
    // like a missing one. Callers must be ready for null.
    return coloring && coloring != view ? static_cast<CTagHost*>(coloring) : nullptr;
}

} // namespace

// An empty path stands for no script. RunEditorEventScript and SmartIndent both take it as nothing
// to run.
CString CSourceEdit::TypeEventScript(LPCTSTR name) const
{
    CSourceDoc* doc = GetSourceDocument();
    if (!doc || !GetEditorTemplate()) return CString();
    return FindTypeEventScript(doc, name);
}

// --- Smart indentation ------------------------------------------------------------------

namespace {

struct IndentTarget {
    CLangTag* tag = nullptr;
    int column = 0;
};

} // namespace

// Colours the line first, so that the tag lookup sees its present text. The column is a character
// index, not a screen column: two tabs before a word give 2 whatever the tab size. On a blank line
// it is the line's length.
static IndentTarget FindIndentTag(CSourceEdit* view, CTagHost* host, CLineData* line)
{
    IndentTarget target;
    if (!host || !line) return target;
    view->ColorLine(line, 0);
    int column = 0;
    while (column < line->m_nLength && IsLineWhitespace(line->m_pText[column])) ++column;
    target.column = column;
    CLangTag* tag = AsLangTag(line->GetContextTag(column, host));
    // A tag that starts here may take its level from the construct around it.
    if (tag && tag->m_pLine == line && tag->DefersIndentToParent())
        if (CLangTag* parent = tag->GetParent(FALSE)) tag = parent;
    target.tag = tag;
    return target;
}

// Settles the indentation of one line in three stages: find the governing tag, let the type's
// script take over, then compare the tag's level with the present one and change the line through
// an undoable command. ReindentPass calls it with typedFlag 0, which skips the tests of the typed
// character.
void CSourceEdit::SmartIndent(int lineNumber, int, CLineData* line, TCHAR typed, int typedFlag)
{
    if (!line) return;
    line->ResetTagObjects();
    if (!GetEditorTemplate()) return;
    CTagHost* host = ColoringHost(m_pColoring, this);
    if (host) {
        // The tags ask the host for the view's settings.
        host->m_nTabSize = m_nTabSize;
        host->m_nIndentSize = m_nIndentSize;
        host->m_nAutoIndent = m_nAutoIndentOption;
        host->m_bIndentSpaces = IndentsWithSpaces();
        host->m_bIndentOpenBrace = m_nIndentOpenBrace != 0;
        host->m_bIndentCloseBrace = m_nIndentCloseBrace != 0;
        host->m_bIndentComment = m_nIndentComment != 0;
        host->m_bIndentCaseLabel = m_nIndentCaseLabel != 0;
    }
    const IndentTarget target = FindIndentTag(this, host, line);
    CLangTag* tag = target.tag;
    if (tag && !g_bScriptingShutDown) {
        const CString script = TypeEventScript(u"onSmartIndent.script");
        HostScriptData* data = script.IsEmpty() ? nullptr : GetHostScriptData(std::u16string(script));
        if (data) {
            ScriptArg editor, text, newLine, number, tagObject;
            // Editor object: the view's Editor, whose members the script can use.
            if (IDispatch* object = GetScriptEditor()) {
                editor.v.vt = VT_DISPATCH;
                editor.v.pdispVal = object;
            }
            text.v.vt = VT_BSTR;
            // The BSTR is a copy made with an explicit length; ScriptArg's destructor frees it.
            text.v.bstrVal = SysAllocStringLen(line->m_pText, line->m_nLength);
            newLine.v.vt = VT_BOOL;
            newLine.v.boolVal = typed == u'\n' ? VARIANT_TRUE : VARIANT_FALSE;
            number.v.vt = VT_I4;
            number.v.lVal = lineNumber;
            tagObject.v.vt = VT_DISPATCH;
            tagObject.v.pdispVal = new CXTag(tag);
            // A true answer means the script did the indenting, so the built-in part must not run
            // on top of it.
            if (data->CallOnEventBool(&editor.v, &text.v, &newLine.v, &number.v, &tagObject.v)) return;
            // The handler may have changed the line; it is looked up again.
            line = GetLineData(lineNumber);
            if (!line) return;
        }
    }
    // Typed white space reaches the script above but does not re-indent the line by itself.
    if (typedFlag && IsLineWhitespace(typed)) return;
    if (!tag) return;
    // While typing, the tag decides which characters may move the line, so ordinary letters do not
    // shift it.
    if (typedFlag && !tag->IsIndentKey(line->m_pText, line->m_pText + target.column, typed)) return;
    const int level = tag->ComputeIndent(host, TextPosition{lineNumber, target.column}, line, 0, typed);
    // A negative level means the tag has no level to give, and the line stays as it is.
    if (level < 0) return;
    bool onStop = false;
    const int current = LineIndentLevel(line, &onStop);
    if (CLangTag* first = AsLangTag(line->GetFirstTag()))
        if (!first->AcceptIndentChange(level, current, host) && onStop) return;
    // The same level is not enough to leave the line alone: when onStop is false the command still
    // runs and rewrites the indentation at that level.
    if (level == current && onStop) return;
    auto* command = new CSetLineIndentCommand(lineNumber, level);
    // The command is executed before it is pushed, so one that changed nothing leaves no undo
    // step. Until it is pushed this method owns it and must delete it.
    if (!command->Execute(this)) {
        delete command;
        return;
    }
    PushEditCommand(command, true);
    // RunIndentBatch resets this counter and reads it afterwards to learn whether lines were
    // changed.
    ++m_nIndentCommands;
    if (line->Backgrounds()) MarkLineForRecolor(line);
    InvalidateLine(line);
}

void CSourceEdit::SmartIndentRow(int row, int column, CLineData* line, TCHAR typed, int typedFlag)
{
    CSourceDoc* doc = GetSourceDocument();
    if (doc) SmartIndent(doc->m_lines.GetLineNumber(row), column, line, typed, typedFlag);
}

// Computes a level without touching the line or running a script. Below option 2 the answer is 0;
// -1 means that no tag governs the line or that the typed character is no indent key.
int CSourceEdit::GetSmartIndentLevel(int lineNumber, int, CLineData* line, TCHAR typed, int typedFlag)
{
    if (m_nAutoIndentOption < 2) return 0;
    const IndentTarget target = FindIndentTag(this, ColoringHost(m_pColoring, this), line);
    if (!target.tag) return -1;
    if (typedFlag && !target.tag->IsIndentKey(line->m_pText, line->m_pText + target.column, typed)) return -1;
    return target.tag->ComputeIndent(ColoringHost(m_pColoring, this), TextPosition{lineNumber, target.column}, line,
                                     0, typed);
}

// --- Reformat and Reindent --------------------------------------------------------------

bool CSourceEdit::RunEditorEventScript(const CString& path)
{
    if (path.IsEmpty()) return false;
    HideSystemCaret();
    ScriptArg editor, result;
    if (IDispatch* object = GetAutomationDispatch(TRUE)) {
        editor.v.vt = VT_DISPATCH;
        editor.v.pdispVal = object;
    }
    const bool ran = RunOnEventScript(std::u16string(path), &editor.v, &result.v);
    bool handled = false;
    // A script that returns nothing has not handled the event, and the caller goes on with the
    // built-in work.
    if (ran && result.v.vt != VT_EMPTY) {
        // An answer that is no boolean counts as handled.
        VARIANT b;
        VariantInit(&b);
        handled = VariantChangeType(&b, &result.v, 0, VT_BOOL) != S_OK || b.boolVal != VARIANT_FALSE;
        VariantClear(&b);
    }
    if (handled) {
        if (CSourceDoc* doc = GetSourceDocument()) doc->SetModifiedFlag(TRUE);
        NotifyViewsOfRow(0, true);
    }
    RepositionCaret();
    // The system caret stays hidden while a selection is shown, here and at the end of
    // RunIndentBatch.
    if (!HasSelection()) ShowSystemCaret();
    return handled;
}

int CSourceEdit::PostReformat() { return RunEditorEventScript(TypeEventScript(u"onPostReformat.script")) ? 1 : 0; }

// The range is chosen in order: a selection over several rows, then the caller's first and last if
// first is below last, then the whole document. The menu commands pass -1 and -1 and so reach the
// last case when nothing suitable is selected.
int CSourceEdit::ReindentPass(int first, int last)
{
    if (RunEditorEventScript(TypeEventScript(u"onReindent.script"))) return 1;
    CSourceDoc* doc = GetSourceDocument();
    if (!doc) return 0;
    if (HasSelection() && m_selEnd.line > m_selStart.line) {
        const TextPosition start = GetSelectionStartLine();
        const TextPosition end = GetSelectionEndLine();
        first = start.line;
        last = end.character == 0 ? end.line - 1 : end.line;
    } else if (!(first >= 0 && first < last)) {
        first = 0;
        last = doc->m_lines.GetLastLineNumber();
    }
    last = std::min(last, doc->m_lines.GetLastLineNumber());
    // Fresh tags for the whole range first, so that each line's level
    // comes from the constructs as they stand now.
    for (int n = first; n <= last; ++n)
        if (n <= doc->GetHighestColoredLine()) doc->AddPendingRecolor(n);
    // Colouring is finished for the range before SmartIndent changes its first line; mixing the
    // two would compute levels from tags not yet renewed.
    for (int n = first; n <= last; ++n) ColorLine(doc->GetLine(n), 0);
    for (int n = first; n <= last; ++n) SmartIndent(n, 0, doc->GetLine(n), 0, 0);
    return 1;
}

// Frames the pass so that the commands SmartIndent pushes become one named undo step. The pending
// selection step is flushed first, so it stays outside the group.
int CSourceEdit::RunIndentBatch(LPCTSTR name, int first, int last, bool reformat)
{
    FlushSelectCommand();
    BeginEditBatch();
    HideSystemCaret();
    BeginWaitCursor();
    m_nIndentCommands = 0;
    int result = 0;
    bool failed = false;
    // An exception must not skip the closing calls below, or the edit batch and the wait cursor
    // would stay open.
    try {
        result = ReindentPass(first, last);
        if (!reformat) {
            PostReformat();
            result = 1;
        }
    } catch (...) {
        failed = true;
    }
    OnAddUndoCommand(reinterpret_cast<WPARAM>(name), 0);
    EndEditBatch();
    // The undo is tied to the counter and to a group on top of the stack. Without lines changed
    // here, it would take back an earlier edit of the user.
    if (failed && m_nIndentCommands > 0 && GetUndoTop() && GetUndoTop()->IsGroup()) {
        // A failing language or script leaves the text as it was: the lines
        // changed so far are taken back, and no redo is left of them.
        OnEditUndo();
        // The undone group now heads the redo list; it is unlinked before it is deleted so that
        // the list does not point at freed memory.
        if (CSourceEditCommand* undone = m_pRedoTop) {
            m_pRedoTop = undone->m_pNext;
            delete undone;
        }
        // With the text restored, the zero keeps the next block from marking the document modified
        // and notifying the other views.
        m_nIndentCommands = 0;
        result = 0;
    }
    if (m_nIndentCommands > 0) {
        if (CSourceDoc* doc = GetSourceDocument()) doc->SetModifiedFlag(TRUE);
        NotifyViewsOfRow(0, true);
    }
    RepositionCaret();
    if (!HasSelection()) ShowSystemCaret();
    EndWaitCursor();
    return result;
}

// The onReformat script comes before the checks, so it can run even on a read-only document or
// with smart indentation off. The built-in pass needs both an editable document and option 2 or
// more.
int CSourceEdit::Reformat(int first, int last)
{
    const CString script = TypeEventScript(u"onReformat.script");
    if (!script.IsEmpty() && RunEditorEventScript(script)) return 1;
    if (IsReadOnly() || m_nAutoIndentOption < 2) return 0;
    return RunIndentBatch(u"Reformat", first, last, true);
}

int CSourceEdit::Reindent(int first, int last)
{
    if (IsReadOnly() || m_nAutoIndentOption < 2) return 0;
    return RunIndentBatch(u"Reindent", first, last, false);
}

void CSourceEdit::OnReformat() { Reformat(-1, -1); }
void CSourceEdit::OnReindent() { Reindent(-1, -1); }

// The same condition that Reindent tests, so the command is greyed where it would do nothing.
void CSourceEdit::OnUpdateReindent(CCmdUI* pCmdUI) { pCmdUI->Enable(m_nAutoIndentOption >= 2 && !IsReadOnly()); }
