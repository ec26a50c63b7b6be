// Clicks in the margin: the fold box and breakpoint glyphs.
#include "tests/editor/LineFakes.h"

#include "editor/lines/CBookmark.h"
#include "editor/lines/MarginClick.h"
#include "editor/seams/IMarginClickView.h"

#include <gtest/gtest.h>

namespace {

// Checks what OnMarginClick answers for a click, given its x position and the line's children and
// bookmarks: 1 when the click was used up, 0 when it is left to the view. The fake view logs flush
// and fold calls in one string, so their order is tested too, and counts dialog requests.
class FakeMarginView : public IMarginClickView {
public:
    bool HasDocument() const override { return hasDocument; }
    bool ShowBreakpointOnLine(CLineData*) override
    {
        ++dialogs;
        return breakpointFound;
    }
    void FlushSelectCommand() override { calls += "flush "; }
    void DoFoldCommand(CLineData* line, bool fold) override
    {
        calls += fold ? "fold " : "unfold ";
        // The line is changed as well as logged, so a second click on it finds the new state: the
        // first test gets unfold, then fold.
        line->m_nChildrenVisible = fold ? 0 : 1;
    }

    bool hasDocument = true;
    bool breakpointFound = true;
    int dialogs = 0;
    std::string calls;
};

TEST(MarginClick, FoldBoxFoldsAndUnfoldsAsAnUndoableStep)
{
    CLineDataArray store;
    LoadLines(store, {{u"parent", 0, 0}, {u"child", 1, 1}, {u"leaf", -1, 1}});
    FakeMarginView view;
    EXPECT_EQ(OnMarginClick(&view, store.GetLine(0), 10), 1);
    EXPECT_EQ(view.calls, "flush unfold ");
    EXPECT_EQ(OnMarginClick(&view, store.GetLine(0), 13), 1);
    EXPECT_EQ(view.calls, "flush unfold flush fold ");
    // A line without children leaves the click to the view.
    EXPECT_EQ(OnMarginClick(&view, store.GetLine(2), 10), 0);
    EXPECT_EQ(view.calls, "flush unfold flush fold ");
}

TEST(MarginClick, BreakpointGlyphOpensItsProperties)
{
    CLineDataArray store;
    LoadLines(store, {{u"a", 0, 1}, {u"b", 0, 1}});
    CLineData* line = store.GetLine(1);
    FakeMarginView view;
    // Right of the fold box, a line with children is not folded.
    EXPECT_EQ(OnMarginClick(&view, line, 20), 0);
    line->AddBookmark(new CBookmark(u"mark", u"", 1, -1, CBookmark::kOrdinary));
    EXPECT_EQ(OnMarginClick(&view, line, 20), 0);
    EXPECT_EQ(view.dialogs, 0);
    // The ordinary bookmark above did not make the glyph clickable; a breakpoint does, even a
    // disabled one.
    line->AddBookmark(new CBookmark(u"bp", 1, CBookmark::kDisabledBreakpoint));
    EXPECT_EQ(OnMarginClick(&view, line, 20), 1);
    EXPECT_EQ(view.dialogs, 1);
    view.breakpointFound = false;
    EXPECT_EQ(OnMarginClick(&view, line, 20), 0);
    view.hasDocument = false;
    EXPECT_EQ(OnMarginClick(&view, line, 20), 0);
    // The second request is the one that found no breakpoint. The click without a document added
    // none.
    EXPECT_EQ(view.dialogs, 2);
}

} // namespace
