// The view's undo and redo stacks, edit groups, and the copy, select-all,
// undo, redo and repeat commands.
#include "editor/view/CSourceEdit.h"

#include "editor/commands/CSourceEditCommand.h"

void CSourceEdit::PushEditCommand(CSourceEditCommand* command, bool)
{
    command->m_pNext = m_pUndoTop;
    m_pUndoTop = command;
}
void CSourceEdit::FlushSelectCommand() {}
void CSourceEdit::BeginSelectCommand() {}
void CSourceEdit::ResetAfterReload() {}
void CSourceEdit::DeleteCommandChain(CSourceEditCommand*& top)
{
    while (top) {
        CSourceEditCommand* next = top->m_pNext;
        delete top;
        top = next;
    }
}
void CSourceEdit::OnEditUndo() {}
void CSourceEdit::OnEditRedo() {}
void CSourceEdit::OnEditRepeat() {}
void CSourceEdit::OnEditCopy() {}
void CSourceEdit::OnEditSelectAll() {}
void CSourceEdit::OnUpdateEditUndo(CCmdUI*) {}
void CSourceEdit::OnUpdateEditRedo(CCmdUI*) {}
void CSourceEdit::OnUpdateEditRepeat(CCmdUI*) {}
void CSourceEdit::OnUpdateEditCopy(CCmdUI*) {}
LRESULT CSourceEdit::OnAddUndoCommand(WPARAM, LPARAM) { return 1; }
LRESULT CSourceEdit::OnEndGroup(WPARAM, LPARAM) { return 0; }
