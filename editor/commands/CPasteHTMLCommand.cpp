// Paste of the clipboard's HTML.
#include "editor/commands/CPasteHTMLCommand.h"

#include "editor/commands/ClipboardBlocks.h"
#include "platform/win/winuser.h"

namespace {

// `context` points to the command's m_nFragment, since a plain function pointer can carry no state
// of its own.
std::u16string ReadHtmlText(const void* context)
{
    const UINT format = HtmlClipboardFormat();
    if (!::IsClipboardFormatAvailable(format)) return {};
    return HtmlTextFromBlock(::GetClipboardData(format), *static_cast<const int32_t*>(context) != 0);
}

} // namespace

CPasteHTMLCommand::CPasteHTMLCommand(int32_t fragment, TextPosition start, TextPosition end)
    : CPasteCommand(start, end), m_nFragment(fragment)
{
}

int CPasteHTMLCommand::Execute(CSourceEdit* view)
{
    // A stored text, even an empty one, means the clipboard was read before, so it is not opened
    // again.
    if (GetPastedText()) return PasteStoredText(view);
    return PasteFromClipboard(view, ReadHtmlText, &m_nFragment);
}
