// What drawing a line needs of the editor view: where column 0 lies after
// horizontal scrolling, the tab stops in pixels and the view's drawing
// options. The source editor view implements it; the line routines draw at
// the coordinates they are given, into the DC they are given.
#pragma once

#include "editor/seams/ILineView.h"

class ILineDrawView : public ILineView {
public:
    // The x where the text area starts (after the margin).
    virtual int GetLeftMargin() const = 0;
    // The x of column 0: left margin - first visible column x character width.
    virtual int GetColumnZeroX() const = 0;
    // The distance between tab stops in pixels (character width x TabSize).
    virtual int GetTabWidthPixels() const = 0;
    // Edit/Show WhiteSpace: tabs, spaces, control characters and line ends
    // get their marks.
    virtual bool ShowsWhiteSpace() const = 0;
    // Whether this view leaves the caret's row without the current-line
    // colour (false in the plain source view).
    virtual bool SuppressesCurrentLineHighlight() const = 0;
    // Whether the background ranges of the lines (embedded blocks) are
    // painted; otherwise rows get the system window colour.
    virtual bool DrawsBackgroundColors() const = 0;
    // Whether comments, and text on coloured blocks, are drawn in the
    // "de-emphasis" colour.
    virtual bool DrawsCommentsDeEmphasized() const = 0;
};
