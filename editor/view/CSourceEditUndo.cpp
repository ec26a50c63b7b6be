// The view's undo and redo stacks, edit groups, and the copy, select-all,
// undo, redo and repeat commands.
//
// Each view keeps its own history. An edit through one view makes the
// positions held in the other views' histories meaningless, so it clears
// them. The document remembers the text last loaded or saved as a point of
// the one history that can lead back to it; undo and redo mark the document
// unmodified exactly when they arrive there.
#include "editor/view/CSourceEdit.h"

#include "app/shared/MacroLines.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shell/GlobalObjects.h"
#include "editor/commands/CGroupCommand.h"
#include "editor/commands/CSelectCommand.h"
#include "editor/commands/CSourceEditCommand.h"
#include "editor/document/CSourceDoc.h"
#include "editor/lines/LineOutlineInfo.h"
#include "editor/view/EditorMessages.h"
#include "platform/base/globalmem.h"
#include "platform/mfc/CCmdUI.h"
#include "platform/mfc/CMenu.h"

#include <cstring>

namespace {

// The document's editor views other than `self`.
template <typename F> void ForEachOtherEditor(CSourceDoc* doc, const CSourceEdit* self, F f)
{
    if (!doc) return;
    // Views of other classes fail the cast and are passed over. A null self excludes no editor,
    // which is how NoteTextSaved reaches the whole set.
    for (POSITION p = doc->GetFirstViewPosition(); p;)
        if (auto* view = dynamic_cast<CSourceEdit*>(doc->GetNextView(p)); view && view != self) f(view);
}

// Blocks Redo and Repeat. Undo stays available and shortens the recorded text instead.
bool MacroBeingRecorded() { return IsMacroRecording() || IsMacroRecorderActive(); }

} // namespace

// --- History and the saved text -------------------------------------------------------------

void CSourceEdit::DeleteCommandChain(CSourceEditCommand*& top)
{
    // The head is taken by reference, so the stack member itself ends up null. The successor is
    // read before the delete because the link lives in the command.
    while (top) {
        CSourceEditCommand* next = top->m_pNext;
        delete top;
        top = next;
    }
}

void CSourceEdit::ClearHistory()
{
    // If the saved top is still the current top, the text is the saved text. The reachable flag
    // then stays set with no view named, and the next view to edit can claim the point in
    // TakeOverHistory.
    if (CSourceDoc* doc = GetSourceDocument(); doc && doc->m_pSavedStateView == this) {
        // The saved text stays reachable only when it is the current text.
        if (doc->m_pSavedStateTop != m_pUndoTop) doc->m_bSavedStateReachable = false;
        doc->m_pSavedStateView = nullptr;
        doc->m_pSavedStateTop = nullptr;
    }
    delete m_pPendingSelect;
    m_pPendingSelect = nullptr;
    DeleteCommandChain(m_pRedoTop);
    DeleteCommandChain(m_pUndoTop);
    // The open group is a command on the undo stack, so the pointer would dangle after the chain
    // is deleted.
    m_pOpenGroup = nullptr;
    m_pOpenTyping = nullptr;
}

void CSourceEdit::TakeOverHistory()
{
    CSourceDoc* doc = GetSourceDocument();
    if (!doc) return;
    // The others are cleared first, because this releases a saved point that one of them holds. If
    // the text is still the saved one, the point is free for this view to claim below, at its
    // present undo top.
    ForEachOtherEditor(doc, this, [](CSourceEdit* other) { other->ClearHistory(); });
    if (!doc->m_pSavedStateView && doc->m_bSavedStateReachable) {
        doc->m_pSavedStateView = this;
        doc->m_pSavedStateTop = m_pUndoTop;
    }
}

void CSourceEdit::NoteTextSaved(CSourceDoc* doc)
{
    if (!doc) return;
    // If no editor has any history, the view stays null and the flag alone says that the current
    // text is the saved one. The first edit then claims the point.
    doc->m_pSavedStateView = nullptr;
    doc->m_pSavedStateTop = nullptr;
    doc->m_bSavedStateReachable = true;
    ForEachOtherEditor(doc, nullptr, [doc](CSourceEdit* view) {
        // Typing on and edits of a batch still open after the save are steps
        // of their own, so that the saved text stays one point of the history.
        view->m_pOpenTyping = nullptr;
        view->m_pOpenGroup = nullptr;
        if (view->m_pUndoTop || view->m_pRedoTop) {
            doc->m_pSavedStateView = view;
            doc->m_pSavedStateTop = view->m_pUndoTop;
        }
    });
}

void CSourceEdit::UpdateModifiedFromHistory()
{
    CSourceDoc* doc = GetSourceDocument();
    if (!doc) return;
    // Saved with A on top and then B pushed: undoing B brings A back to the top and clears the
    // modified flag, while undoing A as well sets it again. A null top is a valid saved point too,
    // for a text saved before the first step.
    const bool saved =
        doc->m_bSavedStateReachable && doc->m_pSavedStateView == this && doc->m_pSavedStateTop == m_pUndoTop;
    if (saved) {
        if (doc->CDocument::IsModified()) doc->SetModifiedFlag(FALSE);
    } else if (!doc->CDocument::IsModified()) {
        doc->SetModifiedFlag(TRUE);
    }
}

void CSourceEdit::ResetAfterReload() { ClearHistory(); }

void CSourceEdit::ForgetOpenGroup() { m_pOpenGroup = nullptr; }

// --- Pushing ------------------------------------------------------------------------------------

void CSourceEdit::PushEditCommand(CSourceEditCommand* command, bool clearRedo)
{
    if (!command) return;
    // Has to run before the command is linked in: it may record m_pUndoTop as the saved point, and
    // that must be the top from before this edit.
    TakeOverHistory();
    const bool recorder = IsMacroRecorderActive();
    if (recorder) command->m_nMacroTextLength = MacroTextLength();
    // The first command of a batch puts a group on the undo stack and later ones are added to that
    // same group, so a single undo takes the whole batch back. Only the group is linked through
    // m_pNext here; its members are handed to AddCommand.
    if (EditBatchDepth() > 0) {
        if (!m_pOpenGroup) {
            auto* group = new CGroupCommand(u"Group");
            group->m_pNext = m_pUndoTop;
            if (recorder) group->m_nMacroTextLength = MacroTextLength();
            m_pOpenGroup = group;
            m_pUndoTop = group;
        }
        m_pOpenGroup->AddCommand(command);
    } else {
        m_pOpenGroup = nullptr;
        command->m_pNext = m_pUndoTop;
        m_pUndoTop = command;
        m_pOpenTyping = nullptr;
    }
    // OnEditRedo passes false, since the steps still waiting to be redone must survive its push.
    // For a new edit, take A and B pushed, the text saved with B on top, and B undone: B is now in
    // the redo chain and is the saved top, so pushing C makes the saved text unreachable. Had the
    // save come with A on top, the loop would find nothing and the point would stand.
    if (clearRedo && m_pRedoTop) {
        // The saved text may lie among the undone steps: then no step leads
        // back to it any more.
        if (CSourceDoc* doc = GetSourceDocument(); doc && doc->m_pSavedStateView == this)
            for (CSourceEditCommand* c = m_pRedoTop; c; c = c->m_pNext)
                if (c == doc->m_pSavedStateTop) {
                    doc->m_bSavedStateReachable = false;
                    doc->m_pSavedStateView = nullptr;
                    doc->m_pSavedStateTop = nullptr;
                    break;
                }
        DeleteCommandChain(m_pRedoTop);
    }
}

// --- Selection changes as undo steps -------------------------------------------------------------

namespace {

TextPosition RowToLine(CSourceDoc* doc, TextPosition rowPos)
{
    return {doc ? doc->m_lines.GetLineNumber(rowPos.line) : rowPos.line, rowPos.character};
}

} // namespace

void CSourceEdit::BeginSelectCommand()
{
    if (!g_bIncludeSelectionsInUndo) return;
    CSourceDoc* doc = GetSourceDocument();
    const TextPosition start = RowToLine(doc, m_selStart);
    const TextPosition end = RowToLine(doc, m_selEnd);
    // A second call before the flush resets the waiting command instead of adding another, so at
    // most one is pending per view.
    if (m_pPendingSelect) m_pPendingSelect->Reset(start, end);
    else m_pPendingSelect = new CSelectCommand(start, end);
}

void CSourceEdit::FlushSelectCommand()
{
    if (!g_bIncludeSelectionsInUndo || !m_pPendingSelect) return;
    CSelectCommand* command = m_pPendingSelect;
    // Ownership moves to the local pointer, then to the history or the delete below. Left set, the
    // member would be deleted a second time by ClearHistory.
    m_pPendingSelect = nullptr;
    CSourceDoc* doc = GetSourceDocument();
    // The selection as it is now becomes the step's end state, so the flush belongs before an edit
    // that moves the selection or renumbers lines.
    command->SetAfterSelection(RowToLine(doc, m_selStart), RowToLine(doc, m_selEnd));
    if (command->IsUnchanged()) delete command;
    else PushEditCommand(command, true);
}

// --- Undo, Redo and Repeat -----------------------------------------------------------------------

void CSourceEdit::OnEditUndo()
{
    if (!m_pUndoTop || !IsEditable()) return;
    ForgetOpenGroup();
    // The same object moves between the stacks. With C, B, A on the undo stack, undoing C leaves
    // B, A there and puts C at the head of the redo stack, so Redo replays the steps in reverse
    // order of undoing.
    CSourceEditCommand* command = m_pUndoTop;
    m_pUndoTop = command->m_pNext;
    m_pOpenTyping = nullptr;
    command->m_pNext = nullptr;
    command->Undo(this);
    // The length is stored only when the recorder was active at the push; a negative value leaves
    // the macro text alone.
    if (IsMacroRecorderActive() && command->m_nMacroTextLength >= 0) TruncateMacroText(command->m_nMacroTextLength);
    command->m_pNext = m_pRedoTop;
    m_pRedoTop = command;
    m_pOpenTyping = nullptr;
    // Compares the saved point with the new undo top, so it comes after the pop.
    UpdateModifiedFromHistory();
}

void CSourceEdit::OnEditRedo()
{
    if (!IsEditable() || MacroBeingRecorded()) return;
    // With nothing to redo, the command acts as Repeat.
    if (!m_pRedoTop) {
        OnEditRepeat();
        return;
    }
    ForgetOpenGroup();
    CSourceEditCommand* command = m_pRedoTop;
    m_pRedoTop = command->m_pNext;
    m_pOpenTyping = nullptr;
    command->m_pNext = nullptr;
    // The link was cleared above because the push sets it anew, or hands the command to the open
    // group during a batch. Passing false keeps the rest of the redo chain.
    PushEditCommand(command, false);
    command->Redo(this);
    UpdateModifiedFromHistory();
}

void CSourceEdit::OnEditRepeat()
{
    if (!m_pUndoTop || !IsEditable() || MacroBeingRecorded() || !m_pUndoTop->CanRepeat(this)) return;
    ForgetOpenGroup();
    // The repeat is a command of its own, so the one it copies stays on the stack and keeps its
    // own undo step. A null result ends here with the text untouched.
    CSourceEditCommand* repeat = m_pUndoTop->CreateRepeat(this);
    if (!repeat) return;
    repeat->Execute(this);
    PushEditCommand(repeat, true);
}

void CSourceEdit::AppendMenuShortcutText(CCmdUI* pCmdUI, LPCTSTR text)
{
    if (!pCmdUI) return;
    CString shown = text ? text : u"";
    if (!pCmdUI->m_pMenu || pCmdUI->m_pSubMenu || pCmdUI->m_pOther) return;
    CString current;
    pCmdUI->m_pMenu->GetMenuString(pCmdUI->m_nIndex, current, MF_BYPOSITION);
    // The key name after the tab is kept: a label "Undo\tCtrl+Z" given the text "Undo Typing"
    // becomes "Undo Typing\tCtrl+Z".
    if (const int tab = current.ReverseFind(u'\t'); tab >= 0) shown += current.Mid(tab);
    pCmdUI->SetText(shown);
}

void CSourceEdit::OnUpdateEditUndo(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_pUndoTop && IsEditable());
    if (m_pUndoTop) AppendMenuShortcutText(pCmdUI, m_pUndoTop->GetUndoText());
}

void CSourceEdit::OnUpdateEditRedo(CCmdUI* pCmdUI)
{
    if (!IsEditable() || MacroBeingRecorded() || !m_pRedoTop) {
        pCmdUI->Enable(FALSE);
        return;
    }
    pCmdUI->Enable(TRUE);
    AppendMenuShortcutText(pCmdUI, m_pRedoTop->GetRedoText());
}

void CSourceEdit::OnUpdateEditRepeat(CCmdUI* pCmdUI)
{
    const bool on = m_pUndoTop && IsEditable() && !MacroBeingRecorded() && m_pUndoTop->CanRepeat(this);
    pCmdUI->Enable(on);
    if (on) AppendMenuShortcutText(pCmdUI, m_pUndoTop->GetRepeatText());
}

// --- Messages -------------------------------------------------------------------------------------

LRESULT CSourceEdit::OnAddUndoCommand(WPARAM wParam, LPARAM lParam)
{
    // The command is pushed but not executed, so the sender makes the change itself. The view owns
    // the command from here on.
    if (auto* command = reinterpret_cast<CSourceEditCommand*>(lParam)) PushEditCommand(command, true);
    const auto* description = reinterpret_cast<LPCTSTR>(wParam);
    // Comes after the push, which may have just opened the group. Outside a batch the push leaves
    // no open group, and the description is dropped.
    if (description && *description && m_pOpenGroup) m_pOpenGroup->SetDescription(description);
    return 1;
}

LRESULT CSourceEdit::OnEndGroup(WPARAM, LPARAM)
{
    // While an outer batch is still running the depth is above zero, and the group stays open for
    // its further edits.
    if (EditBatchDepth() <= 0) m_pOpenGroup = nullptr;
    return 0;
}

// --- Copy and Select All ---------------------------------------------------------------------------

void CSourceEdit::OnUpdateEditCopy(CCmdUI* pCmdUI) { pCmdUI->Enable(HasSelection()); }

bool CSourceEdit::CopyRowsToClipboard(TextPosition fromRow, TextPosition toRow)
{
    CSourceDoc* doc = GetSourceDocument();
    if (!doc || !::OpenClipboard(m_hWnd)) return false;
    // The call without a buffer only measures; the second one below fills. A negative result
    // counts as empty text. For a count of 5, room for 6 characters is allocated, the last for the
    // terminating null.
    const int count = std::max(0, doc->CopyRowRange(nullptr, 0, fromRow, toRow, nullptr));
    HGLOBAL text = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, sizeof(TCHAR) * (count + 1));
    // The clipboard is emptied only after this allocation has succeeded, so a failure leaves its
    // old contents in place.
    if (!text) {
        ::CloseClipboard();
        return false;
    }
    ::EmptyClipboard();
    LineOutlineInfo outline;
    auto* buffer = static_cast<TCHAR*>(::GlobalLock(text));
    doc->CopyRowRange(buffer, count + 1, fromRow, toRow, &outline);
    buffer[count] = 0;
    ::GlobalUnlock(text);
    ::SetClipboardData(CF_UNICODETEXT, text);
    // Text from within one row is one line of no outline of its own.
    if (fromRow.line == toRow.line) outline.Append(1, 0);
    // The outline goes along as a second format beside the text. If its block cannot be allocated,
    // the plain text is still on the clipboard and the copy counts as done.
    if (outline.m_nCount >= 2 && g_lineStateClipboardFormat) {
        if (HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, outline.BlockSize())) {
            outline.ToBlock(static_cast<BYTE*>(::GlobalLock(block)));
            ::GlobalUnlock(block);
            ::SetClipboardData(g_lineStateClipboardFormat, block);
        }
    }
    ::CloseClipboard();
    return true;
}

void CSourceEdit::OnEditCopy()
{
    // Disabled without a selection, also when it comes from a key.
    if (!HasSelection()) return;
    CopyRowsToClipboard(m_selStart, m_selEnd);
    RecordMacroLine(u"\tEditCopy();\n");
}

void CSourceEdit::OnEditSelectAll()
{
    // Rows are 0-based: with a last row 9 of length 12 the selection runs from {0, 0} to {9, 12}.
    // The lower bound of 0 keeps a negative last row out of the selection.
    const int last = std::max(0, GetLastRow());
    SetSelectionRows({0, 0}, {last, RowLength(last)});
    RecordMacroLine(u"\tEditSelectAll();\n");
}
