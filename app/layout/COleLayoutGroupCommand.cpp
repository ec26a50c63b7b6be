/*
 * Runs a list of owned layout commands as one: executing and redoing walk it forwards, undoing
 * walks it backwards.
 */
#include "app/layout/COleLayoutGroupCommand.h"

COleLayoutGroupCommand::COleLayoutGroupCommand() { SetName(u"Script"); }

// Popping from the back fixes the order of deletion, which the vector's own destructor does not
// promise.
COleLayoutGroupCommand::~COleLayoutGroupCommand()
{
    while (!m_members.empty()) m_members.pop_back();
}

void COleLayoutGroupCommand::SetName(LPCTSTR name)
{
    // Only the texts change: the repeat text stays the group's own name.
    m_strUndoText = CString(u"&Undo ") + (name ? name : u"");
    m_strRedoText = CString(u"&Redo ") + (name ? name : u"");
}

void COleLayoutGroupCommand::AddCommand(COleLayoutEditCommand* pCommand)
{
    if (pCommand) m_members.emplace_back(pCommand);
}

void COleLayoutGroupCommand::Execute(COleLayoutEdit* pView)
{
    for (auto& member : m_members) member->Execute(pView);
}

void COleLayoutGroupCommand::Undo(COleLayoutEdit* pView)
{
    // After moves A to B and B to C, undoing gives B, then A.
    for (auto it = m_members.rbegin(); it != m_members.rend(); ++it) (*it)->Undo(pView);
}

void COleLayoutGroupCommand::Redo(COleLayoutEdit* pView)
{
    for (auto& member : m_members) member->Redo(pView);
}
