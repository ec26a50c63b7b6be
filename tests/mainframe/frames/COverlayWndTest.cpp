// The overlay window an editor view shows over its text: which bitmap file
// it takes, its size, and its painting with white left transparent; and the
// round marker of middle-button panning.
#include "app/shell/AppFolders.h"
#include "mainframe/CMouseWheelWnd.h"
#include "mainframe/frames/COverlayWnd.h"
#include "platform/display/HeadlessTest.h"
#include "platform/gdi/region.h"
#include "platform/mfc/CFrameWnd.h"
#include "tests/platform/base/TempTree.h"

#include <cstdint>
#include <string>

namespace dt = vesk::display::test;

namespace {

// A 24-bit BMP file of `width` by `height` pixels: white, with a black
// square of `black` pixels at its top-left corner.
std::string BmpFile(int width, int height, int black)
{
    // BMP rows are padded to a multiple of four bytes: 10 pixels take 30 bytes and get a stride of
    // 32, while 16 pixels take 48 and need no padding.
    const int stride = (width * 3 + 3) & ~3;
    // The pixels follow a 14-byte file header and a 40-byte info header, 54 bytes together. A 16
    // by 16 picture has 48 * 16 = 768 pixel bytes and a file of 822.
    const uint32_t imageSize = static_cast<uint32_t>(stride * height), fileSize = 54 + imageSize;
    std::string out;
    // Writes the low byte first, as BMP fields are little-endian.
    auto put = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    out += "BM";
    put(fileSize, 4), put(0, 4), put(54, 4);
    // Width lands at byte 18 and height at byte 22, the offsets the broken bitmap test overwrites.
    // A positive height means the rows are stored from the bottom up.
    put(40, 4), put(static_cast<uint32_t>(width), 4), put(static_cast<uint32_t>(height), 4), put(1, 2), put(24, 2);
    put(0, 4), put(imageSize, 4), put(2835, 4), put(2835, 4), put(0, 4), put(0, 4);
    for (int row = height - 1; row >= 0; --row) { // bottom-up
        for (int x = 0; x < width; ++x) {
            // Rows are numbered from the top although written in reverse, so the black square ends
            // up at the top-left.
            const bool dark = x < black && row < black;
            for (int c = 0; c < 3; ++c) out.push_back(static_cast<char>(dark ? 0 : 255));
        }
        out.append(static_cast<size_t>(stride - width * 3), '\0');
    }
    return out;
}

// A frame whose client area is filled with one colour, to see through the overlay.
class GreenFrame : public CFrameWnd {
protected:
    afx_msg BOOL OnEraseBkgnd(CDC* pDC)
    {
        CRect r;
        GetClientRect(&r);
        HBRUSH green = ::CreateSolidBrush(RGB(0, 160, 0));
        ::FillRect(pDC->m_hDC, &r, green);
        ::DeleteObject(green);
        // TRUE tells Windows the background is done, so no default erase follows.
        return TRUE;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(GreenFrame, CFrameWnd)
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

class OverlayTest : public TempTree {
protected:
    void SetUp() override
    {
        TempTree::SetUp();
        MakeDir("tools");
        // Set before a test creates its overlay, because the bitmap is looked up under this
        // folder.
        g_toolsPath = P("tools").c_str();
        host_ = new GreenFrame;
        ASSERT_TRUE(host_->Create(nullptr, u"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 300, 200)));
    }
    void TearDown() override
    {
        // An MFC frame window deletes itself when destroyed, so there is no delete here. The
        // checks cover a setup that stopped early and a window already gone.
        if (host_ && ::IsWindow(host_->m_hWnd)) host_->DestroyWindow();
        g_toolsPath.Empty();
        TempTree::TearDown();
    }
    GreenFrame* host_ = nullptr;
};

} // namespace

TEST_F(OverlayTest, TheOverlayTakesTheFirstBitmapThereIsAndItsSize)
{
    // With no bitmap the window is 1 by 1; with both, the one under Data/Images wins, so 20x10 is
    // expected rather than 12x8.
    const struct {
        const char* images; // bitmap under Data/Images, or null
        const char* data;   // bitmap under Data, or null
        SIZE size;
    } cases[] = {
        {nullptr, nullptr, {1, 1}},
        {nullptr, "12x8", {12, 8}},
        {"20x10", "12x8", {20, 10}},
        {"20x10", nullptr, {20, 10}},
    };
    for (const auto& c : cases) {
        // Clears the previous case's bitmaps, which would otherwise still be found.
        std::filesystem::remove_all(P("tools/Data"));
        auto bmp = [](const char* dimensions) {
            const std::string s(dimensions);
            // For "12x8" the first stoi stops at the x and gives 12; the text after the x gives 8.
            return BmpFile(std::stoi(s), std::stoi(s.substr(s.find('x') + 1)), 2);
        };
        if (c.images) MakeFile("tools/Data/Images/Overlay.bmp", bmp(c.images));
        if (c.data) MakeFile("tools/Data/Overlay.bmp", bmp(c.data));
        COverlayWnd overlay;
        ASSERT_TRUE(overlay.Create(host_));
        // The high bits are WS_CHILD and WS_CLIPSIBLINGS; WS_VISIBLE is not among them, so the
        // tests that paint must show the window themselves.
        EXPECT_EQ(overlay.GetStyle(), 0x44000008u);
        EXPECT_EQ(overlay.GetParent(), host_);
        CRect r;
        overlay.GetWindowRect(&r);
        EXPECT_EQ(r.Width(), c.size.cx) << (c.images ? c.images : "-") << " " << (c.data ? c.data : "-");
        EXPECT_EQ(r.Height(), c.size.cy);
        overlay.DestroyWindow();
    }
}

TEST_F(OverlayTest, WhiteLetsTheViewShowThroughAndATooSmallWindowPaintsNothing)
{
    MakeFile("tools/Data/Overlay.bmp", BmpFile(16, 16, 4));
    COverlayWnd overlay;
    ASSERT_TRUE(overlay.Create(host_));
    // SWP_NOSIZE makes the zero width and height ignored, so the window keeps the size it took
    // from the bitmap.
    overlay.SetWindowPos(nullptr, 40, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
    // The host is painted before the overlay, so that its green is already there to show through.
    host_->Invalidate();
    host_->UpdateWindow();
    overlay.UpdateWindow();
    dt::PumpUntilIdle();
    EXPECT_EQ(dt::PixelAt(overlay.m_hWnd, 1, 1), RGB(0, 0, 0)) << "the picture's dark corner";
    // The black square covers pixels 0 to 3 each way, so (1, 1) is inside it and (10, 10) is in
    // the white part.
    EXPECT_EQ(dt::PixelAt(overlay.m_hWnd, 10, 10), RGB(0, 160, 0)) << "white is transparent";

    // Narrower than the picture: nothing of it, only what lies beneath.
    overlay.SetWindowPos(nullptr, 0, 0, 15, 16, SWP_NOMOVE | SWP_NOZORDER);
    host_->Invalidate();
    host_->UpdateWindow();
    overlay.UpdateWindow();
    dt::PumpUntilIdle();
    EXPECT_EQ(dt::PixelAt(overlay.m_hWnd, 1, 1), RGB(0, 160, 0));
}

TEST_F(OverlayTest, ThePanningMarkerIsAHiddenRoundChild)
{
    CMouseWheelWnd marker;
    ASSERT_TRUE(marker.Create(host_));
    EXPECT_EQ(marker.GetStyle(), 0x44000008u);
    EXPECT_FALSE(marker.IsWindowVisible());
    // GetWindowRgn copies into a region that must already exist, so an empty one is made first;
    // the test owns it and deletes it.
    HRGN region = ::CreateRectRgn(0, 0, 0, 0);
    // COMPLEXREGION means more than one rectangle, which a plain rectangular window region would
    // not give.
    ASSERT_EQ(::GetWindowRgn(marker.m_hWnd, region), COMPLEXREGION);
    // Round: the middle is in it, the corners are not.
    const int size = CMouseWheelWnd::kMarkerSize;
    EXPECT_TRUE(::PtInRegion(region, size / 2, size / 2));
    EXPECT_FALSE(::PtInRegion(region, 3, 3));
    EXPECT_FALSE(::PtInRegion(region, size, size));
    ::DeleteObject(region);
    marker.DestroyWindow();
}

TEST_F(OverlayTest, ABrokenBitmapIsLoggedAndLeavesTheWindowEmpty)
{
    const std::string good = BmpFile(16, 16, 4);
    // Overwrites only the two size fields of the good file, low byte first, leaving its pixel data
    // at 768 bytes.
    auto withSize = [&](uint32_t width, uint32_t height) {
        std::string s = good;
        for (int i = 0; i < 4; ++i) {
            s[18 + i] = static_cast<char>((width >> (8 * i)) & 0xFF);
            s[22 + i] = static_cast<char>((height >> (8 * i)) & 0xFF);
        }
        return s;
    };
    // Cutting at 30 bytes ends inside the 54-byte headers, while 100 bytes leave 46 of the 768
    // pixel bytes. 0x7FFFFFFF is the largest signed 32-bit value, and 0xFFFFFFF0 reads as -16 when
    // signed.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"no bitmap at all", "plain text, not a picture"},
        {"header cut short", good.substr(0, 30)},
        {"pixels cut short", good.substr(0, 100)},
        {"absurd size", withSize(0x7FFFFFFF, 0x7FFFFFFF)},
        {"negative width", withSize(0xFFFFFFF0, 16)},
    };
    const CString savedLog = g_logPath;
    for (const auto& c : cases) {
        MakeFile("tools/Data/Overlay.bmp", c.bytes);
        g_logPath = P("overlay.log").c_str();
        // Each case starts without a log, so a message found below comes from this case and not an
        // earlier one.
        std::filesystem::remove(N("overlay.log"));
        COverlayWnd overlay;
        ASSERT_TRUE(overlay.Create(host_)) << c.what;
        EXPECT_EQ(overlay.Bitmap(), nullptr) << c.what;
        CRect r;
        overlay.GetWindowRect(&r);
        // The same 1 by 1 size as when there is no bitmap file at all.
        EXPECT_EQ(r.Size(), CSize(1, 1)) << c.what;
        // Painting a window without a picture must be harmless too.
        overlay.ShowWindow(SW_SHOWNA);
        // Forces any pending paint now, while the window still exists.
        overlay.UpdateWindow();
        EXPECT_NE(Read("overlay.log").find("Overlay.bmp could not be loaded"), std::string::npos) << c.what;
        overlay.DestroyWindow();
    }
    g_logPath = savedLog;
}
