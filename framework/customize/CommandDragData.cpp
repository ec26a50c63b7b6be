/*
 * Flattens a command and its popup menu into a byte block for drag and drop, and parses such a
 * block back into a tree. The writer goes depth first and keeps the offset of the marker written
 * last, because a record proves to be the final one only when nothing follows it;
 * BuildCommandDragData then overwrites that marker with COMMANDDRAG_END. The reader recurses in
 * the same order, with one position shared by reference between the levels, and checks the
 * remaining size before it takes bytes.
 */
#include "framework/customize/CommandDragData.h"

#include "platform/base/globalmem.h"
#include "platform/mfc/COleDataSource.h"
#include "platform/mfc/COleDropSource.h"
#include "platform/win/menus/menus.h"
#include "platform/win/winuser.h"

#include <cstring>
#include <string>

namespace {

// GetMenuItemID gives this value, once cast to int, for an item that opens a submenu; in a block
// it makes the reader descend.
constexpr int kPopupId = -1;

// Low byte first whatever the machine's own order. -1 becomes FF FF FF FF, while
// COMMANDDRAG_EMPTY_POPUP_ID becomes FF FF 00 00 and reads back as 65535, not as a popup.
void PutInt32(std::vector<BYTE>& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<BYTE>(value >> (8 * i)));
}

std::uint32_t GetInt32(const BYTE* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Writes one record; the offset of its marker.
std::size_t PutRecord(std::vector<BYTE>& out, int nCommandId, LPCTSTR lpszText, int nImageIndex, BYTE nStyle,
                      DWORD dwMarker)
{
    PutInt32(out, static_cast<std::uint32_t>(nCommandId));
    // A null text is written like an empty one, as the terminator alone. With "Cut" the record
    // takes 4 + 6 + 2 + 4 + 1 + 4 = 21 bytes and its marker starts at byte 17.
    for (LPCTSTR p = lpszText ? lpszText : u""; *p; ++p) {
        out.push_back(static_cast<BYTE>(*p & 0xFF));
        out.push_back(static_cast<BYTE>(*p >> 8));
    }
    out.push_back(0);
    out.push_back(0);
    PutInt32(out, static_cast<std::uint32_t>(nImageIndex));
    out.push_back(nStyle);
    const std::size_t marker = out.size();
    PutInt32(out, dwMarker);
    return marker;
}

// Overwrites four bytes already in the block, so the offset must be one that PutRecord returned.
void SetMarker(std::vector<BYTE>& out, std::size_t offset, DWORD dwMarker)
{
    for (int i = 0; i < 4; ++i) out[offset + static_cast<std::size_t>(i)] = static_cast<BYTE>(dwMarker >> (8 * i));
}

// The items of a menu, depth first; the offset of the last marker written.
std::size_t PutMenuItems(std::vector<BYTE>& out, HMENU hMenu, std::size_t lastMarker)
{
    // A failed count is -1: the loop is skipped and lastMarker goes back unchanged.
    const int count = ::GetMenuItemCount(hMenu);
    for (int i = 0; i < count; ++i) {
        WCHAR text[256] = {};
        ::GetMenuString(hMenu, static_cast<UINT>(i), text, 255, MF_BYPOSITION);
        int nId = static_cast<int>(::GetMenuItemID(hMenu, i));
        HMENU hSub = ::GetSubMenu(hMenu, i);
        const bool descend = nId == kPopupId && hSub && ::GetMenuItemCount(hSub) > 0;
        // Nothing could tell a reader that this popup has no items.
        if (nId == kPopupId && !descend) nId = COMMANDDRAG_EMPTY_POPUP_ID;
        // The marker describes this menu alone. A last item that is itself a popup also gets
        // COMMANDDRAG_SUBITEMS, which ends this level once the reader is back from the nested
        // items.
        lastMarker = PutRecord(out, nId, text, -1, 0, i == count - 1 ? COMMANDDRAG_SUBITEMS : COMMANDDRAG_NEXT);
        if (descend) lastMarker = PutMenuItems(out, hSub, lastMarker);
    }
    return lastMarker;
}

} // namespace

CLIPFORMAT GetCommandButtonClipFormat()
{
    static const CLIPFORMAT format = static_cast<CLIPFORMAT>(::RegisterClipboardFormat(u"UTB_Command_Button"));
    return format;
}

std::vector<BYTE> BuildCommandDragData(LPCTSTR lpszText, int nImageIndex, int nCommandId, BYTE nStyle,
                                       HMENU hPopupMenu)
{
    std::vector<BYTE> out;
    std::size_t lastMarker = PutRecord(out, nCommandId, lpszText, nImageIndex, nStyle, COMMANDDRAG_NEXT);
    if (hPopupMenu) {
        // An empty menu adds no records, so this same marker becomes COMMANDDRAG_END below and the
        // popup reads back without items.
        SetMarker(out, lastMarker, COMMANDDRAG_SUBITEMS);
        lastMarker = PutMenuItems(out, hPopupMenu, lastMarker);
    }
    // For a popup holding New and Exit the markers are 2, 1, 2 before this line and 2, 1, 0 after
    // it.
    SetMarker(out, lastMarker, COMMANDDRAG_END);
    return out;
}

COleDataSource* CreateCommandDragSource(LPCTSTR lpszText, int nImageIndex, int nCommandId, BYTE nStyle,
                                        HMENU hPopupMenu)
{
    const std::vector<BYTE> data = BuildCommandDragData(lpszText, nImageIndex, nCommandId, nStyle, hPopupMenu);
    HGLOBAL hGlobal = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, data.size());
    if (!hGlobal) return nullptr;
    if (void* p = ::GlobalLock(hGlobal)) {
        std::memcpy(p, data.data(), data.size());
        ::GlobalUnlock(hGlobal);
    } else {
        ::GlobalFree(hGlobal);
        return nullptr;
    }
    auto* pSource = new COleDataSource;
    // The data source owns the memory from here on, so it is not freed here.
    pSource->CacheGlobalData(GetCommandButtonClipFormat(), hGlobal);
    return pSource;
}

DROPEFFECT StartCommandDrag(COleDataSource* pDataSource, COleDropSource* pDropSource)
{
    if (!pDataSource) return DROPEFFECT_NONE;
    return pDataSource->DoDragDrop(DROPEFFECT_MOVE | DROPEFFECT_COPY, nullptr, pDropSource);
}

BOOL ReadCommandDragRecord(const BYTE* pData, std::size_t nSize, std::size_t& nPos, CommandDragRecord& record)
{
    // The position is compared first because the subtraction is unsigned and would wrap for a
    // position past the end.
    if (!pData || nPos > nSize || nSize - nPos < 4) return FALSE;
    std::size_t pos = nPos;
    const int nId = static_cast<int>(GetInt32(pData + pos));
    pos += 4;
    std::u16string text;
    for (;;) {
        if (nSize - pos < 2) return FALSE;
        const char16_t ch = static_cast<char16_t>(pData[pos] | (pData[pos + 1] << 8));
        pos += 2;
        if (!ch) break;
        text.push_back(ch);
    }
    // Image index, style and marker take 4 + 1 + 4 bytes. Neither record nor nPos is touched
    // before this last check, so a refusal leaves both as they were.
    if (nSize - pos < 9) return FALSE;
    record.nCommandId = nId;
    record.strText = CString(text.c_str());
    record.nImageIndex = static_cast<int>(GetInt32(pData + pos));
    record.nStyle = pData[pos + 4];
    record.dwMarker = GetInt32(pData + pos + 5);
    nPos = pos + 9;
    return TRUE;
}

namespace {
// Menus nest a few levels; a block that nests deeper is not a menu.
constexpr int kMaxDepth = 32;

BOOL ReadItems(const BYTE* pData, std::size_t nSize, std::size_t& nPos, std::vector<CommandDragItem>& items,
               int depth)
{
    // Bounds the recursion, which the block's own contents drive. The top level is 0, so levels 0
    // to 32 are read.
    if (depth > kMaxDepth) return FALSE;
    for (;;) {
        CommandDragItem item;
        if (!ReadCommandDragRecord(pData, nSize, nPos, item.record)) return FALSE;
        // Copied out because the item is moved away below and the marker is needed again after the
        // nested read.
        const DWORD marker = item.record.dwMarker;
        const bool descend = item.record.nCommandId == kPopupId && marker != COMMANDDRAG_END;
        items.push_back(std::move(item));
        // The nested call appends to the new item's own vector, so the reference from back() stays
        // valid. It leaves nPos at the next item of this level.
        if (descend && !ReadItems(pData, nSize, nPos, items.back().items, depth + 1)) return FALSE;
        if (marker == COMMANDDRAG_END || marker == COMMANDDRAG_SUBITEMS) return TRUE;
    }
}
} // namespace

BOOL ReadCommandDragItems(const BYTE* pData, std::size_t nSize, std::size_t& nPos,
                          std::vector<CommandDragItem>& items)
{
    return ReadItems(pData, nSize, nPos, items, 0);
}
