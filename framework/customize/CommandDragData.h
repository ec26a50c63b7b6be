// The data of a command, a separator or a whole menu dragged out of the
// Customize dialog onto a toolbar or a menu: a block of item records in the
// private clipboard format "UTB_Command_Button".
//
// Each record is a signed 32-bit command id (-1 a popup menu), the text as a
// NUL-terminated UTF-16 string, a signed 32-bit image index (-1 none), one
// style byte and a 32-bit marker, all little-endian and packed. The first
// record's marker is 2 when the items of its popup menu follow; in a popup
// menu's records 1 means another item of the same menu follows and 2 marks
// its last item; a nested popup's items follow its own record; the block's
// last marker is 0. A reader descends into every popup record whose marker
// is not 0 and ends a level at a marker of 0 or 2.
//
// A popup item without items has no way to say so in these records (a
// reader would take the next record for its item), so such an item, and any
// item of id -1 without a submenu, is written as a plain string record with
// id 0xFFFF.
#pragma once

#include "platform/base/CString.h"
#include "platform/com/oleidl.h"

#include <cstddef>
#include <vector>

class COleDataSource;
class COleDropSource;

constexpr DWORD COMMANDDRAG_END = 0;       // the block ends here
constexpr DWORD COMMANDDRAG_NEXT = 1;      // another item of the same menu follows
constexpr DWORD COMMANDDRAG_SUBITEMS = 2;  // the popup's items follow / the menu's last item
constexpr int COMMANDDRAG_EMPTY_POPUP_ID = 0xFFFF;

// The registered clipboard format "UTB_Command_Button", registered on first use.
CLIPFORMAT GetCommandButtonClipFormat();

// The block for an item: its text, image index, command id (-1 for a popup
// menu), style byte and, for a menu, its popup menu (or none). Sized from
// the records written.
std::vector<BYTE> BuildCommandDragData(LPCTSTR lpszText, int nImageIndex, int nCommandId, BYTE nStyle,
                                       HMENU hPopupMenu);

// A new data source that carries the block under "UTB_Command_Button";
// the caller deletes it.
COleDataSource* CreateCommandDragSource(LPCTSTR lpszText, int nImageIndex, int nCommandId, BYTE nStyle,
                                        HMENU hPopupMenu);

// Runs the drag of such a data source with move and copy allowed.
DROPEFFECT StartCommandDrag(COleDataSource* pDataSource, COleDropSource* pDropSource);

// One record read back.
struct CommandDragRecord {
    int nCommandId = 0;
    CString strText;
    int nImageIndex = -1;
    BYTE nStyle = 0;
    DWORD dwMarker = COMMANDDRAG_END;
};

// Reads the record at nPos of a block of nSize bytes and moves nPos past it.
// A record that would cross the block's end (a text without its terminator
// inside the block included) is refused: FALSE, nPos unchanged.
BOOL ReadCommandDragRecord(const BYTE* pData, std::size_t nSize, std::size_t& nPos, CommandDragRecord& record);

// An item with the items of its popup, as a reader rebuilds them.
struct CommandDragItem {
    CommandDragRecord record;
    std::vector<CommandDragItem> items;
};

// Reads the items of one menu level from nPos: each record goes into
// `items`; a popup record (id -1) whose marker is not 0 takes the records
// that follow as its items; a marker of 0 or 2 ends the level. FALSE when
// a record is refused or the menus nest deeper than any menu does (what
// was read stays in `items`).
BOOL ReadCommandDragItems(const BYTE* pData, std::size_t nSize, std::size_t& nPos,
                          std::vector<CommandDragItem>& items);
