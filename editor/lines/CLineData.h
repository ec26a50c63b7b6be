// One line record of a document's line store: text, numbering, outline links,
// tags, colour and background ranges, bookmarks and a script's metadata.
//
// Records come zero-filled from the pool of LinePools.h and go back to it with
// Release; they are never constructed or destroyed as C++ objects, so the
// class has no constructor and only plain fields.
#pragma once

#include "editor/lines/LineLink.h"
#include "editor/lines/LineTextField.h"
#include "editor/seams/TagHandleLink.h"
#include "platform/base/windef.h"

#include <cstddef>
#include <cstdint>

class CBookmark;
class CString;
class CPtrList;
class CSyntaxColorItem;
class CTag;
class CTagHandle;
class ILineDrawView;
class ILineView;
class LineOutlineInfo;
struct ColorRange;
struct TagScanContext;

// The fields of a line that few lines use, kept apart so that a record of a
// plain line stays small.
struct CLineExtra {
    // An opaque value of a script (a heap VARIANT); freed through
    // g_pfnFreeLineMetadata when the line goes.
    void* pMetadata = nullptr;
    CPtrList* pBookmarks = nullptr;
    // Background ranges, which only lines of embedded blocks have.
    ColorRange* pBackgrounds = nullptr;
};

// What a record may have besides its text and links, kept beside the record
// at the same index in the pool and written only when a line has one: most
// lines of a file just opened have none. The tag handles are here rather
// than in the extra record because every line of a coloured file has them.
struct CLineSide {
    ColorRange* pColorRanges;
    CLineExtra* pExtra;
    // The handle of the line's first tag, and of its cached context tag.
    TagHandleLink pTagList;
    TagHandleLink pContextTag;
};

// Where the pool keeps the side entries of its records (LinePools.cpp),
// beside the records (LineLink.h).
extern CLineSide* g_pLineSides;

class CLineData {
public:
    // --- Life ---------------------------------------------------------------
    void Init(LineOutlineInfo* outline);
    void Free();
    void Release();

    // --- Outline ------------------------------------------------------------
    // Places `record` between `previous` and `next` in document order; returns
    // the line it was placed after at its own level.
    static CLineData* LinkLine(CLineData* previous, CLineData* record, CLineData* next, int depthChange);
    static CLineData* LinkAfter(CLineData* previous, int depthChange, CLineData* record);
    static void Unlink(CLineData* record, bool promote);
    // Makes the children following siblings of this line, under its parent.
    void PromoteChildren();
    void AppendChild(CLineData* child);

    CLineData* NextInDocument() const;
    CLineData* PrevInDocument() const;
    CLineData* NextOutsideSubtree() const;
    CLineData* LastDescendant() const;
    CLineData* LastChild() const;
    static bool IsDescendantOf(const CLineData* record, const CLineData* ancestor);
    bool AllAncestorsExpanded() const;
    // The same answer in constant time while the parent's row is up to date
    // (a record has a row exactly when it is shown).
    bool ShownByParent() const { return !m_pParent || (m_pParent->m_nRow >= 0 && m_pParent->m_nChildrenVisible); }
    // Outline depth of `record` minus that of `previous`, the line before it.
    static int DepthChange(const CLineData* previous, const CLineData* record);
    CLineData* FirstShownAncestor() const;
    int VisibleRowsUnder() const;
    int AncestorCount() const;
    bool HasChildren() const { return m_pFirstChild != nullptr; }

    static void ShiftLineNumbersFrom(CLineData* record);
    static void ShiftLineNumbersBack(int n, CLineData* record);

    // --- Colour and background ranges -------------------------------------
    ColorRange* FindColorRangeAt(int position, int* start) const;
    ColorRange* FindColorRangeCovering(int position, int* start) const;
    ColorRange* SplitColorRangeAt(int position);
    void TruncateBackgroundsAt(int column);
    void SplitFirstColorRange(int column);
    // Colour ranges after an insertion (delta > 0) or a deletion of -delta
    // characters at `position`: they keep covering the whole line.
    void AdjustColorRanges(int position, int delta);
    // Gives `length` columns from `start` one colour element, splitting and
    // merging ranges; the context's range and position move past them.
    void SetColorRange(int start, TagScanContext* context, int length, CSyntaxColorItem* color);
    // The first node of the line's colour ranges, made when the line has none.
    ColorRange* ColorRanges() const;
    // Sum of the colour-range lengths (equals the length while consistent).
    int ColorRangeTotal() const;

    // --- Drawing (CLineDataDrawing.cpp, LineDrawing.h) ----------------------
    // Draws the whole line at (x, y) range by range in its colours,
    // re-colouring it first when needed; answers the x after the text.
    int DrawLine(ILineDrawView* view, HDC dc, int x, int y);
    // Draws the characters [from, to) (clamped to the line) at (x, y) in
    // their ranges' colours; answers the x after them.
    int DrawRange(ILineDrawView* view, HDC dc, int x, int y, int from, int to);
    // Draws the line wrapped at `width` pixels: rows of as many characters as
    // fit (at least one, so that a row narrower than a character still
    // moves on), each row a text height below the one before, from (x, y),
    // in the ranges' colours. Re-colours the line first when needed. Answers
    // the number of rows (1 for an empty line).
    int DrawWrapped(HDC dc, int x, int y, int width, ILineDrawView* view);
    // The same rows in black, without the colour ranges.
    int DrawMonochrome(HDC dc, int x, int y, int width, ILineDrawView* view);

    // --- Text edits ---------------------------------------------------------
    int InsertChar(TCHAR ch, int position, int tabWidth, ILineView* view);
    int InsertText(int n, LPCTSTR text, int position, int tabWidth, ILineView* view, BOOL recolorNow);
    void DeleteRange(int from, int to, ILineView* view, BOOL recolorNow);
    void DeleteFirstChar(ILineView* view);
    void SetText(LPTSTR text, int length, int tabWidth, ILineView* view, BOOL recolorNow);
    // The same for a document being built: the line borrows `length` narrow
    // characters of the document's read buffer (zero after them).
    void SetNarrowText(unsigned char* text, int length);
    // Gives a narrow line a wide buffer of its own; nothing for a wide one.
    void Widen();

    // --- Indentation ---------------------------------------------------------
    int GetIndentLevelOfText(bool* onStop, bool spacesMode, int width) const;
    int LeadingWhitespaceCount() const;
    bool IndentWithSpaces(int levels, CString* oldIndent, ILineView* view);
    bool IndentWithTabs(int levels, CString* oldIndent, ILineView* view);
    void SetIndentText(LPCTSTR text, ILineView* view);

    // --- Bookmarks -----------------------------------------------------------
    CBookmark* FindBookmark(LPCTSTR name) const;
    BOOL AddBookmark(CBookmark* bookmark);
    void RemoveBookmark(CBookmark* bookmark);
    int BookmarkCount() const;

    // --- Tags ------------------------------------------------------------------
    CTag* GetFirstTag() const;
    // The tag after `tag` when it still belongs to this line.
    CTag* NextTagOfLine(const CTag* tag) const;
    CTag* GetLastTag() const;
    void SetFirstTag(CTag* tag);
    void SetFirstTagIfEarlier(CTag* tag);
    void UnlinkTag(CTag* tag);
    CTag* FindTagAtColumn(int column) const;
    CTag* FindTagAtOrBefore(int column) const;
    CTag* GetContextTag(int column, ILineView* view);
    void ResetTagObjects();
    void DeleteTagsFrom(int column);
    void DeleteTagsAfter(CTag* tag);
    void TakeTags(CPtrList* list);
    // Drops the cached context tag, so that the next lookup walks back again.
    void ReleaseContextTag();

    // --- Rare fields ------------------------------------------------------------
    // Null when the line has none; reading never writes the side entry.
    CTagHandle* TagList() const { return m_bHasSide ? static_cast<CTagHandle*>(Side().pTagList) : nullptr; }
    CTagHandle* ContextTag() const { return m_bHasSide ? static_cast<CTagHandle*>(Side().pContextTag) : nullptr; }
    // Null when the line has no extra record; reading never makes one.
    CPtrList* Bookmarks() const;
    void* Metadata() const;
    ColorRange* Backgrounds() const;
    // Sets the background list (whose nodes the line owns from then on); a
    // null list on a line without an extra record makes none.
    void SetBackgrounds(ColorRange* first);
    // The extra record, made (zero-filled) when the line has none yet.
    CLineExtra& Extra();
    // The extra record, null when the line has none.
    CLineExtra* ExtraRecord() const { return m_bHasSide ? Side().pExtra : nullptr; }
    // The first colour range, null for a line never coloured nor asked for its
    // ranges: one plain-text range over the whole line, made by ColorRanges
    // when first needed, so that opening a large file makes no range nodes.
    ColorRange* ColorRangeList() const { return m_bHasSide ? Side().pColorRanges : nullptr; }
    // The same as places to write; the side entry is in use from then on.
    CLineExtra*& ExtraSlot() const { m_bHasSide = 1; return Side().pExtra; }
    ColorRange*& ColorRangeHead() const { m_bHasSide = 1; return Side().pColorRanges; }
    TagHandleLink& TagListSlot() const { m_bHasSide = 1; return Side().pTagList; }
    TagHandleLink& ContextTagSlot() const { m_bHasSide = 1; return Side().pContextTag; }
    // The record's place in the pool (never 0 for a record in use).
    uint32_t PoolIndex() const { return uint32_t(this - g_pLineRecords); }

    // --- Fields ------------------------------------------------------------------
    // 40 bytes: a document holds millions of these records. The colour ranges,
    // the tag handles and the rare fields (bookmarks, metadata, backgrounds)
    // are in the side entry of the record (ColorRangeHead, TagListSlot,
    // ContextTagSlot, ExtraSlot).
    // First field: the text finds its record by its own address.
    LineTextField m_pText;
    int m_nRow;
    int m_nLineNumber;
    int m_nLength;
    LineLink m_pParent;
    LineLink m_pFirstChild;
    LineLink m_pPrevSibling;
    LineLink m_pNextSibling;
    SHORT m_nDepthChange;
    WORD m_nChildrenVisible : 1;
    // The line end this line had in the file it was read from (LINE_END_KEPT_*
    // of LineEnds.h), written back as it was; 0 for a line that takes the
    // document's line-end type (typed lines, or after a line-end conversion).
    WORD m_nLineEnd : 3;
    // Non-zero when the text is a buffer of the line's own (made by an edit),
    // zero while it points into the buffer the document read (or is empty);
    // counts the edits that made one, stopping at the largest value.
    WORD m_nReallocCount : 11;
    // The side entry has been written: without this, a record's side entry is
    // empty and is never read, so that building lines touches no side memory.
    mutable WORD m_bHasSide : 1;

    static constexpr WORD kMaxReallocCount = 0x7FF;

private:
    CLineSide& Side() const { return g_pLineSides[PoolIndex()]; }
    void ReleaseTagListHandle();
    void ReplaceText(TCHAR* buffer, int length);
    // Makes the text `n` characters longer with a gap at `position` (the
    // length counts it; the caller fills it) and answers the text: in place
    // when the buffer has room, else in a new buffer, with room to spare for
    // a long line.
    TCHAR* OpenGap(int position, int n);
    bool Reindent(const CString& indent, CString* oldIndent, ILineView* view);
    void AfterLengthChange(ILineView* view);
    // Makes a range boundary at a column inside the line, both parts keeping
    // the element; the node that starts there, or null at the end.
    ColorRange* BreakColorRangeAt(int column, ColorRange** before);
};


// The constant empty text of new lines: never written, never freed.
extern TCHAR g_emptyLineText[1];

// Frees a line's metadata value; set by the script objects that store it.
extern void (*g_pfnFreeLineMetadata)(void* metadata);

// The line's buffer is no longer its own or goes: the room it had is
// forgotten. Every line's edits and life ask, so the common answer (no line
// has room) is a plain count.
extern int g_nLinesWithRoom;
void ForgetLineRoomOf(const CLineData* line);
inline void ForgetLineRoom(const CLineData* line)
{
    if (g_nLinesWithRoom) ForgetLineRoomOf(line);
}

// Moves the bookmarks and backgrounds of a line for an edit at a position.
void ShiftBookmarks(CLineData* line, int position, int delta);
void ShiftBackgrounds(CLineData* line, int position, int delta);
void ShiftTags(CLineData* line, ILineView* view, int position, int delta);
// The node that covers a position (end excluded) in any range list; the last
// node when none does.
ColorRange* FindRangeInList(ColorRange* first, int position, int* start);
