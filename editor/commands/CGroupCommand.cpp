/*
 * Runs a list of commands as one: forward for Execute and Redo, backward for Undo, so that each
 * member finds the text as it left it.
 */
#include "editor/commands/CGroupCommand.h"

CGroupCommand::CGroupCommand(LPCTSTR description) { SetDescription(description); }

CGroupCommand::~CGroupCommand()
{
    // GetNext moves p on before the member is deleted. The list holds bare pointers, so RemoveAll
    // alone would free no command.
    for (POSITION p = m_members.GetHeadPosition(); p;) delete static_cast<CSourceEditCommand*>(m_members.GetNext(p));
    m_members.RemoveAll();
}

void CGroupCommand::SetDescription(LPCTSTR text)
{
    const CString description = text ? text : u"";
    m_strUndo = CString(u"&Undo ") + description;
    m_strRedo = CString(u"&Redo ") + description;
}

void CGroupCommand::AddCommand(CSourceEditCommand* command)
{
    if (command) m_members.AddTail(command);
}

int CGroupCommand::Execute(CSourceEdit* view)
{
    // A member's result is dropped: a 0 neither stops the rest nor keeps Undo from calling that
    // member.
    for (POSITION p = m_members.GetHeadPosition(); p;) static_cast<CSourceEditCommand*>(m_members.GetNext(p))->Execute(view);
    return 1;
}

void CGroupCommand::Undo(CSourceEdit* view)
{
    for (POSITION p = m_members.GetTailPosition(); p;) static_cast<CSourceEditCommand*>(m_members.GetPrev(p))->Undo(view);
}

void CGroupCommand::Redo(CSourceEdit* view)
{
    for (POSITION p = m_members.GetHeadPosition(); p;) static_cast<CSourceEditCommand*>(m_members.GetNext(p))->Redo(view);
}
