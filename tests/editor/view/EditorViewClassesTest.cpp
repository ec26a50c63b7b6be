// What the editor's views install for the documents: a mark placed or taken
// away (a breakpoint, the execution arrow) repaints its row in the views at
// once, margin included, so that an arrow taken away does not stay painted.
#include "tests/editor/view/SourceEditFixture.h"

#include "editor/lines/CBookmark.h"
#include "editor/view/EditorViewClasses.h"

namespace {

class EditorViewClassesTest : public SourceEditFixture {};

TEST_F(EditorViewClassesTest, AMarkPlacedOrTakenAwayRepaintsItsRowMarginIncluded)
{
    InstallEditorViewClasses();
    ASSERT_TRUE(ShowFile("Marks.txt", "a\nb\nc\nd\ne\n", RUNTIME_CLASS(CSourceEdit)));
    const int lh = view_->GetLineHeight();
    const auto repainted = [this](RECT& area) {
        area = RECT{};
        return ::GetUpdateRect(view_->m_hWnd, &area, FALSE) != FALSE;
    };
    RECT area{};
    ::ValidateRect(view_->m_hWnd, nullptr);
    ASSERT_TRUE(doc_->PlaceBookmark(new CBookmark(u"pc", 2, CBookmark::kExecutionLine)));
    ASSERT_TRUE(repainted(area));
    EXPECT_EQ(area.left, 0);
    EXPECT_EQ(area.top, view_->GetTopMargin() + 2 * lh);
    EXPECT_EQ(area.bottom, view_->GetTopMargin() + 3 * lh);

    vesk::display::test::PumpUntilIdle();
    ::ValidateRect(view_->m_hWnd, nullptr);
    doc_->RemoveBookmark(u"pc", true);
    ASSERT_TRUE(repainted(area)) << "the arrow's row is not painted again";
    EXPECT_EQ(area.left, 0);
    EXPECT_EQ(area.top, view_->GetTopMargin() + 2 * lh);
    EXPECT_EQ(area.bottom, view_->GetTopMargin() + 3 * lh);
}

} // namespace
