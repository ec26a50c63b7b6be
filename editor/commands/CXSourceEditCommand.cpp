/*
 * Run executes a script command and settles who owns it; KeepRemoved fills m_saved, and
 * RestoreRemoved puts its text back.
 */
#include "editor/commands/CXSourceEditCommand.h"

#include "editor/lines/CLinesPromotedList.h"
#include "editor/view/CSourceEdit.h"
#include "editor/view/EditorMessages.h"

int CXSourceEditCommand::Run(CSourceEdit* view, CXSourceEditCommand* command)
{
    if (!command) return 0;
    const int result = view ? command->Execute(view) : 0;
    if (!result) {
        delete command;
        return 0;
    }
    // The cast to the base class comes first, since the integer in the message carries no type.
    view->SendMessage(UM_EDITOR_ADD_UNDO_COMMAND, reinterpret_cast<WPARAM>(u"Script"),
                      reinterpret_cast<LPARAM>(static_cast<CSourceEditCommand*>(command)));
    return result;
}

void CXSourceEditCommand::KeepRemoved(TCHAR* text, CLinesPromotedList* removed)
{
    m_saved.text.reset(text);
    // The list already held may be handed in again; deleting it then would leave m_saved.removed
    // dangling.
    if (removed != m_saved.removed) delete m_saved.removed;
    m_saved.removed = removed;
}

void CXSourceEditCommand::RestoreRemoved(CSourceEdit* view, TextPosition start, TextPosition end)
{
    if (view->HasSelection()) view->CollapseSelection();
    m_saved.Restore(view, start, true);
    if (TextPosIsEqual(start, end)) view->GoToPosition(start.line, start.character, true);
    else view->SetSelection(start, end);
}
