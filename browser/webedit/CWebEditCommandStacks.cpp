/*
 * Moves commands between two singly linked stacks: undoing pops the top of one and pushes it on
 * the other, and redoing goes the opposite way. A new command empties the redo stack and deletes
 * what was on it. The saved state is kept as the address of the undo top together with a flag.
 */
#include "browser/webedit/CWebEditCommandStacks.h"

#include "browser/webedit/CWebEditCommand.h"

CWebEditCommandStacks::~CWebEditCommandStacks()
{
    DeleteStack(m_pUndo);
    DeleteStack(m_pRedo);
}

void CWebEditCommandStacks::DeleteStack(CWebEditCommand*& top)
{
    while (top) {
        CWebEditCommand* next = top->m_pNext;
        delete top;
        top = next;
    }
}

void CWebEditCommandStacks::ClearRedo()
{
    // The saved state lies among the undone commands: once they are gone it
    // can no longer be reached.
    for (const CWebEditCommand* c = m_pRedo; c; c = c->m_pNext)
        if (c == m_pSavedTop) m_bSavedReachable = false;
    // The flag records the loss, not the pointer: m_pSavedTop may dangle from here on, and a later
    // command could be allocated at the same address.
    DeleteStack(m_pRedo);
}

void CWebEditCommandStacks::Push(CWebEditCommand* command)
{
    if (!command) return;
    ClearRedo();
    command->m_pNext = m_pUndo;
    m_pUndo = command;
}

bool CWebEditCommandStacks::Undo(CWebEdit* view)
{
    CWebEditCommand* command = m_pUndo;
    if (!command) return false;
    // Relinked before the command runs, so code it calls finds it on the redo stack already.
    m_pUndo = command->m_pNext;
    command->m_pNext = m_pRedo;
    m_pRedo = command;
    command->Undo(view);
    return true;
}

bool CWebEditCommandStacks::Redo(CWebEdit* view)
{
    CWebEditCommand* command = m_pRedo;
    if (!command) return Repeat(view);
    m_pRedo = command->m_pNext;
    command->m_pNext = m_pUndo;
    m_pUndo = command;
    command->Redo(view);
    return true;
}

bool CWebEditCommandStacks::CanRepeat() const { return m_pUndo && m_pUndo->CanRepeat(); }

bool CWebEditCommandStacks::Repeat(CWebEdit* view)
{
    if (!CanRepeat()) return false;
    CWebEditCommand* copy = m_pUndo->Clone();
    if (!copy) return false;
    // The copy runs before the stacks change; the redo stack is then emptied as for a pushed
    // command.
    copy->Do(view);
    ClearRedo();
    copy->m_pNext = m_pUndo;
    m_pUndo = copy;
    return true;
}

CString CWebEditCommandStacks::UndoText() const { return m_pUndo ? m_pUndo->GetUndoText() : CString(); }

CString CWebEditCommandStacks::RedoText() const
{
    if (m_pRedo) return m_pRedo->GetRedoText();
    return CanRepeat() ? m_pUndo->GetRepeatText() : CString();
}

CString CWebEditCommandStacks::RepeatText() const { return CanRepeat() ? m_pUndo->GetRepeatText() : CString(); }

void CWebEditCommandStacks::MarkSaved()
{
    // With A and B done and saved here, undoing B makes A the top, so AtSavedState answers false
    // until B is redone.
    m_pSavedTop = m_pUndo;
    m_bSavedReachable = true;
}

void CWebEditCommandStacks::Clear()
{
    DeleteStack(m_pUndo);
    DeleteStack(m_pRedo);
    m_pSavedTop = nullptr;
    m_bSavedReachable = true;
}

int CWebEditCommandStacks::UndoCount() const
{
    int n = 0;
    for (const CWebEditCommand* c = m_pUndo; c; c = c->m_pNext) ++n;
    return n;
}

int CWebEditCommandStacks::RedoCount() const
{
    int n = 0;
    for (const CWebEditCommand* c = m_pRedo; c; c = c->m_pNext) ++n;
    return n;
}
