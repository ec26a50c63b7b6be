// Drag and drop of text: the view as a drop target for text and files, and
// as the source of a drag of its selection, which moves or copies the text
// within the view or hands it to another window.
#include "editor/view/CSourceEdit.h"

#include "editor/commands/CDeleteCommand.h"
#include "editor/commands/CMoveCommand.h"
#include "editor/commands/CReplaceCommand.h"
#include "editor/commands/ClipboardBlocks.h"
#include "editor/document/CSourceDoc.h"
#include "editor/lines/LineOutlineInfo.h"
#include "platform/base/codepage.h"
#include "platform/base/globalmem.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afxole.h"
#include "platform/win/shellapi.h"
#include "platform/win/sysparams.h"
#include "platform/win/winuser.h"

#include <cstring>
#include <string>

namespace {

// The text of a drag as a global block of UTF-16 with its zero.
HGLOBAL WideBlock(const std::u16string& text)
{
    const size_t bytes = (text.size() + 1) * sizeof(char16_t);
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, bytes);
    if (void* p = block ? ::GlobalLock(block) : nullptr) {
        std::memcpy(p, text.c_str(), bytes);
        ::GlobalUnlock(block);
    }
    return block;
}

// The same text as 8-bit text in the ANSI code page, for programs that read
// only that.
HGLOBAL AnsiBlock(const std::u16string& text)
{
    const int length = static_cast<int>(text.size());
    const int bytes =
        length ? ::WideCharToMultiByte(CP_ACP, 0, text.c_str(), length, nullptr, 0, nullptr, nullptr) : 0;
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, static_cast<SIZE_T>(bytes) + 1);
    if (auto* p = block ? static_cast<char*>(::GlobalLock(block)) : nullptr) {
        if (bytes) ::WideCharToMultiByte(CP_ACP, 0, text.c_str(), length, p, bytes, nullptr, nullptr);
        p[bytes] = 0;
        ::GlobalUnlock(block);
    }
    return block;
}

} // namespace

// --- The drop target -----------------------------------------------------------------------

DROPEFFECT CSourceEdit::OnDragEnter(COleDataObject* pDataObject, DWORD dwKeyState, CPoint point)
{
    return OnDragOver(pDataObject, dwKeyState, point);
}

DROPEFFECT CSourceEdit::OnDragOver(COleDataObject*, DWORD dwKeyState, CPoint point)
{
    if (!IsEditable()) return DROPEFFECT_NONE;
    const DROPEFFECT effect = (dwKeyState & MK_CONTROL) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
    if (point == m_ptLastDrag) return effect;
    m_ptLastDrag = point;
    const TextPosition pos = PointToPosition(point);
    if (TextPosIsEqual(pos, m_dropPos)) return effect;
    EraseDropMarker();
    m_dropPos = pos;
    if (DropMarkerAllowed()) {
        InvertDropMarker();
        m_bDropMarkerShown = true;
    }
    return effect;
}

void CSourceEdit::OnDragLeave()
{
    EraseDropMarker();
    // A drag that comes back draws its marker again, also at the same place.
    m_ptLastDrag = CPoint(-1, -1);
    m_dropPos = {-1, -1};
}

DROPEFFECT CSourceEdit::OnDragScroll(DWORD dwKeyState, CPoint point)
{
    if (!IsEditable()) return DROPEFFECT_NONE;
    // The view never scrolls under a drag; its scroll answer carries the
    // effect of the drag over, so that the marker follows the pointer.
    return DROPEFFECT_SCROLL | OnDragOver(nullptr, dwKeyState, point);
}

BOOL CSourceEdit::OnDrop(COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint)
{
    FlushSelectCommand();
    EraseDropMarker();
    m_ptLastDrag = CPoint(-1, -1);
    if (m_bDragSourceRunning && TextPosIsAtOrAfter(m_dropPos, m_selStart) && TextPosIsBefore(m_dropPos, m_selEnd))
        return FALSE;
    if (!pDataObject) return FALSE;
    // Unicode text first: 8-bit text is in the ANSI code page.
    std::u16string text;
    bool hasText = false;
    if (HGLOBAL block = pDataObject->GetGlobalData(CF_UNICODETEXT)) {
        text = WideTextFromBlock(block);
        ::GlobalFree(block);
        hasText = true;
    } else if (HGLOBAL block = pDataObject->GetGlobalData(CF_TEXT)) {
        text = AnsiTextFromBlock(block);
        ::GlobalFree(block);
        hasText = true;
    }
    if (!hasText) {
        HGLOBAL files = pDataObject->GetGlobalData(CF_HDROP);
        if (!files) return FALSE;
        HDROP drop = reinterpret_cast<HDROP>(files);
        const UINT count = ::DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < count; ++i) {
            TCHAR name[MAX_PATH + 1] = {};
            if (::DragQueryFile(drop, i, name, MAX_PATH + 1) && AfxGetApp()) AfxGetApp()->OpenDocumentFile(name);
        }
        ::GlobalFree(files);
        return TRUE;
    }
    if (m_bDragSourceRunning) {
        // A move within the view is the drag source's to do once the drag ends.
        m_bDroppedHere = true;
        if (dropEffect & DROPEFFECT_COPY) InsertDroppedText(text.c_str());
        m_bDragSourceRunning = false;
    } else {
        InsertDroppedText(text.c_str());
    }
    return TRUE;
}

void CSourceEdit::InsertDroppedText(LPCTSTR text)
{
    CSourceDoc* doc = GetSourceDocument();
    if (!doc) return;
    const TextPosition at{doc->m_lines.GetLineNumber(m_dropPos.line), m_dropPos.character};
    auto* command = new CReplaceCommand(at, at, text, 1);
    PushEditCommand(command, true);
    command->Execute(this);
    SetSelection(at, command->GetNewTextEnd());
}

bool CSourceEdit::DropMarkerAllowed() const
{
    if (m_dropPos.line < 0) return false;
    const CPoint point = const_cast<CSourceEdit*>(this)->PositionToPoint(m_dropPos);
    if (!m_rcText.PtInRect(point)) return false;
    return !m_bDragSourceRunning || TextPosIsBefore(m_dropPos, m_selStart) || TextPosIsAtOrAfter(m_dropPos, m_selEnd);
}

void CSourceEdit::InvertDropMarker()
{
    const CPoint point = PositionToPoint(m_dropPos);
    const CRect marker(point.x, point.y, point.x + 2, point.y + m_nLineHeight);
    CDC* dc = GetEditDC();
    if (!dc) return;
    dc->InvertRect(&marker);
    ReleaseEditDC(dc);
}

void CSourceEdit::EraseDropMarker()
{
    if (m_bDropMarkerShown && DropMarkerAllowed()) InvertDropMarker();
    m_bDropMarkerShown = false;
}

// --- The drag source -----------------------------------------------------------------------

bool CSourceEdit::StartTextDrag(CPoint point)
{
    if (!g_bEnableDragAndDrop || point.x <= m_nLeftMargin || !HasSelection()) return false;
    const TextPosition clicked = PointToPosition(point);
    if (TextPosIsBefore(clicked, m_selStart) || TextPosIsAfter(clicked, m_selEnd)) return false;
    CSourceDoc* doc = GetSourceDocument();
    if (!doc) return false;
    const TextRange selection = GetSelectionLines();
    const TextPosition start = selection.start, end = selection.end;
    LineOutlineInfo outline;
    const std::unique_ptr<TCHAR[]> selected = doc->GetTextRange(start, end, &outline);
    const std::u16string text = selected ? selected.get() : u"";

    auto* source = new COleDataSource;
    source->CacheGlobalData(CF_UNICODETEXT, WideBlock(text));
    source->CacheGlobalData(CF_TEXT, AnsiBlock(text));
    m_dragOrigin = clicked;
    m_bDragSourceRunning = true;
    m_bDroppedHere = false;
    m_dropPos = {-1, -1};
    // A release near the press is a click, not a drag.
    CRect startRect(point, point);
    startRect.InflateRect(::GetSystemMetrics(SM_CXDRAG), ::GetSystemMetrics(SM_CYDRAG));
    ClientToScreen(&startRect);
    const DROPEFFECT effect =
        source->DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_SCROLL, &startRect, nullptr);
    const bool moved = (effect & DROPEFFECT_MOVE) && !(effect & DROPEFFECT_COPY);
    if (moved && m_bDroppedHere) {
        const TextPosition target{doc->m_lines.GetLineNumber(m_dropPos.line), m_dropPos.character};
        RunEditCommand(new CMoveCommand(start, end, target));
    } else if (moved) {
        RunEditCommand(new CDeleteCommand(start, end));
    } else if ((effect & (DROPEFFECT_COPY | DROPEFFECT_MOVE)) == 0) {
        // Nothing dropped: the click puts the caret where it was made.
        SetCaretLineChar(clicked.line, clicked.character, true);
    }
    m_bDragSourceRunning = false;
    m_bDroppedHere = false;
    source->InternalRelease();
    return true;
}
