// Paste of the clipboard's text, and its undo, redo and repeat.
#include "editor/commands/CPasteCommand.h"

#include "editor/commands/ClipboardBlocks.h"
#include "editor/view/CSourceEdit.h"
#include "platform/base/globalmem.h"
#include "platform/win/winuser.h"

namespace {

// Needs the clipboard open, which PasteFromClipboard sees to. The parameter only fits the
// signature of `readText`; without Unicode text the result is empty.
std::u16string ReadUnicodeText(const void*)
{
    if (!::IsClipboardFormatAvailable(CF_UNICODETEXT)) return {};
    return WideTextFromBlock(::GetClipboardData(CF_UNICODETEXT));
}

} // namespace

CPasteCommand::CPasteCommand(TextPosition start, TextPosition end) : m_start(start), m_end(end), m_pastedEnd(start) {}

CSourceEditCommand* CPasteCommand::CreateRepeat(CSourceEdit* view)
{
    const TextRange selection = view->GetSelectionLines();
    auto* copy = new CPasteCommand(selection.start, selection.end);
    // The copy gets a text in any case, an empty one if nothing was read, so its Execute takes the
    // stored text and leaves the clipboard alone.
    copy->m_pastedText = m_pastedText.value_or(std::u16string());
    copy->m_pastedOutline.CopyFrom(m_pastedOutline);
    return copy;
}

int CPasteCommand::Execute(CSourceEdit* view)
{
    if (m_pastedText) return PasteStoredText(view);
    return PasteFromClipboard(view, ReadUnicodeText, nullptr);
}

int CPasteCommand::PasteFromClipboard(CSourceEdit* view, std::u16string (*readText)(const void*), const void* context)
{
    // Tried before anything is changed, so a result of 0 leaves the document as it was.
    if (!::OpenClipboard(view->GetSafeHwnd())) return 0;
    // The range goes before the text is known: a clipboard without a fitting format makes the
    // paste a plain deletion, which Undo reverses from m_saved.
    RemoveRange(view);
    m_pastedText = readText(context);
    const UINT lineState = LineStateClipboardFormat();
    HANDLE block = ::IsClipboardFormatAvailable(lineState) ? ::GetClipboardData(lineState) : nullptr;
    const void* data = block ? ::GlobalLock(block) : nullptr;
    if (data) {
        // FromBlock is given a signed size, so one too large for an int is passed as -1 instead of
        // wrapping.
        const SIZE_T size = ::GlobalSize(block);
        // The block's count must match its size; anything else is no outline.
        m_pastedOutline.FromBlock(static_cast<const BYTE*>(data), size <= 0x7FFFFFFF ? static_cast<int>(size) : -1);
        ::GlobalUnlock(block);
    } else {
        m_pastedOutline.Init();
    }
    ::CloseClipboard();
    InsertPasted(view);
    return 1;
}

int CPasteCommand::PasteStoredText(CSourceEdit* view)
{
    RemoveRange(view);
    InsertPasted(view);
    return 1;
}

void CPasteCommand::RemoveRange(CSourceEdit* view)
{
    view->CollapseSelection();
    if (TextPosIsBefore(m_start, m_end)) m_saved.Take(view, m_start, m_end, true);
}

void CPasteCommand::InsertPasted(CSourceEdit* view)
{
    m_pastedOutline.Rewind();
    const std::u16string& text = *m_pastedText;
    // An empty text leaves the end at the start, so Undo then has an empty range to delete.
    m_pastedEnd = text.empty() ? m_start : view->InsertText(text.c_str(), &m_pastedOutline, nullptr, true, m_start);
    CaretAfterInsertion(view, m_pastedEnd);
}

void CPasteCommand::Undo(CSourceEdit* view)
{
    view->CollapseSelection();
    // The pasted text goes first, and the old text is then put back at the same start. If
    // characters 4 to 7 were replaced by "ab", this deletes 4 to 6.
    DeleteDroppingLines(view, m_start, m_pastedEnd, true);
    m_saved.Restore(view, m_start, true);
    if (TextPosIsEqual(m_start, m_end)) view->GoToPosition(m_start.line, m_start.character, true);
    else view->SetSelection(m_start, m_end);
}

void CPasteCommand::Redo(CSourceEdit* view)
{
    view->CollapseSelection();
    // The range is deleted without being saved again: m_saved still holds it from Execute and
    // serves the next Undo too.
    DeleteDroppingLines(view, m_start, m_end, true);
    m_pastedOutline.Rewind();
    if (m_pastedText && !m_pastedText->empty())
        view->InsertText(m_pastedText->c_str(), &m_pastedOutline, nullptr, true, m_start);
    // The same text goes in at the same start, so the end found by Execute is used again.
    CaretAfterInsertion(view, m_pastedEnd);
}
