// The image picker pop-up: its grid of cells, the picks by mouse and keys,
// and how often it reports to the window that opened it.
#include "controls/optiontree/COptionTreeImagePopUp.h"
#include "controls/optiontree/COptionTreeItemImage.h"

#include "tests/controls/ModalStep.h"
#include "tests/controls/optiontree/OptionTreeSample.h"

#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CImageList.h"
#include "platform/win/keyboard.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

namespace dt = vesk::display::test;

// The opener: keeps the index of every report.
class Opener : public CWnd {
public:
    // The lParam of each report, in the order they arrive. Tests clear it before the pop-up they
    // check, so that earlier reports don't count.
    std::vector<LPARAM> reports;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Only the pop-up's own message is taken here. The rest, destruction included, must still
        // reach CWnd, or the opener would not work as a window.
        if (message == OTREEIMG_SELECTED) {
            reports.push_back(lParam);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Gives each test an opener, seven images and at most one tracked pop-up. The tests drive the
// pop-up through its window handle and read the outcome from the opener's reports.
class ImagePopUpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A key left down by an earlier test would otherwise still count as held.
        BYTE none[256] = {};
        ::SetKeyboardState(none);
        LPCTSTR cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW),
                                          reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1)));
        ASSERT_TRUE(opener.CreateEx(0, cls, u"Opener", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 100, 100, 200, 60,
                                    nullptr, nullptr));
        // Seven 16 × 16 images, each a colour of its own.
        ASSERT_TRUE(images.Create(16, 16, ILC_COLOR24, 7, 0));
        CDC screen;
        // The screen DC is borrowed, so it is detached again before ReleaseDC; the CDC destructor
        // would delete it instead.
        screen.Attach(::GetDC(nullptr));
        for (int i = 0; i < 7; ++i) {
            CBitmap bitmap;
            bitmap.CreateCompatibleBitmap(&screen, 16, 16);
            CDC dc;
            dc.CreateCompatibleDC(&screen);
            CBitmap* old = dc.SelectObject(&bitmap);
            dc.FillSolidRect(0, 0, 16, 16, RGB(30 * i, 200 - 25 * i, 90));
            // The bitmap must leave the DC before the image list reads it, as a bitmap still
            // selected into a DC can't be added.
            dc.SelectObject(old);
            // The list copies the pixels, so the local bitmap may die at the end of each round.
            images.Add(&bitmap, static_cast<CBitmap*>(nullptr));
        }
        ::ReleaseDC(nullptr, screen.Detach());
        dt::PumpUntilIdle();
    }
    void TearDown() override
    {
        // Many tests have closed the pop-up by now, hence the check. One still open goes before
        // the opener and the images it uses.
        if (hwnd && ::IsWindow(hwnd)) ::DestroyWindow(hwnd);
        opener.DestroyWindow();
        dt::PumpUntilIdle();
    }
    // Without a list the fixture's seven images are used. Each call overwrites hwnd, so close the
    // previous pop-up first, or TearDown will miss it.
    COptionTreeImagePopUp* Open(int columns, int selected, std::vector<CString> texts = {}, CImageList* list = nullptr)
    {
        auto* p = new COptionTreeImagePopUp(columns, list ? list : &images, tree.get(), texts, selected, &opener, 300,
                                            300, 16, 16);
        hwnd = p->m_hWnd;
        dt::PumpUntilIdle();
        return p;
    }
    // Asks the system about the stored handle and not the pop-up object, so it can be called after
    // the window has gone.
    bool IsOpen() const { return ::IsWindow(hwnd) != FALSE; }

    Opener opener;
    CImageList images;
    std::unique_ptr<COptionTree> tree = std::make_unique<COptionTree>();
    HWND hwnd = nullptr;
};

TEST_F(ImagePopUpTest, SevenImagesInThreeColumnsMakeNineCells)
{
    COptionTreeImagePopUp* p = Open(0, 0, {u"one", u"two"}); // 0 columns: 3
    EXPECT_EQ(p->GetColumns(), 3);
    EXPECT_EQ(p->GetRows(), 3);
    ASSERT_EQ(p->GetCells().size(), 9u);
    // Cells lie 26 apart: 16 of image and a gap of 10, after a margin of 10. Cell 4 (column 1, row
    // 1) starts at 10 + 26 = 36, cell 8 at 10 + 2 * 26 = 62.
    EXPECT_EQ(p->GetCells()[0], CRect(10, 10, 26, 26));
    EXPECT_EQ(p->GetCells()[4], CRect(36, 36, 52, 52));
    EXPECT_EQ(p->GetCells()[8], CRect(62, 62, 78, 78));
    CRect client;
    p->GetClientRect(&client);
    EXPECT_EQ(client.Size(), CSize(10 + 3 * 16 + 2 * 10 + 10, 10 + 3 * 16 + 2 * 10 + 10));
    // Fewer texts than images: the others are empty.
    ASSERT_EQ(p->GetTexts().size(), 7u);
    EXPECT_EQ(p->GetTexts()[1], CString(u"two"));
    EXPECT_TRUE(p->GetTexts()[6].IsEmpty());
    EXPECT_EQ(::GetCapture(), hwnd);
    ASSERT_TRUE(dt::SaveWindowPng(hwnd, modal_step::SnapshotPath("option_tree_image_popup.png")));
}

TEST_F(ImagePopUpTest, KeysMoveWithinTheImagesAndEnterReportsTwiceEscapeOnce)
{
    // A move that would leave the images is dropped, not wrapped or clamped: down from 4 would be
    // 7, past the last index 6, so 4 stays; down from 3 lands on 6.
    struct Move {
        int from;
        UINT key;
        int to;
    } moves[] = {{0, VK_LEFT, 0}, {1, VK_LEFT, 0}, {6, VK_RIGHT, 6}, {5, VK_RIGHT, 6}, {1, VK_UP, 1},
                 {4, VK_UP, 1},   {3, VK_DOWN, 6}, {4, VK_DOWN, 4}, {2, VK_DOWN, 5}};
    for (const Move& m : moves) {
        // A fresh pop-up for each move, so that no case depends on where the last one ended.
        COptionTreeImagePopUp* p = Open(3, m.from);
        ::SendMessage(hwnd, WM_KEYDOWN, m.key, 0);
        EXPECT_EQ(p->GetSelected(), m.to) << m.from << " key " << m.key;
        ::DestroyWindow(hwnd);
    }
    opener.reports.clear();
    Open(3, 4);
    ::SendMessage(hwnd, WM_KEYDOWN, VK_RIGHT, 0);
    ::SendMessage(hwnd, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_FALSE(IsOpen());
    // Right moves 4 to 5 before Enter, so both reports carry 5 and none the opening index 4.
    EXPECT_EQ(opener.reports, (std::vector<LPARAM>{5, 5}));
    opener.reports.clear();
    Open(3, 2);
    ::SendMessage(hwnd, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(opener.reports, (std::vector<LPARAM>{2}));
}

TEST_F(ImagePopUpTest, ClicksPickACellKeepItOpenBetweenCellsAndCancelOutside)
{
    COptionTreeImagePopUp* p = Open(3, 0);
    opener.reports.clear();
    // Between two cells: open still.
    dt::Click(hwnd, POINT{31, 18});
    dt::PumpUntilIdle();
    // x 31 lies in the gap between cell 0, which ends at 26, and cell 1, which starts at 36; y 18
    // is within the first row.
    EXPECT_TRUE(IsOpen());
    EXPECT_TRUE(opener.reports.empty());
    // On the image of index 5.
    dt::MouseMove(hwnd, p->GetCells()[5].CenterPoint());
    dt::Click(hwnd, p->GetCells()[5].CenterPoint());
    dt::PumpUntilIdle();
    EXPECT_FALSE(IsOpen());
    // Fatal on purpose: front() on an empty vector is undefined. Only the first report is checked,
    // not how many came.
    ASSERT_FALSE(opener.reports.empty());
    EXPECT_EQ(opener.reports.front(), 5);
    // Outside: the selection as it was.
    opener.reports.clear();
    Open(3, 3);
    dt::Click(hwnd, POINT{-40, -40});
    dt::PumpUntilIdle();
    EXPECT_FALSE(IsOpen());
    ASSERT_FALSE(opener.reports.empty());
    EXPECT_EQ(opener.reports.front(), 3);
    // The last empty cells pick nothing.
    p = Open(3, 0);
    // Index 8 has a cell but no image, as the images end at 6.
    dt::Click(hwnd, p->GetCells()[8].CenterPoint());
    dt::PumpUntilIdle();
    EXPECT_TRUE(IsOpen());
}

TEST_F(ImagePopUpTest, AnEmptyListSaysSoAndTheOpenerMayGoFirst)
{
    CImageList empty;
    empty.Create(16, 16, ILC_COLOR24, 0, 0);
    // The list is a local, so this pop-up has to be destroyed before the test returns.
    COptionTreeImagePopUp* p = Open(3, -1, {}, &empty);
    EXPECT_EQ(p->GetRows(), 3);
    ::SendMessage(hwnd, WM_KEYDOWN, VK_RETURN, 0); // no image: keys do nothing
    EXPECT_TRUE(IsOpen());
    ASSERT_TRUE(dt::SaveWindowPng(hwnd, modal_step::SnapshotPath("option_tree_image_popup_empty.png")));
    ::DestroyWindow(hwnd);
    // An opener destroyed while its pop-up is open takes the pop-up with it.
    Open(3, 1);
    opener.DestroyWindow();
    dt::PumpUntilIdle();
    EXPECT_FALSE(IsOpen());
}

} // namespace

namespace {

// The image row: the pop-up opened from it reports the pick, which becomes
// the row's value and is committed once.
TEST_F(ImagePopUpTest, TheImageRowTakesThePickAndCommitsIt)
{
    otsample::Sample s;
    ASSERT_TRUE(s.Build());
    auto* image = new COptionTreeItemImage;
    image->SetLabelText(u"Marker");
    EXPECT_FALSE(image->CreateImageItem(OTREE_IMAGE_SHOWTEXT, 16, 16));
    s.tree->InsertItem(s.general, image);
    ASSERT_TRUE(image->CreateImageItem(OTREE_IMAGE_SHOWTEXT, 16, 16, 3));
    EXPECT_EQ(image->GetHeight(), 36);
    CDC screen;
    screen.Attach(::GetDC(nullptr));
    for (int i = 0; i < 4; ++i) {
        CBitmap bitmap;
        bitmap.CreateCompatibleBitmap(&screen, 16, 16);
        CDC dc;
        dc.CreateCompatibleDC(&screen);
        CBitmap* old = dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, 16, 16, RGB(60 * i, 100, 200 - 40 * i));
        dc.SelectObject(old);
        // Only index 2 is labelled "Third", so the shown text later proves which image was picked.
        EXPECT_EQ(image->AddBitmap(&bitmap, RGB(255, 0, 255), i == 2 ? CString(u"Third") : CString(u"Other")), i);
    }
    ::ReleaseDC(nullptr, screen.Detach());
    EXPECT_EQ(image->GetShownText(), CString(u"No selection made."));
    s.tree->UpdateView();
    dt::PumpUntilIdle();
    s.owner->Take();

    dt::Click(s.List(), s.LabelPoint(image));
    dt::PumpUntilIdle();
    ASSERT_TRUE(image->IsWindowVisible());
    // Drops what activating the row logged, so that the next Take holds only what opening the
    // picker caused.
    s.owner->Take();
    dt::Click(image->m_hWnd, POINT{8, 20});
    dt::PumpUntilIdle();
    // The row doesn't hand out its pop-up; it is found as the window holding the mouse capture.
    const HWND picker = ::GetCapture();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(s.owner->Take(), std::vector<std::string>{}); // opening commits nothing
    ::SendMessage(picker, WM_KEYDOWN, VK_DOWN, 0); // nothing selected yet: keys wait
    // The permanent map yields the real C++ object or null, never a temporary wrapper, so the cast
    // can tell the class.
    auto* popUp = dynamic_cast<COptionTreeImagePopUp*>(CWnd::FromHandlePermanent(picker));
    ASSERT_NE(popUp, nullptr);
    dt::MouseMove(picker, popUp->GetCells()[2].CenterPoint());
    dt::Click(picker, popUp->GetCells()[2].CenterPoint());
    dt::PumpUntilIdle();
    EXPECT_FALSE(::IsWindow(picker));
    EXPECT_EQ(image->GetSelection(), 2);
    EXPECT_EQ(image->GetShownText(), CString(u"Third"));
    EXPECT_EQ(s.owner->Take(), std::vector<std::string>{"CHANGED Marker"});
    EXPECT_EQ(::GetFocus(), s.List());
    ASSERT_TRUE(dt::SaveWindowPng(s.owner->m_hWnd, modal_step::SnapshotPath("option_tree_image_row.png")));
}

} // namespace
