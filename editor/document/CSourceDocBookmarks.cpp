// Bookmarks of an open source document: the maps by name, the array of
// marked blocks, and their upkeep when lines go.
#include "editor/document/CSourceDoc.h"
#include "editor/document/DocumentHooks.h"
#include "editor/lines/CBookmark.h"
#include "editor/lines/CLineData.h"

#include <algorithm>
#include <vector>

namespace {

// Strict order of two text positions, the line first and then the column. Equal positions are not
// before each other: 3:5 against 3:5 gives false, while 3:9 against 4:0 gives true. The block
// tests below get their open start and closed end from this strictness.
bool Before(int line1, int column1, int line2, int column2)
{
    return line1 < line2 || (line1 == line2 && column1 < column2);
}

} // namespace

// Builds a throwaway bookmark of the kind and asks it, so the rule which kinds are persistent
// stays in CBookmark. PlaceBookmark and BookmarkLineNumber both choose their map here and so agree
// on where a name is kept.
CMapStringToPtr& CSourceDoc::MapForKind(int kind)
{
    CBookmark probe(u"", -1, kind);
    return probe.IsPersistent() ? m_persistentBookmarks : m_transientBookmarks;
}

// A line with a negative row is skipped, and so is the repaint when no hook is installed.
void CSourceDoc::RepaintLine(const CLineData* line)
{
    if (line && line->m_nRow >= 0 && g_pfnRepaintDocumentRows) g_pfnRepaintDocumentRows(this, line->m_nRow, line->m_nRow);
}

// The maps lead from a name to the line record, not to the bookmark, so the bookmark is looked up
// on that line. Its m_nLine is only a copy that goes stale when lines move, hence the refresh
// here. lineOut is set once the map has a line, even if the line has no such bookmark and null is
// returned.
CBookmark* CSourceDoc::MappedBookmark(CMapStringToPtr& map, LPCTSTR name, CLineData** lineOut)
{
    void* value = nullptr;
    if (!name || !map.Lookup(name, value) || !value) return nullptr;
    auto* line = static_cast<CLineData*>(value);
    CBookmark* mark = line->FindBookmark(name);
    if (mark) mark->m_nLine = line->m_nLineNumber;
    if (lineOut) *lineOut = line;
    return mark;
}

// On 0 nothing was attached or mapped, and the bookmark is still the caller's.
int CSourceDoc::PlaceBookmark(CBookmark* bookmark)
{
    if (!bookmark || bookmark->m_nLine < 0) return 0;
    CLineData* line = GetLine(bookmark->m_nLine);
    // The line takes the bookmark before the map entry is made, because every lookup by name goes
    // through the line.
    if (!line || !line->AddBookmark(bookmark)) return 0;
    m_bBookmarksChanged = TRUE;
    MapForKind(bookmark->m_nKind).SetAt(bookmark->m_strName, line);
    if (bookmark->m_nKind == CBookmark::kBlockStart) InsertBlock(bookmark);
    RepaintLine(line);
    return 1;
}

// Takes the name out of both maps, off its line and deletes the bookmark. An unknown name changes
// nothing. Of a block only the named end goes; the partner is not followed here.
void CSourceDoc::RemoveBookmark(LPCTSTR name, bool repaint)
{
    void* value = nullptr;
    if (m_persistentBookmarks.Lookup(name, value)) m_bBookmarksChanged = TRUE;
    else if (!m_transientBookmarks.Lookup(name, value)) return;
    auto* line = static_cast<CLineData*>(value);
    m_persistentBookmarks.RemoveKey(name);
    m_transientBookmarks.RemoveKey(name);
    CBookmark* mark = line ? line->FindBookmark(name) : nullptr;
    if (!mark) return;
    // m_blocks holds bare pointers, so a block start has to leave it before the delete below.
    if (mark->m_nKind == CBookmark::kBlockStart) RemoveBlock(mark);
    line->RemoveBookmark(mark);
    delete mark;
    if (repaint) RepaintLine(line);
}

// With the name in both maps the transient bookmark's line is returned, whereas FindBookmarkByName
// prefers the persistent one.
int CSourceDoc::GetBookmarkLine(LPCTSTR name)
{
    int line = -1;
    if (CBookmark* mark = MappedBookmark(m_persistentBookmarks, name, nullptr)) line = mark->m_nLine;
    if (CBookmark* mark = MappedBookmark(m_transientBookmarks, name, nullptr)) line = mark->m_nLine;
    return line;
}

CBookmark* CSourceDoc::FindBookmarkByName(LPCTSTR name)
{
    if (CBookmark* mark = MappedBookmark(m_persistentBookmarks, name, nullptr)) return mark;
    return MappedBookmark(m_transientBookmarks, name, nullptr);
}

// Copies the bookmark after its line number was refreshed; `out` is left untouched when the name
// is unknown.
bool CSourceDoc::GetBookmarkFromMaps(CBookmark& out, LPCTSTR name)
{
    CBookmark* mark = FindBookmarkByName(name);
    if (!mark) return false;
    out = *mark;
    return true;
}

// Goes by the name and kind of the bookmark, not by its address, and reads the number from the
// line record. The m_nLine of the bookmark passed in is neither used nor updated.
int CSourceDoc::BookmarkLineNumber(const CBookmark* bookmark)
{
    void* value = nullptr;
    if (!bookmark || !MapForKind(bookmark->m_nKind).Lookup(bookmark->m_strName, value) || !value) return -1;
    return static_cast<CLineData*>(value)->m_nLineNumber;
}

// Does not touch m_blocks: a caller detaching a block start must also take it out of there before
// deleting it. With the name in both maps only the persistent entry goes.
CBookmark* CSourceDoc::DetachBookmarkByName(LPCTSTR name)
{
    void* value = nullptr;
    if (m_persistentBookmarks.Lookup(name, value)) {
        m_persistentBookmarks.RemoveKey(name);
        m_bBookmarksChanged = TRUE;
    } else if (m_transientBookmarks.Lookup(name, value)) {
        m_transientBookmarks.RemoveKey(name);
    } else {
        return nullptr;
    }
    auto* line = static_cast<CLineData*>(value);
    CBookmark* mark = line ? line->FindBookmark(name) : nullptr;
    if (mark) {
        // Once off its line the bookmark has no record to ask for its number, so the current one
        // is stored first.
        mark->m_nLine = line->m_nLineNumber;
        line->RemoveBookmark(mark);
    }
    return mark;
}

// Markers are counted: a second call with the same name on the same line only raises the use
// count. A new one goes straight into the persistent map, and m_bBookmarksChanged stays as it was.
void CSourceDoc::AddLineMarker(LPCTSTR name, int lineNumber)
{
    CLineData* line = GetLine(lineNumber);
    if (!line) return;
    if (CBookmark* mark = line->FindBookmark(name)) {
        ++mark->m_nUseCount;
        return;
    }
    auto* mark = new CBookmark(name, lineNumber, CBookmark::kHiddenAnchor);
    mark->m_nColumn = -1;
    mark->m_nUseCount = 1;
    line->AddBookmark(mark);
    m_persistentBookmarks.SetAt(name, line);
    RepaintLine(line);
}

// Both ends of a block are entries of the persistent map, so each block takes two off: 7 entries
// with 2 blocks give 3. Hidden anchors set by AddLineMarker are counted. The result never drops
// below 0.
int CSourceDoc::GetBookmarkCount() const
{
    const int count = int(m_persistentBookmarks.GetCount()) - 2 * int(m_blocks.GetSize());
    return count > 0 ? count : 0;
}

// Appends to `out` in the map's order, not in line order, and includes block ends and hidden
// anchors. The pointers stay the document's.
void CSourceDoc::CollectPersistentBookmarks(std::vector<CBookmark*>& out)
{
    for (POSITION pos = m_persistentBookmarks.GetStartPosition(); pos;) {
        CString name;
        void* value = nullptr;
        m_persistentBookmarks.GetNextAssoc(pos, name, value);
        auto* line = static_cast<CLineData*>(value);
        CBookmark* mark = line ? line->FindBookmark(name) : nullptr;
        if (!mark) continue;
        mark->m_nLine = line->m_nLineNumber;
        out.push_back(mark);
    }
}

// --- Marked blocks ---------------------------------------------------------------

CBookmark* CSourceDoc::BlockEnd(CBookmark* start)
{
    return start ? MappedBookmark(m_persistentBookmarks, start->m_strPartner, nullptr) : nullptr;
}

// Everything that compares block starts should read them through here, since m_nLine in the
// array's bookmarks may be out of date.
CBookmark* CSourceDoc::BlockAt(int index)
{
    CBookmark* start = static_cast<CBookmark*>(m_blocks.GetAt(index));
    // The line record is the truth: the start's line is refreshed.
    void* value = nullptr;
    if (m_persistentBookmarks.Lookup(start->m_strName, value) && value)
        start->m_nLine = static_cast<CLineData*>(value)->m_nLineNumber;
    return start;
}

// Binary search for the first block whose start is not before the position; the block count when
// there is none. Needs m_blocks sorted by start. With starts 2:0, 5:4 and 9:0, position 5:4 gives
// 1 and 5:5 gives 2.
int CSourceDoc::FirstBlockAtOrAfter(int line, int column)
{
    int low = 0, high = int(m_blocks.GetSize());
    while (low < high) {
        const int middle = (low + high) / 2;
        CBookmark* start = BlockAt(middle);
        if (Before(start->m_nLine, start->m_nColumn, line, column)) low = middle + 1;
        else high = middle;
    }
    return low;
}

// Keeps m_blocks sorted, which the binary search relies on. start->m_nLine must be current, and
// the array's hold on the bookmark is counted in m_nUseCount.
void CSourceDoc::InsertBlock(CBookmark* start)
{
    const int at = FirstBlockAtOrAfter(start->m_nLine, start->m_nColumn);
    m_blocks.InsertAt(at, start);
    ++start->m_nUseCount;
}

// Searches by address, so it works even when the start is already detached. A start not in the
// array is ignored and its use count is not lowered a second time.
void CSourceDoc::RemoveBlock(CBookmark* start)
{
    for (INT_PTR i = 0; i < m_blocks.GetSize(); ++i) {
        if (m_blocks.GetAt(i) == start) {
            m_blocks.RemoveAt(i);
            --start->m_nUseCount;
            return;
        }
    }
}

// The start is exclusive and the end inclusive: a block from 3:2 to 3:8 is found at columns 3 to 8
// but not at 2. Blocks whose end is not in the map are skipped.
CBookmark* CSourceDoc::FindBlockAt(int line, int column)
{
    for (INT_PTR i = 0; i < m_blocks.GetSize(); ++i) {
        CBookmark* start = BlockAt(int(i));
        CBookmark* end = BlockEnd(start);
        if (!end) continue;
        if (Before(start->m_nLine, start->m_nColumn, line, column) &&
            !Before(end->m_nLine, end->m_nColumn, line, column))
            return start;
    }
    return nullptr;
}

bool CSourceDoc::BlockContains(CBookmark* start, int line, int column)
{
    CBookmark* end = BlockEnd(start);
    return end && Before(start->m_nLine, start->m_nColumn, line, column) &&
           !Before(end->m_nLine, end->m_nColumn, line, column);
}

// Not a pure query: on 1 the covered blocks are already deleted. The refusals all come before the
// first removal, so on 0 the blocks are as they were.
int CSourceDoc::CheckNewBlock(int startLine, int startColumn, int endLine, int endColumn)
{
    if (!Before(startLine, startColumn, endLine, endColumn)) return 0;
    const int count = int(m_blocks.GetSize());
    if (count == 0) return 1;
    CBookmark* lastEnd = BlockEnd(BlockAt(count - 1));
    // Quick way out for a block added behind the last one.
    if (lastEnd && Before(lastEnd->m_nLine, lastEnd->m_nColumn, startLine, startColumn)) return 1;
    const int at = FirstBlockAtOrAfter(startLine, startColumn);
    if (at > 0) {
        CBookmark* before = BlockAt(at - 1);
        // The inclusive end makes a block that starts exactly where the previous one ends count as
        // overlapping.
        if (BlockContains(before, startLine, startColumn) || BlockContains(before, endLine, endColumn)) return 0;
    }
    // A block starting inside the new one must end inside it too.
    const int inside = FirstBlockAtOrAfter(endLine, endColumn);
    // With a block from 5:0 to 8:0, a new one from 4:0 to 6:0 is refused here, and so is one
    // ending exactly at 8:0. One from 4:0 to 9:0 passes and replaces it.
    for (int i = at; i < inside; ++i)
        if (BlockContains(BlockAt(i), endLine, endColumn)) return 0;
    // Blocks lying wholly inside the new one give way to it.
    for (int i = inside - 1; i >= at && i >= 0; --i) {
        // Runs from the highest index down, so a removal does not shift the blocks still to be
        // visited.
        CBookmark* start = BlockAt(i);
        CBookmark* end = BlockEnd(start);
        const CString startName = start->m_strName, endName = end->m_strName;
        CBookmark* detachedStart = DetachBookmarkByName(startName);
        CBookmark* detachedEnd = DetachBookmarkByName(endName);
        // Detaching left the start in m_blocks; it has to come out before the delete.
        RemoveBlock(start);
        delete detachedStart;
        if (detachedEnd != detachedStart) delete detachedEnd;
    }
    return 1;
}

void CSourceDoc::RemoveAllBlocks()
{
    int firstLine = -1, lastLine = -1;
    while (m_blocks.GetSize() > 0) {
        CBookmark* start = BlockAt(0);
        // The end is found through the start's partner name in the map, so it is looked up before
        // either one is detached.
        CBookmark* end = BlockEnd(start);
        if (firstLine < 0) firstLine = start->m_nLine;
        if (end) lastLine = std::max(lastLine, end->m_nLine);
        m_blocks.RemoveAt(0);
        --start->m_nUseCount;
        const CString startName = start->m_strName;
        const CString endName = end ? end->m_strName : CString();
        delete DetachBookmarkByName(startName);
        if (!endName.IsEmpty()) delete DetachBookmarkByName(endName);
    }
    m_bBookmarksChanged = TRUE;
    if (firstLine >= 0 && g_pfnRepaintDocumentRows) {
        // Lines may be folded, so line numbers are turned into display rows first. One repaint
        // covers the span from the first block's start to the furthest end.
        const int firstRow = m_lines.FindRowOrPrevious(firstLine);
        const int lastRow = m_lines.FindRowOrPrevious(lastLine < 0 ? firstLine : lastLine);
        g_pfnRepaintDocumentRows(this, firstRow, lastRow);
    }
}

// Must run while the lines are still in the store under their old numbers. Bookmarks on the lines
// themselves are only unmapped, not deleted; a partner outside the range is deleted here.
void CSourceDoc::ForgetBookmarksOfLines(int first, int last)
{
    // A block whose one end goes with the lines goes whole: its other end
    // would stay behind as a marker of no block, counted and kept forever.
    std::vector<CString> partners;
    for (int n = first; n <= last; ++n) {
        CLineData* line = GetLine(n);
        if (!line || !line->Bookmarks()) continue;
        for (POSITION pos = line->Bookmarks()->GetHeadPosition(); pos;) {
            auto* mark = static_cast<CBookmark*>(line->Bookmarks()->GetNext(pos));
            void* value = nullptr;
            // Only a map entry that points at this line goes: the name may
            // have moved on to a later line.
            const bool mapped = m_persistentBookmarks.Lookup(mark->m_strName, value) && value == line;
            if (mapped) {
                m_persistentBookmarks.RemoveKey(mark->m_strName);
                m_bBookmarksChanged = TRUE;
            }
            if (m_transientBookmarks.Lookup(mark->m_strName, value) && value == line)
                m_transientBookmarks.RemoveKey(mark->m_strName);
            if (mark->m_nKind == CBookmark::kBlockStart) RemoveBlock(mark);
            // An entry that points elsewhere belongs to another bookmark of that name, whose
            // partner must stay.
            if (mapped && (mark->m_nKind == CBookmark::kBlockStart || mark->m_nKind == CBookmark::kBlockEnd))
                partners.push_back(mark->m_strPartner);
        }
    }
    for (const CString& name : partners) {
        void* value = nullptr;
        if (!m_persistentBookmarks.Lookup(name, value) || !value) continue;
        const int line = static_cast<CLineData*>(value)->m_nLineNumber;
        if (line >= first && line <= last) continue; // goes with its line
        CBookmark* partner = DetachBookmarkByName(name);
        // Reached when the block's end was in the range and its start lies outside.
        if (partner && partner->m_nKind == CBookmark::kBlockStart) RemoveBlock(partner);
        delete partner;
    }
}

// Empties the lookup tables only: no bookmark is deleted or taken off its line, and the use counts
// of block starts are not lowered.
void CSourceDoc::ForgetAllBookmarks()
{
    m_persistentBookmarks.RemoveAll();
    m_transientBookmarks.RemoveAll();
    m_blocks.RemoveAll();
}
