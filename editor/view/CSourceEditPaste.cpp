// Paste of the clipboard's text at the selection.
#include "editor/view/CSourceEdit.h"

#include "app/shared/MacroLines.h"
#include "editor/commands/CPasteCommand.h"
#include "platform/mfc/CCmdUI.h"
#include "platform/win/winuser.h"

void CSourceEdit::OnEditPaste()
{
    if (RefuseIfReadOnly()) return;
    const TextRange selection = GetSelectionLines();
    RunEditCommand(new CPasteCommand(selection.start, selection.end));
    RecordMacroLine(u"\tEditPaste();\n");
}

void CSourceEdit::OnUpdateEditPaste(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(::IsClipboardFormatAvailable(CF_UNICODETEXT) || ::IsClipboardFormatAvailable(CF_TEXT));
}
