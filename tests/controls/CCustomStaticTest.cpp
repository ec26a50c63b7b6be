// The colour sample: its text centred in its own colours and font, also
// when the text is wider than the control (it then starts left of it and
// both of its ends are cut alike).
#include "controls/CCustomStatic.h"

#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CWinApp.h"

#include <gtest/gtest.h>

namespace {

namespace dt = vesk::display::test;

// The first and last columns holding a pixel of the text colour.
std::pair<int, int> TextColumns(HWND w, int width, int height, COLORREF text)
{
    int first = -1, last = -1;
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
            if (dt::PixelAt(w, x, y) == text) {
                if (first < 0) first = x;
                last = x;
                break;
            }
    return {first, last};
}

TEST(CustomStaticTest, TheTextIsCentredInItsOwnColoursEvenWhenWiderThanTheControl)
{
    CWinApp app{u"CustomStaticTest"};
    auto* frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, u"sample", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 400, 200)));
    CCustomStatic sample;
    ASSERT_TRUE(sample.Create(u"", WS_CHILD | WS_VISIBLE, CRect(10, 10, 210, 50), frame));
    CFont font;
    LOGFONT lf{};
    lf.lfHeight = -20;
    lf.lfWeight = FW_BOLD;
    font.CreateFontIndirect(&lf);
    sample.SetTextFont(&font);
    font.DeleteObject(); // the control keeps a copy of its own
    sample.m_textColor = RGB(0, 0, 0);
    sample.m_backColor = RGB(255, 255, 0);

    struct Row {
        const char16_t* text;
        bool wider;
    } rows[] = {{u"Keyword", false}, {u"WWWWWWWWWWWWWWWWWWWWWWWWWWWW", true}};
    for (const Row& r : rows) {
        sample.m_strText = r.text;
        sample.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        dt::PumpUntilIdle();
        EXPECT_EQ(dt::PixelAt(sample.m_hWnd, 1, 1), RGB(255, 255, 0)) << "the background colour";
        const auto [first, last] = TextColumns(sample.m_hWnd, 200, 40, RGB(0, 0, 0));
        ASSERT_GE(first, 0);
        if (r.wider) {
            EXPECT_LE(first, 1) << "cut at the left";
            EXPECT_GE(last, 198) << "and at the right";
        } else {
            EXPECT_GT(first, 20);
            EXPECT_NEAR(first, 199 - last, 3) << "as much room on either side";
        }
    }
    frame->DestroyWindow();
    dt::PumpUntilIdle();
}

} // namespace
