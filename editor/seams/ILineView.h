// What the line store's edits need of the editor view and its document.
// The source editor view and the source document implement these; the line
// operations take the view because the tag and colour bookkeeping reaches the
// document through it.
#pragma once

class CBookmark;
class CLineData;
class CTag;

class ILineDocument {
public:
    virtual ~ILineDocument() = default;
    // A line edit produced a line of this many characters; the document raises
    // the store's widest-line bound when needed and updates its views.
    virtual void UpdateMaxLineLength(int length) = 0;
    // Lazy colouring: the highest line coloured so far and the pending range
    // that painting works off.
    virtual int GetHighestColoredLine() const = 0;
    virtual void AddPendingRecolor(int lineNumber) = 0;
    virtual bool IsRecolorPending(int lineNumber) const = 0;
    // The document's root tag, or null.
    virtual CTag* GetHeadTag() const = 0;
    // The line a named bookmark is on now, or -1 when the document does not know it.
    virtual int GetBookmarkLine(const CBookmark* bookmark) const = 0;
};

class ILineView {
public:
    virtual ~ILineView() = default;
    virtual int GetTabSize() const = 0;
    virtual int GetIndentSize() const = 0;
    // TabSpaceOption 0: typed tabs become spaces.
    virtual bool IsTabsAsSpaces() const = 0;
    virtual bool IsIndentSpaceOption() const = 0;
    virtual ILineDocument* GetLineDocument() const = 0;
    // Re-colours one line from a column at once.
    virtual void ColorLine(CLineData* line, int fromColumn) = 0;
    // Re-colours the lines after `line` as far as line number `lastLine`.
    virtual void ColorLinesThrough(CLineData* line, int lastLine) = 0;
    virtual void InvalidateLine(CLineData* line) = 0;
};
