/*
 * Puts the selected cells on the clipboard as text and as HTML, preparing both blocks before the
 * clipboard is opened and emptied.
 */
#include "browser/designer/CellClipboard.h"

#include "editor/commands/ClipboardBlocks.h"
#include "platform/base/globalmem.h"
#include "platform/html/DesignTableSizing.h"
#include "platform/win/winuser.h"

#include <string>

bool CellClipboard::CopySelected(vesk::html::WebBrowserControl& control, HWND owner)
{
    vesk::html::DesignTableSizing::CellsContent cells;
    if (!vesk::html::DesignTableSizing::SelectedCellsContent(control, &cells)) return false;
    const std::string html = HtmlBlockOf(cells.html);
    // The size is in bytes and includes the terminating null.
    HGLOBAL text = SharedBlockOf(cells.text.c_str(), (cells.text.size() + 1) * sizeof(char16_t));
    HGLOBAL block = SharedBlockOf(html.c_str(), html.size() + 1);
    if (!text || !block || !::OpenClipboard(owner)) {
        if (text) ::GlobalFree(text);
        if (block) ::GlobalFree(block);
        return false;
    }
    ::EmptyClipboard();
    // The system owns a block once SetClipboardData succeeds; after a failure it is still ours to
    // free.
    if (!::SetClipboardData(CF_UNICODETEXT, text)) ::GlobalFree(text);
    if (!::SetClipboardData(HtmlClipboardFormat(), block)) ::GlobalFree(block);
    ::CloseClipboard();
    return true;
}
