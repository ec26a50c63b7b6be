// The project panel's tab button: its picture comes from a file, else from
// the built-in bitmap 294 mapped to the system colours; a colour change
// reads the same file again; a press released off the button still
// switches the panel to the button's tab.
#include "controls/CToolsBitmapButton.h"

#include "controls/ControlServices.h"
#include "platform/base/utf.h"
#include "platform/display/HeadlessTest.h"
#include "platform/gdi/icon.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/commctrl/tooltips.h"
#include "platform/win/controls/stdctrls.h"
#include "platform/win/winuser.h"
#include "tests/platform/base/TempTree.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

namespace dt = vesk::display::test;

// The name is either a text pointer or a small number in pointer form, so IS_INTRESOURCE is asked
// before it is compared as a number. The one known id leads to a picture in the source tree;
// others get an empty path.
std::string Lookup(HINSTANCE, LPCWSTR name, UINT)
{
    if (IS_INTRESOURCE(name) && reinterpret_cast<uintptr_t>(name) == CToolsBitmapButton::IDB_DEFAULT)
        return std::string(VESK_SOURCE_DIR) + "/res/Images/ToolButton.png";
    return {};
}

// A w x h 24-bit BMP file of one colour.
void WriteBmp(const std::string& path, int w, int h, COLORREF colour)
{
    // BMP rows are padded to a multiple of four bytes: a width of 3 needs 9 bytes and takes 12.
    // The widths used here, 16 and 20, give 48 and 60 and need no padding.
    const int stride = (w * 3 + 3) & ~3;
    const uint32_t pixels = static_cast<uint32_t>(stride * h), size = 54 + pixels;
    std::vector<uint8_t> b(size, 0);
    // Writes the number lowest byte first, as the format wants it, whatever the byte order of the
    // machine.
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, size);
    // The pixels start after the file header of 14 bytes and the info header of 40, together 54. A
    // picture of 16 by 12 thus makes a file of 54 + 48 * 12 = 630 bytes.
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(w));
    put32(22, static_cast<uint32_t>(h));
    b[26] = 1;
    b[28] = 24;
    put32(34, pixels);
    // A positive height means the rows are stored from the bottom up, which makes no difference
    // with a single colour.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &b[54 + static_cast<size_t>(y * stride + x * 3)];
            // Pixels are stored as blue, green, red.
            p[0] = GetBValue(colour);
            p[1] = GetGValue(colour);
            p[2] = GetRValue(colour);
        }
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), size);
}

// Takes the place of the service that switches the panel and notes each call. The list is static
// and outlives a test, so SetUp empties it.
struct Activated {
    static inline std::vector<std::pair<CWnd*, int>> calls;
    static void Activate(CWnd* panel, int index) { calls.emplace_back(panel, index); }
};

class ToolsBitmapButtonTest : public TempTree {
protected:
    void SetUp() override
    {
        TempTree::SetUp();
        // Set before a picture is asked for, since the built-in one is found through this lookup.
        // TearDown removes it again.
        vesk::gdi::SetImageResourceLookup(&Lookup);
        saved_ = TheControlServices();
        TheControlServices().activateProjectTab = &Activated::Activate;
        Activated::calls.clear();
        // Made with new because a CFrameWnd deletes itself once its window is destroyed; TearDown
        // therefore destroys the window and never deletes the pointer.
        frame_ = new CFrameWnd;
        ASSERT_TRUE(frame_->Create(nullptr, u"panel", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 300, 200)));
        ASSERT_TRUE(button_.Create(u"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 40, 40), frame_, 500));
        dt::PumpUntilIdle();
    }
    void TearDown() override
    {
        // The services are shared by the whole program, so the saved copy goes back or later tests
        // would still call Activate.
        TheControlServices() = saved_;
        vesk::gdi::SetImageResourceLookup(nullptr);
        if (frame_ && ::IsWindow(frame_->m_hWnd)) frame_->DestroyWindow();
        dt::PumpUntilIdle();
        TempTree::TearDown();
    }
    // The picture's size and its top-left pixel.
    std::tuple<int, int, COLORREF> Picture()
    {
        BITMAP info{};
        // Without a bitmap the answer is a size of 0 by 0, which no test expects, so a lost
        // picture shows up as a failed comparison.
        if (!button_.m_bitmap.m_hObject || !button_.m_bitmap.GetBitmap(&info)) return {0, 0, CLR_INVALID};
        HDC dc = ::CreateCompatibleDC(nullptr);
        // The previous bitmap is selected back before the device context is deleted, so the
        // button's own bitmap is free for use elsewhere.
        HGDIOBJ old = ::SelectObject(dc, button_.m_bitmap.m_hObject);
        const COLORREF corner = ::GetPixel(dc, 0, 0);
        ::SelectObject(dc, old);
        ::DeleteDC(dc);
        return {info.bmWidth, info.bmHeight, corner};
    }

    ControlServices saved_;
    CFrameWnd* frame_ = nullptr;
    // 3 is the tab index that must come back in the Activate call.
    CToolsBitmapButton button_{3};
};

TEST_F(ToolsBitmapButtonTest, AFileThatDoesNotLoadFallsBackToTheBuiltInPicture)
{
    const std::string red = N("red.bmp"), text = N("notes.bmp");
    WriteBmp(red, 16, 12, RGB(255, 0, 0));
    std::ofstream(text) << "not a picture at all";
    // The top-left pixel of the built-in picture is mapped to the button face colour, so that
    // colour and the size of 22 by 22 identify it.
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    struct Row {
        const char* why;
        std::u16string path;
        std::tuple<int, int, COLORREF> picture;
    } rows[] = {
        {"a bitmap file", vesk::Utf8ToUtf16(red), {16, 12, RGB(255, 0, 0)}},
        {"a file that is no picture", vesk::Utf8ToUtf16(text), {22, 22, face}},
        {"a missing file", vesk::Utf8ToUtf16(N("gone.bmp")), {22, 22, face}},
        {"no file", u"", {22, 22, face}},
    };
    // The rows share one button. The red file comes first, so the second row also shows that a
    // failed load replaces the earlier picture instead of leaving it.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        button_.SetBitmapFile(r.path.c_str());
        EXPECT_EQ(Picture(), r.picture);
        // The path is kept even when the file did not load; the next test relies on this to pick
        // the file up later.
        if (!r.path.empty()) EXPECT_EQ(std::u16string(button_.m_strBitmapFile.GetString()), r.path) << "kept";
    }
}

TEST_F(ToolsBitmapButtonTest, AColourChangeReadsTheSameFileAgain)
{
    const std::string path = N("tab.bmp");
    std::ofstream(path) << "half written";
    button_.SetBitmapFile(vesk::Utf8ToUtf16(path).c_str());
    EXPECT_EQ(std::get<0>(Picture()), 22) << "the built-in picture meanwhile";
    WriteBmp(path, 20, 20, RGB(0, 0, 255));
    // The message alone must reload the file: no path is given again, and the file that failed
    // before is now whole.
    button_.SendMessage(WM_SYSCOLORCHANGE);
    EXPECT_EQ(Picture(), std::make_tuple(20, 20, RGB(0, 0, 255)));
    // The size is the same as before, so only the colour can show that the file was read again
    // rather than taken from memory.
    WriteBmp(path, 20, 20, RGB(0, 128, 0));
    button_.SendMessage(WM_SYSCOLORCHANGE);
    EXPECT_EQ(std::get<2>(Picture()), RGB(0, 128, 0));

    // Without a file the resource is mapped again.
    CToolsBitmapButton plain;
    plain.SetBitmapResource(CToolsBitmapButton::IDB_DEFAULT);
    BITMAP info{};
    ASSERT_TRUE(plain.m_bitmap.GetBitmap(&info));
    EXPECT_EQ(info.bmWidth, 22);
}

TEST_F(ToolsBitmapButtonTest, APressReleasedOffTheButtonSwitchesToItsTab)
{
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(100, 10, 200, 30), frame_, 501));
    // Gives the focus to another control first, so the press has a window to remember.
    edit.SetFocus();
    dt::PumpUntilIdle();
    dt::MouseDown(button_.m_hWnd, {10, 10});
    dt::PumpUntilIdle();
    EXPECT_EQ(button_.m_pFocusWnd ? button_.m_pFocusWnd->m_hWnd : nullptr, edit.m_hWnd) << "remembered at the press";
    // The button is 30 wide, so x = 150 is well off it. The move and the release still go to the
    // button's window, as they do while it holds the mouse capture.
    dt::MouseMove(button_.m_hWnd, {150, 10});
    dt::MouseUp(button_.m_hWnd, {150, 10});
    dt::PumpUntilIdle();
    // One call only, with the parent frame as the panel and the index the button was built with.
    ASSERT_EQ(Activated::calls.size(), 1u);
    EXPECT_EQ(Activated::calls[0].first, frame_);
    EXPECT_EQ(Activated::calls[0].second, 3);

    dt::Click(button_.m_hWnd, {10, 10});
    dt::PumpUntilIdle();
    // The count stays at 1: a release on the button does not go through the service.
    EXPECT_EQ(Activated::calls.size(), 1u) << "a click on the button is the button's own";
    edit.SetFocus();
    dt::PumpUntilIdle();
    EXPECT_EQ(button_.m_pFocusWnd, nullptr) << "forgotten when the button loses the focus";

    // The tip covers the whole button and says the owner's text.
    button_.m_strToolTip = u"Files";
    TTTOOLINFOW info{};
    // (29, 29) is the last pixel inside the 30 by 30 button, so a hit there shows that the tip
    // reaches the far corner.
    EXPECT_EQ(button_.OnToolHitTest(CPoint(29, 29), &info), 1);
    EXPECT_EQ(std::u16string(info.lpszText), u"Files");
    EXPECT_EQ(CRect(info.rect), CRect(0, 0, 30, 30));
    // The text is an allocated copy that passes to the caller, so it is freed here.
    std::free(info.lpszText);
}

} // namespace
