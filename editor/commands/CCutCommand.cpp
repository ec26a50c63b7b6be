/*
 * Moves a range of text to the clipboard and keeps a copy in m_saved for undo. Execute secures the
 * clipboard and the memory first, then takes the text out and publishes it. Undo puts the saved
 * text back and selects it; Redo only deletes again.
 */
#include "editor/commands/CCutCommand.h"

#include "editor/commands/ClipboardBlocks.h"
#include "editor/document/CSourceDoc.h"
#include "editor/view/CSourceEdit.h"

#include "platform/base/globalmem.h"
#include "platform/win/winuser.h"

#include <cstring>

int CCutCommand::Execute(CSourceEdit* view)
{
    CSourceDoc* doc = view->GetSourceDocument();
    if (!doc || !::OpenClipboard(view->GetSafeHwnd())) return 0;
    const int count = doc->CopyTextRange(nullptr, 0, m_start, m_end, nullptr);
    // Two bytes for each UTF-16 unit and two for the terminator: 5 units need 12.
    const size_t bytes = 2 * static_cast<size_t>(count) + 2;
    HGLOBAL textMem = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, bytes);
    // Checked before the clipboard is emptied and the text removed, so failure loses neither.
    if (!textMem) {
        ::CloseClipboard();
        return 0;
    }
    ::EmptyClipboard();
    if (view->HasSelection()) view->CollapseSelection();
    // Must come before the copy below, which reads the text saved here.
    m_saved.Take(view, m_start, m_end, true);
    if (void* p = ::GlobalLock(textMem)) {
        std::memcpy(p, m_saved.text.get(), bytes);
        ::GlobalUnlock(textMem);
    }
    if (m_saved.outline.m_nCount > 0) {
        std::unique_ptr<BYTE[]> block(new BYTE[m_saved.outline.BlockSize()]);
        m_saved.outline.ToBlock(block.get());
        if (HGLOBAL lineState = SharedBlockOf(block.get(), m_saved.outline.BlockSize()))
            ::SetClipboardData(::RegisterClipboardFormat(u"ZV_LineState"), lineState);
    }
    ::SetClipboardData(CF_UNICODETEXT, textMem);
    ::CloseClipboard();
    view->GoToPosition(m_start.line, m_start.character, true);
    return 1;
}

void CCutCommand::Undo(CSourceEdit* view)
{
    if (view->HasSelection()) view->CollapseSelection();
    m_saved.Restore(view, m_start, true);
    view->SetSelection(m_start, m_end);
}

void CCutCommand::Redo(CSourceEdit* view)
{
    if (view->HasSelection()) view->CollapseSelection();
    DeleteDroppingLines(view, m_start, m_end, true);
    view->GoToPosition(m_start.line, m_start.character, true);
}
