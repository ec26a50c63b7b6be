// The sizeable toolbar: its control, images counted by the image size kept
// apart from the button size, buttons from command ids, command updating,
// tooltips and customisation answers.
#include "framework/docking/COXSizeToolBar.h"
#include "framework/docking/COXToolCmdUI.h"

#include "platform/base/stringtable.h"
#include "platform/display/HeadlessTest.h"
#include "platform/gdi/icon.h"
#include "platform/mfc/afxwin.h"
#include "platform/win/commctrl/tooltips.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace ht = vesk::display::test;

namespace {

// Neither ID_TB_NOSTRING nor ID_TB_OTHER has an entry in kStrings or a handler in CToolFrame, so
// they serve as the command without text and the command nobody answers.
constexpr UINT ID_TB_CUT = 0x8301, ID_TB_COPY = 0x8302, ID_TB_PASTE = 0x8303, ID_TB_BOLD = 0x8304,
               ID_TB_NOSTRING = 0x8305, ID_TB_OTHER = 0x8306;
constexpr UINT IDB_FIVE_IMAGES = 0x7B01;

// By the MFC convention the part before the newline is the prompt and the part after it the
// tooltip. "Make the text bold" has no second part, a case the tooltip and customisation tests
// treat differently from a missing string.
const vesk::StringTableEntry kStrings[] = {
    {ID_TB_CUT, u"Cut the selection\nCut"},
    {ID_TB_COPY, u"Copy the selection\nCopy"},
    {ID_TB_PASTE, u"Insert the clipboard\nPaste with a tip far longer than any tooltip buffer holds, so that it "
                  u"has to be cut to fit the eighty characters"},
    {ID_TB_BOLD, u"Make the text bold"},
};

// Lookup is registered as a plain function and carries no context, so the path set by SetUp
// reaches it through this global.
std::string g_bitmapPath;

// A 24-bit BMP strip of `width` x 15 pixels.
void WriteBmp(const std::string& path, int width)
{
    // BMP rows are padded to a multiple of four bytes. For a width of 80 the row is 240 bytes and
    // already aligned, giving 3600 bytes of pixels; a width of 81 would go from 243 to 244.
    const int height = 15, stride = (width * 3 + 3) & ~3;
    const std::uint32_t dataSize = static_cast<std::uint32_t>(stride * height);
    std::ofstream out(path, std::ios::binary);
    // The value's bytes go out in memory order, so the file is only correct on a little-endian
    // host, which is the order BMP uses.
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    out.write("BM", 2);
    // Pixels start at 54, the 14-byte file header plus the 40-byte info header. The comma operator
    // runs the writes left to right, so the fields land in file order.
    u32(54 + dataSize), u32(0), u32(54);
    u32(40), u32(static_cast<std::uint32_t>(width)), u32(height), u16(1), u16(24), u32(0), u32(dataSize), u32(2835),
        u32(2835), u32(0), u32(0);
    // One uniform row, padding included, is written for every line. The tests count images and
    // never look at colours.
    std::string row(static_cast<size_t>(stride), '\x40');
    for (int y = 0; y < height; ++y) out.write(row.data(), stride);
}

// Anything but the one bitmap id gets an empty path; the failing load of IDB_FIVE_IMAGES + 1
// depends on that.
std::string Lookup(HINSTANCE, LPCWSTR name, UINT type)
{
    if (type == IMAGE_BITMAP && IS_INTRESOURCE(name) && reinterpret_cast<UINT_PTR>(name) == IDB_FIVE_IMAGES)
        return g_bitmapPath;
    return {};
}

// A frame that serves some of the toolbar's commands.
class CToolFrame : public CFrameWnd {
public:
    // Cut has a real command handler, so its greyed button in the update test comes from
    // OnUpdateCut and not from the rule that disables commands without a handler.
    afx_msg void OnCut() {}
    afx_msg void OnUpdateCut(CCmdUI* ui) { ui->Enable(FALSE); }
    afx_msg void OnUpdateCopy(CCmdUI* ui) { ui->SetCheck(1); }
    // A check value of 2 is MFC's indeterminate state, so Paste must end up indeterminate and not
    // checked.
    afx_msg void OnUpdatePaste(CCmdUI* ui) { ui->SetCheck(2); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CToolFrame, CFrameWnd)
    ON_COMMAND(ID_TB_CUT, OnCut)
    ON_UPDATE_COMMAND_UI(ID_TB_CUT, OnUpdateCut)
    ON_UPDATE_COMMAND_UI(ID_TB_COPY, OnUpdateCopy)
    ON_UPDATE_COMMAND_UI(ID_TB_PASTE, OnUpdatePaste)
END_MESSAGE_MAP()

class SizeToolBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/vesk-sizetoolbar-XXXXXX";
        // mkdtemp replaces the X characters in the local buffer, hence the writable array, and
        // gives each test a directory of its own.
        dir = mkdtemp(tmpl);
        g_bitmapPath = (dir / "five.bmp").string();
        WriteBmp(g_bitmapPath, 80);
        vesk::gdi::SetImageResourceLookup(&Lookup);
        vesk::RegisterStringTable(kStrings, std::size(kStrings));
        app = new CWinApp(u"SizeToolBarTest");
        frame = new CToolFrame;
        ASSERT_TRUE(frame->Create(nullptr, u"Tools", WS_OVERLAPPEDWINDOW, CRect(0, 0, 600, 400)));
        app->m_pMainWnd = frame;
        frame->ShowWindow(SW_SHOW);
        ht::PumpUntilIdle();
    }
    void TearDown() override
    {
        // The bar is a child window of the frame but its object belongs to the fixture, so it is
        // destroyed while its parent still stands.
        bar.reset();
        vesk::gdi::SetImageResourceLookup(nullptr);
        // The pointer is still null when SetUp stopped at the frame's creation. The frame is not
        // deleted here, since an MFC frame window deletes itself once its window is destroyed.
        if (app->m_pMainWnd) app->m_pMainWnd->DestroyWindow();
        MSG msg;
        // Leftover messages are removed without being dispatched, so none of them reaches the next
        // test's windows.
        while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        CWnd::DeleteTempMap();
        delete app;
        // With an error code remove_all reports a failure there instead of throwing out of
        // TearDown.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // The ids must be set before Create, because whether the control is adjustable is decided by
    // them when it is made. A second call destroys the earlier bar, which leaves references to
    // that bar and its control dangling.
    COXSizeToolBar& MakeBar(const UINT* buttonIds = nullptr, int count = 0)
    {
        bar = std::make_unique<COXSizeToolBar>();
        bar->SetButtonIds(buttonIds, count);
        EXPECT_TRUE(bar->Create(frame, WS_CHILD | WS_VISIBLE | CBRS_TOP, 0xE820));
        return *bar;
    }

    // Lists each button's image index in order, with -1 for a separator, whose iBitmap does not
    // name an image.
    std::vector<int> Images()
    {
        std::vector<int> images;
        COXToolBarCtrl& ctrl = bar->GetToolBarCtrl();
        for (int i = 0; i < ctrl.GetButtonCount(); ++i) {
            TBBUTTON b{};
            ctrl.GetButton(i, &b);
            images.push_back((b.fsStyle & TBSTYLE_SEP) ? -1 : b.iBitmap);
        }
        return images;
    }

    std::filesystem::path dir;
    CWinApp* app = nullptr;
    CToolFrame* frame = nullptr;
    std::unique_ptr<COXSizeToolBar> bar;
};

} // namespace

TEST_F(SizeToolBarTest, TheControlFillsTheBarWithTooltipsAndWrapping)
{
    COXSizeToolBar& b = MakeBar();
    COXToolBarCtrl& ctrl = b.GetToolBarCtrl();
    ASSERT_NE(ctrl.m_hWnd, nullptr);
    EXPECT_EQ(ctrl.GetDlgCtrlID(), 99);
    EXPECT_EQ(::GetParent(ctrl.m_hWnd), b.m_hWnd);
    const DWORD style = static_cast<DWORD>(::GetWindowLong(ctrl.m_hWnd, GWL_STYLE));
    EXPECT_EQ(style & (TBSTYLE_TOOLTIPS | TBSTYLE_WRAPABLE | CCS_NORESIZE | CCS_NODIVIDER),
              TBSTYLE_TOOLTIPS | TBSTYLE_WRAPABLE | CCS_NORESIZE | CCS_NODIVIDER);
    EXPECT_EQ(style & CCS_ADJUSTABLE, 0u) << "no button ids: nothing to customise";
    EXPECT_EQ(b.m_sizeImage, CSize(16, 15));

    const UINT ids[] = {ID_TB_CUT};
    // This replaces the first bar, so b and ctrl must not be used from here on; the next check
    // goes through the fixture's pointer.
    MakeBar(ids, 1);
    EXPECT_NE(::GetWindowLong(bar->GetToolBarCtrl().m_hWnd, GWL_STYLE) & CCS_ADJUSTABLE, 0);
}

TEST_F(SizeToolBarTest, ImagesAreCountedByTheImageSizeNotTheButtonSize)
{
    COXSizeToolBar& b = MakeBar();
    // The button width is chosen to tell the two sizes apart: the 80-pixel strip divided by 40
    // would give two images, divided by 16 it gives five.
    ASSERT_TRUE(b.SetSizes(CSize(40, 30), CSize(16, 15)));
    EXPECT_EQ(b.m_sizeImage, CSize(16, 15));
    EXPECT_EQ(b.m_sizeButton, CSize(40, 30));
    // The message packs the width into the low word and the height into the high word.
    const LRESULT buttonSize = b.GetToolBarCtrl().SendMessage(TB_GETBUTTONSIZE);
    EXPECT_EQ(LOWORD(buttonSize), 40);
    EXPECT_EQ(HIWORD(buttonSize), 30);
    // An 80-pixel strip of 16-pixel images holds five.
    ASSERT_TRUE(b.LoadToolBarBitmap(MAKEINTRESOURCE(IDB_FIVE_IMAGES)));
    CImageList* images = b.GetToolBarCtrl().GetImageList();
    ASSERT_NE(images, nullptr);
    EXPECT_EQ(images->GetImageCount(), 5);
    EXPECT_FALSE(b.LoadToolBarBitmap(MAKEINTRESOURCE(IDB_FIVE_IMAGES + 1)));

    // An id of 0 makes a separator and uses up no image. Without button ids the images are dealt
    // out in order, so Paste, the fourth entry, gets image 2.
    const UINT buttons[] = {ID_TB_CUT, 0, ID_TB_COPY, ID_TB_PASTE, ID_TB_BOLD};
    ASSERT_TRUE(b.AddButtons(buttons, 5));
    EXPECT_EQ(Images(), (std::vector<int>{0, -1, 1, 2, 3}));
    CRect first;
    b.GetToolBarCtrl().GetItemRect(0, &first);
    EXPECT_EQ(b.m_sizeVert.cx, first.Width() + 10);
}

TEST_F(SizeToolBarTest, WithButtonIdsAButtonShowsItsIdsImageAndUnknownIdsAreLeftOut)
{
    // An id's position in this array is its image index: Paste 0, Cut 1, Copy 2.
    static const UINT known[] = {ID_TB_PASTE, ID_TB_CUT, ID_TB_COPY};
    COXSizeToolBar& b = MakeBar(known, 3);
    EXPECT_EQ(b.FindButtonId(ID_TB_COPY), 2);
    EXPECT_EQ(b.FindButtonId(ID_TB_OTHER), -1);
    // ID_TB_OTHER is not among the known ids and is dropped, so four entries become three buttons
    // with images 2, separator, 0.
    const UINT buttons[] = {ID_TB_COPY, ID_TB_OTHER, 0, ID_TB_PASTE};
    ASSERT_TRUE(b.AddButtons(buttons, 4));
    EXPECT_EQ(Images(), (std::vector<int>{2, -1, 0}));
}

TEST_F(SizeToolBarTest, IdleUpdatesSetEachButtonsStateThroughTheFrame)
{
    COXSizeToolBar& b = MakeBar();
    const UINT buttons[] = {ID_TB_CUT, ID_TB_COPY, 0, ID_TB_PASTE, ID_TB_OTHER};
    ASSERT_TRUE(b.AddButtons(buttons, 5));
    COXToolBarCtrl& ctrl = b.GetToolBarCtrl();
    // TRUE asks for commands without a handler to be disabled, which is what greys ID_TB_OTHER
    // below.
    b.OnUpdateCmdUI(frame, TRUE);
    EXPECT_FALSE(ctrl.IsButtonEnabled(ID_TB_CUT));
    EXPECT_TRUE(ctrl.IsButtonChecked(ID_TB_COPY));
    EXPECT_TRUE(ctrl.IsButtonIndeterminate(ID_TB_PASTE));
    EXPECT_FALSE(ctrl.IsButtonChecked(ID_TB_PASTE));
    // Nobody serves it: greyed when asked to.
    EXPECT_FALSE(ctrl.IsButtonEnabled(ID_TB_OTHER));

    // The update form on its own: states replace each other.
    const struct {
        // The steps share one button and run in order, each starting from the state the last one
        // left. That is why the text step expects 0: the button is still disabled from the step
        // before.
        const char* name;
        void (*apply)(COXToolCmdUI&);
        UINT state;
    } steps[] = {
        {"checked", [](COXToolCmdUI& ui) { ui.SetCheck(1); }, TBSTATE_ENABLED | TBSTATE_CHECKED},
        {"indeterminate clears checked", [](COXToolCmdUI& ui) { ui.SetCheck(2); }, TBSTATE_ENABLED | TBSTATE_INDETERMINATE},
        {"unchecked clears both", [](COXToolCmdUI& ui) { ui.SetCheck(0); }, TBSTATE_ENABLED},
        {"disabled", [](COXToolCmdUI& ui) { ui.Enable(FALSE); }, 0},
        {"text changes nothing", [](COXToolCmdUI& ui) { ui.SetText(u"x"); }, 0},
        {"enabled again", [](COXToolCmdUI& ui) { ui.Enable(TRUE); }, TBSTATE_ENABLED},
    };
    // The idle update above left this button disabled, so it is enabled again to give the first
    // step a known start.
    ctrl.SetState(ID_TB_OTHER, TBSTATE_ENABLED);
    COXToolCmdUI ui;
    ui.m_pOther = &ctrl;
    ui.m_nID = ID_TB_OTHER;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        s.apply(ui);
        // Only the three states under test are compared; the control may keep other bits, such as
        // the wrap state, in the same value.
        EXPECT_EQ(static_cast<UINT>(ctrl.GetState(ID_TB_OTHER)) & (TBSTATE_ENABLED | TBSTATE_CHECKED | TBSTATE_INDETERMINATE),
                  s.state);
    }
}

TEST_F(SizeToolBarTest, TooltipsAndCustomisationReadTheCommandsStrings)
{
    static const UINT known[] = {ID_TB_CUT, ID_TB_NOSTRING, ID_TB_BOLD};
    COXSizeToolBar& b = MakeBar(known, 3);

    const struct {
        UINT id;
        // False means the handler must leave the text pointer null. Bold is answered with an empty
        // tip because its string exists but has no part after the newline. Paste is cut to 79
        // characters, which with the terminator fill the 80 of the structure's buffer.
        bool answered;
        std::u16string tip;
    } tips[] = {
        {ID_TB_CUT, true, u"Cut"},
        {ID_TB_BOLD, true, u""},
        {ID_TB_NOSTRING, false, u""},
        {ID_TB_PASTE, true, std::u16string(u"Paste with a tip far longer than any tooltip buffer holds, so that it "
                                           u"has to be cut to fit the eighty characters")
                                .substr(0, 79)},
    };
    // As the control's tooltip window asks.
    const HWND tipWindow = reinterpret_cast<HWND>(b.GetToolBarCtrl().SendMessage(TB_GETTOOLTIPS));
    ASSERT_NE(tipWindow, nullptr);
    for (const auto& t : tips) {
        SCOPED_TRACE(t.id);
        // Zeroing the structure matters: a text pointer that is not null afterwards can only have
        // come from the handler.
        NMTTDISPINFOW info{};
        info.hdr.hwndFrom = tipWindow;
        info.hdr.idFrom = t.id;
        info.hdr.code = TTN_NEEDTEXTW;
        b.SendMessage(WM_NOTIFY, t.id, reinterpret_cast<LPARAM>(&info));
        EXPECT_EQ(info.lpszText != nullptr, t.answered);
        if (t.answered && info.lpszText) EXPECT_EQ(std::u16string(info.lpszText), t.tip);
    }

    const struct {
        // The item is an index into the known ids. Index 3 is one past the last of them, so FALSE
        // ends the enumeration. A missing string and a string without a tip part both give the
        // placeholder text here.
        int item;
        LRESULT result;
        int command;
        std::u16string text;
    } offers[] = {
        {0, TRUE, static_cast<int>(ID_TB_CUT), u"Cut"},
        {1, TRUE, static_cast<int>(ID_TB_NOSTRING), u"???"},
        {2, TRUE, static_cast<int>(ID_TB_BOLD), u"???"},
        {3, FALSE, 0, u""},
    };
    for (const auto& o : offers) {
        SCOPED_TRACE(o.item);
        char16_t text[32] = {};
        NMTOOLBARW info{};
        info.hdr.hwndFrom = b.GetToolBarCtrl().m_hWnd;
        info.hdr.idFrom = COXSizeToolBar::kToolBarCtrlId;
        info.hdr.code = TBN_GETBUTTONINFOW;
        info.iItem = o.item;
        info.pszText = text;
        info.cchText = 32;
        const LRESULT result = b.SendMessage(WM_NOTIFY, COXSizeToolBar::kToolBarCtrlId, reinterpret_cast<LPARAM>(&info));
        EXPECT_EQ(result, o.result);
        if (o.result) {
            EXPECT_EQ(info.tbButton.idCommand, o.command);
            // The image offered is again the id's position in the known array.
            EXPECT_EQ(info.tbButton.iBitmap, o.item);
            EXPECT_EQ(std::u16string(text), o.text);
        }
    }
    // Both questions must be answered TRUE, or the customise dialog could not insert or remove
    // buttons.
    for (UINT code : {TBN_QUERYINSERT, TBN_QUERYDELETE}) {
        NMTOOLBARW info{};
        info.hdr.hwndFrom = b.GetToolBarCtrl().m_hWnd;
        info.hdr.idFrom = COXSizeToolBar::kToolBarCtrlId;
        info.hdr.code = code;
        EXPECT_EQ(b.SendMessage(WM_NOTIFY, COXSizeToolBar::kToolBarCtrlId, reinterpret_cast<LPARAM>(&info)), TRUE);
    }
}

TEST_F(SizeToolBarTest, ButtonsExtentAndHitTestFollowTheButtonRectangles)
{
    COXSizeToolBar& b = MakeBar();
    ASSERT_TRUE(b.SetSizes(CSize(30, 24), CSize(16, 15)));
    const UINT buttons[] = {ID_TB_CUT, ID_TB_COPY, 0, ID_TB_PASTE};
    ASSERT_TRUE(b.AddButtons(buttons, 4));
    COXToolBarCtrl& ctrl = b.GetToolBarCtrl();
    CRect last;
    ctrl.GetItemRect(3, &last);
    // The buttons are expected in one row, so the right and bottom edges of the last one are the
    // extent of them all.
    CSize extent = ctrl.GetButtonsExtent();
    EXPECT_EQ(extent.cx, last.right);
    EXPECT_EQ(extent.cy, last.bottom);
    // Index 2 is the separator and must be reported by its plain index too, unlike TB_HITTEST,
    // which returns a negative value for separators.
    for (int i = 0; i < 4; ++i) {
        CRect r;
        ctrl.GetItemRect(i, &r);
        EXPECT_EQ(ctrl.HitTestButton(r.CenterPoint()), i);
    }
    EXPECT_EQ(ctrl.HitTestButton(CPoint(extent.cx + 5, 2)), -1);
}
