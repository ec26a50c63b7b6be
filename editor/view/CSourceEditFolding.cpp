// The view's commands on whole lines and the ones it hands to scripts:
// Indent and Unindent, auto indentation, the focus modes, code folding,
// the debugger's commands, the block commands and the modified flag.
#include "editor/view/CSourceEdit.h"

#include "app/shared/CXDebugger.h"
#include "app/shared/EventScripts.h"
#include "editor/commands/CXPromoteAllCommand.h"
#include "editor/document/CSourceDoc.h"
#include "editor/lines/CLineData.h"
#include "editor/view/EditorMessages.h"
#include "editor/view/LanguageEditViews.h"
#include "scripting/HostScriptData.h"

#include "platform/com/oleauto.h"
#include "platform/mfc/CCmdUI.h"

// --- Indent and Unindent ------------------------------------------------------------------

void CSourceEdit::OnUpdateEditIndent(CCmdUI* pCmdUI)
{
    // With the start at character 0, the last test comes down to HasSelection(), so the command is
    // enabled in the same states that ShiftSelectedLines goes on to act in.
    const bool caretAtStart = !HasSelection() && m_selStart.character == 0;
    pCmdUI->Enable(IsEditable() && m_selStart.character == 0 && !caretAtStart);
}

void CSourceEdit::ShiftSelectedLines(bool left)
{
    if (!IsEditable() || m_selStart.character != 0 || !HasSelection()) return;
    // Edit/Indent takes the line that holds an end at character 0 too (the
    // Tab key leaves it out); the command's work shows the selection again.
    if (m_selEnd.character == 0) {
        SuspendSelectionPainting(false);
        // An end at row 5, character 0 moves to the end of row 5, so that row has selected text of
        // its own and is shifted with the others.
        m_selEnd.character = RowLength(m_selEnd.line);
    }
    PushTabLinesCommand(left);
}

void CSourceEdit::OnEditIndent() { ShiftSelectedLines(false); }
void CSourceEdit::OnEditUnindent() { ShiftSelectedLines(true); }

// --- Auto indent and the focus modes ------------------------------------------------------

void CSourceEdit::OnAutoIndent()
{
    // The old option is not remembered when it is switched off. Switching on again relies on
    // LoadLanguageSettings to supply the value.
    if (m_nAutoIndentOption != 0) m_nAutoIndentOption = 0;
    else LoadLanguageSettings();
}

void CSourceEdit::OnUpdateAutoIndent(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(m_nAutoIndentOption != 0);
}

// Writes one of two flags: m_bDrawBackgroundColors when onCode is true, m_bDeEmphasizeComments
// otherwise.
void CSourceEdit::SetFocusFlag(bool onCode, bool on)
{
    // Every pane of a split window shows the same flags.
    std::vector<CSourceEdit*> panes;
    // The walk covers the parent's direct children, this view among them, and keeps those that are
    // source views on the same document.
    if (CWnd* parent = GetParent())
        for (CWnd* child = parent->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT))
            if (auto* pane = dynamic_cast<CSourceEdit*>(child); pane && pane->GetDocument() == GetDocument())
                panes.push_back(pane);
    // Without a parent, or when no child qualifies, the view still changes its own flag.
    if (panes.empty()) panes.push_back(this);
    for (CSourceEdit* pane : panes) {
        (onCode ? pane->m_bDrawBackgroundColors : pane->m_bDeEmphasizeComments) = on;
        // A pane without a window takes the flag but has nothing to repaint.
        if (pane->m_hWnd) pane->Invalidate();
    }
}

// The new value comes from this pane alone and is then given to the others, so panes that differed
// end up equal instead of each being flipped.
void CSourceEdit::OnFocusOnCode() { SetFocusFlag(true, !m_bDrawBackgroundColors); }
void CSourceEdit::OnFocusOnContent() { SetFocusFlag(false, !m_bDeEmphasizeComments); }

void CSourceEdit::OnUpdateFocusOnCode(CCmdUI* pCmdUI)
{
    // Only pages that mix code with content have blocks to highlight.
    CEditorMultiDocTemplate* tpl = GetEditorTemplate();
    pCmdUI->Enable(tpl && tpl->m_pViewClass && tpl->m_pViewClass->IsDerivedFrom(RUNTIME_CLASS(CHtmlEdit)));
    pCmdUI->SetCheck(m_bDrawBackgroundColors);
}

void CSourceEdit::OnUpdateFocusOnContent(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(m_bDeEmphasizeComments);
}

// --- Code folding -----------------------------------------------------------------------

void CSourceEdit::FoldLine(int lineNumber, bool fold)
{
    CSourceDoc* doc = GetSourceDocument();
    CLineData* line = doc ? doc->GetLine(lineNumber) : nullptr;
    // Folding needs visible children and unfolding needs hidden ones. With fold true and
    // m_nChildrenVisible 0 the line is already folded, and the call does nothing.
    if (!line || !line->HasChildren() || (line->m_nChildrenVisible != 0) != fold) return;
    const int row = doc->m_lines.RowOfLine(line);
    // A line can be in the document and still have no row to fold.
    if (row < 0) return;
    if (fold) FoldRow(row, true);
    else UnfoldRow(row);
}

void CSourceEdit::OnRefreshFolding()
{
    const CString script = TypeEventScript(u"onFoldCode.script");
    if (script.IsEmpty()) return;
    // The variant stays VT_EMPTY when there is no script editor object, and the script is run all
    // the same.
    VARIANT editor;
    VariantInit(&editor);
    if (IDispatch* object = GetScriptEditor()) {
        editor.vt = VT_DISPATCH;
        editor.pdispVal = object;
    }
    RunNotifyScriptArg(script, &editor);
    // For a VT_DISPATCH variant this releases the object, so it has to come after the script has
    // run.
    VariantClear(&editor);
}

void CSourceEdit::OnRemoveFolding()
{
    CSourceDoc* doc = GetSourceDocument();
    if (!doc || !GetEditorTemplate() || !doc->m_lines.HasOutline()) return;
    // The pending selection command is flushed before the new one is pushed, so the two reach the
    // command list in the order they happened.
    FlushSelectCommand();
    auto* command = new CXPromoteAllCommand;
    PushEditCommand(command, true);
    // The command is used after it was pushed and is not deleted here, so PushEditCommand must
    // leave the pointer valid.
    command->Execute(this);
}

void CSourceEdit::OnUpdateRemoveFolding(CCmdUI* pCmdUI)
{
    CSourceDoc* doc = GetSourceDocument();
    // The same three conditions that OnRemoveFolding checks, so keep the two in step.
    pCmdUI->Enable(doc && GetEditorTemplate() && doc->m_lines.HasOutline());
}

void CSourceEdit::OnUpdateRefreshFolding(CCmdUI* pCmdUI) { pCmdUI->Enable(!TypeEventScript(u"onFoldCode.script").IsEmpty()); }

// --- Debugger commands -------------------------------------------------------------------

namespace {

struct DebuggerCommand {
    UINT id;
    // The name under which CXDebugger::GetHandler is asked for the script's path.
    LPCTSTR handler;
    // Only the jdb debugger (not a JDWP transport) serves it.
    bool jdbOnly;
};

// Both the command and its update handler look ids up here. An id that is missing from the table
// is ignored by both.
constexpr DebuggerCommand kDebuggerCommands[] = {
    {40254, u"setBreakpointHandler", false}, {40255, u"dumpHandler", true},      {40256, u"runtoHandler", false},
    {40257, u"stepoutHandler", false},       {40258, u"stepinHandler", false},   {40259, u"stepHandler", false},
    {40262, u"stackupHandler", true},        {40263, u"stackdownHandler", true}, {40264, u"continueHandler", false},
};

const DebuggerCommand* FindDebuggerCommand(UINT id)
{
    for (const DebuggerCommand& c : kDebuggerCommands)
        if (c.id == id) return &c;
    return nullptr;
}

} // namespace

// Empty for types that are not Java, which callers read as "no script".
CString CSourceEdit::SetBreakpointScript() const
{
    CEditorMultiDocTemplate* tpl = GetEditorTemplate();
    if (!tpl || !tpl->IsJavaType()) return CString();
    return TypeEventScript(u"onSetBreakpoint.script");
}

// Runs the debugger's handler for the command if there is one. An empty path, from a missing
// debugger or a missing handler, leads to the fallback below.
void CSourceEdit::OnDebuggerCommand(UINT id)
{
    const DebuggerCommand* command = FindDebuggerCommand(id);
    if (!command) return;
    const CXDebugger* debugger = CXDebugger::FindNamed();
    const CString path = debugger ? debugger->GetHandler(command->handler) : CString();
    if (!path.IsEmpty()) {
        RunDoCommand(std::u16string(path), 0, nullptr);
        return;
    }
    // Only setting a breakpoint falls back to the type's own script.
    if (id == 40254) {
        const CString script = SetBreakpointScript();
        if (!script.IsEmpty()) RunDoCommand(std::u16string(script), 0, nullptr);
    }
}

void CSourceEdit::OnUpdateDebuggerCommand(CCmdUI* pCmdUI)
{
    const DebuggerCommand* command = FindDebuggerCommand(pCmdUI->m_nID);
    if (!command) return;
    // Setting a breakpoint does not depend on a debugger object: the type's own script decides,
    // and the other commands go on to the lookup below.
    if (pCmdUI->m_nID == 40254) {
        pCmdUI->Enable(!SetBreakpointScript().IsEmpty());
        return;
    }
    // The lookup alone decides: no debugger object, no stepping.
    const CXDebugger* debugger = CXDebugger::FindNamed();
    bool enabled = debugger != nullptr;
    // With a debugger over JDWP, 40255, 40262 and 40263 are disabled while the stepping commands
    // stay enabled.
    if (enabled && command->jdbOnly) enabled = !debugger->m_bOverJdwp;
    pCmdUI->Enable(enabled);
}

void CSourceEdit::OnUpdateBlockCommand(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }

// --- Modified flag ---------------------------------------------------------------------

LRESULT CSourceEdit::OnSetModified(WPARAM, LPARAM lParam)
{
    // The new state travels in lParam, where any value but 0 means modified. Without a document
    // the message has no effect.
    if (CSourceDoc* doc = GetSourceDocument()) doc->SetModifiedFlag(lParam != 0);
    return 0;
}
