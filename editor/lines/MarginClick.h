// A left click or double click in the editor's margin: the fold box folds or
// unfolds the line as an undoable step, a breakpoint glyph opens the
// breakpoint's properties.
#pragma once

class CLineData;
class IMarginClickView;

// The margin's width that belongs to the fold box.
constexpr int kFoldBoxMarginWidth = 13;

// 1 when the click was taken here, 0 when the view handles it.
int OnMarginClick(IMarginClickView* view, CLineData* line, int x);
