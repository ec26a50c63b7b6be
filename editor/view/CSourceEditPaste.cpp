// Paste of the clipboard's text at the selection, Paste Indent and Paste as
// HTML.
#include "editor/view/CSourceEdit.h"

#include "app/shared/MacroLines.h"
#include "app/shared/MainWndMessaging.h"
#include "editor/commands/CGroupCommand.h"
#include "editor/commands/CPasteCommand.h"
#include "editor/commands/CPasteHTMLCommand.h"
#include "editor/commands/ClipboardBlocks.h"
#include "platform/mfc/CCmdUI.h"
#include "platform/win/winuser.h"

namespace {

// Unicode text, or 8-bit text the paste converts.
bool ClipboardOffersText()
{
    // Either format is enough, and asking for availability does not need the clipboard opened.
    return ::IsClipboardFormatAvailable(CF_UNICODETEXT) || ::IsClipboardFormatAvailable(CF_TEXT);
}

} // namespace

void CSourceEdit::OnEditPaste()
{
    if (RefuseIfReadOnly()) return;
    const TextRange selection = GetSelectionLines();
    RunEditCommand(new CPasteCommand(selection.start, selection.end));
    // Recorded only past the read-only check, so a refused paste leaves no macro line.
    RecordMacroLine(u"\tEditPaste();\n");
}

void CSourceEdit::OnUpdateEditPaste(CCmdUI* pCmdUI)
{
    // Looks at the clipboard alone; a read-only document is refused when the command runs.
    pCmdUI->Enable(ClipboardOffersText());
}

void CSourceEdit::OnPasteIndent()
{
    if (RefuseIfReadOnly()) return;
    const TextRange selection = GetSelectionLines();
    // The pointer is kept because the pasted range is read from the command after it has run.
    auto* command = new CPasteCommand(selection.start, selection.end);
    // The paste and the re-indentation of its lines are one undo step.
    BeginEditBatch();
    RunEditCommand(command);
    if (m_nAutoIndentOption >= 2) Reformat(command->GetStart().line, command->GetPastedEnd().line);
    // The group is named before the batch ends, while it can still be reached as the open one.
    if (CGroupCommand* group = GetOpenGroup()) group->SetDescription(u"Paste Indent");
    EndEditBatch();
}

void CSourceEdit::OnUpdatePasteIndent(CCmdUI* pCmdUI) { pCmdUI->Enable(ClipboardOffersText()); }

void CSourceEdit::PasteAsHtml(int32_t fragment)
{
    if (RefuseIfReadOnly()) return;
    const TextRange selection = GetSelectionLines();
    RunEditCommand(new CPasteHTMLCommand(fragment, selection.start, selection.end));
}

void CSourceEdit::OnPasteHtmlDocument() { PasteAsHtml(0); }
void CSourceEdit::OnPasteHtmlFragment() { PasteAsHtml(1); }

void CSourceEdit::OnUpdatePasteHtml(CCmdUI* pCmdUI)
{
    // Plain text alone does not enable the HTML pastes.
    pCmdUI->Enable(::IsClipboardFormatAvailable(HtmlClipboardFormat()));
}
