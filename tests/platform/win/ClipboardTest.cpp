// The clipboard and the system parameters.
#include "tests/platform/win/WinTestSupport.h"

#include "platform/base/codepage.h"
#include "platform/base/globalmem.h"
#include "platform/gdi/wingdi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <future>
#include <thread>

using namespace wintest;

namespace {

// Puts data on the clipboard through the Win32 calls and reads it back, checking format order,
// text conversion, ownership and late rendering; a last test reads system colours, metrics and
// parameters. Block builds the memory handed over, and BytesOf or a plain GlobalLock reads what
// comes back. The clipboard is state shared by the whole process, so the tests that fill it first
// open it with an owner window and empty it, which drops older formats and makes that window the
// owner.
class Clipboard : public ::testing::Test, public WinTest {};

// Clipboard data has to live in movable global memory, and the pointer is good only between lock
// and unlock. Once SetClipboardData accepts the handle the system owns it, so callers do not free
// it.
HGLOBAL Block(const void* data, size_t size)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, size);
    std::memcpy(GlobalLock(h), data, size);
    GlobalUnlock(h);
    return h;
}

// Takes the length from GlobalSize instead of stopping at a zero, so blocks with embedded zeros
// come back whole.
std::string BytesOf(HANDLE h)
{
    auto* p = static_cast<const char*>(GlobalLock(h));
    std::string s(p, GlobalSize(h));
    GlobalUnlock(h);
    return s;
}

TEST_F(Clipboard, TextIsOfferedInBothFormsAndPrivateFormatsRoundTripByteExact)
{
    HWND owner = Make(WS_POPUP);
    ASSERT_TRUE(OpenClipboard(owner));
    ASSERT_TRUE(EmptyClipboard());
    const char16_t text[] = u"caf\u00e9 \u20ac";
    // sizeof counts the terminator: six characters and a zero make 14 bytes.
    ASSERT_TRUE(SetClipboardData(CF_UNICODETEXT, Block(text, sizeof text)));
    UINT priv = RegisterClipboardFormat(u"Vesk Private Block");
    // Format names are compared without regard to case, so the second spelling yields the same id.
    EXPECT_EQ(RegisterClipboardFormat(u"vesk private block"), priv);
    // Zeros at both ends: a copy that treated the block as a string would return nothing instead
    // of five bytes.
    const char raw[] = {'\0', '\x01', '\xff', 'x', '\0'};
    ASSERT_TRUE(SetClipboardData(priv, Block(raw, sizeof raw)));
    EXPECT_TRUE(CloseClipboard());
    EXPECT_EQ(GetClipboardOwner(), owner);

    EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT)); // made from the UTF-16 text on request
    EXPECT_TRUE(IsClipboardFormatAvailable(priv));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_HDROP));

    ASSERT_TRUE(OpenClipboard(nullptr));
    std::vector<UINT> formats;
    for (UINT f = EnumClipboardFormats(0); f; f = EnumClipboardFormats(f)) formats.push_back(f);
    // Formats come in the order they were set, with the synthesised CF_TEXT after them.
    EXPECT_EQ(formats, (std::vector<UINT>{CF_UNICODETEXT, priv, CF_TEXT}));
    HANDLE ansi = GetClipboardData(CF_TEXT);
    ASSERT_TRUE(ansi);
    // In the process's ANSI code page, as WideCharToMultiByte makes it.
    char expected[32] = {};
    WideCharToMultiByte(CP_ACP, 0, text, -1, expected, sizeof expected, nullptr, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(GlobalLock(ansi))), std::string(expected));
    GlobalUnlock(ansi);
    EXPECT_EQ(BytesOf(GetClipboardData(priv)), std::string(raw, sizeof raw));
    WCHAR name[64];
    // The length of the registered name without its terminator: 4 + 1 + 7 + 1 + 5 = 18.
    EXPECT_EQ(GetClipboardFormatName(priv, name, 64), 18);
    CloseClipboard();

    // And the other way round.
    OpenClipboard(owner);
    // Drops the earlier UTF-16 text, so the wide form read below can only come from the narrow
    // one.
    EmptyClipboard();
    const char narrow[] = "plain";
    SetClipboardData(CF_TEXT, Block(narrow, sizeof narrow));
    HANDLE wide = GetClipboardData(CF_UNICODETEXT);
    ASSERT_TRUE(wide);
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(GlobalLock(wide))), u"plain");
    GlobalUnlock(wide);
    CloseClipboard();
}

TEST_F(Clipboard, OpeningRulesAndTheOwnersMessages)
{
    HWND a = Make(WS_POPUP);
    HWND b = Make(WS_POPUP);
    SetLastError(0);
    EXPECT_FALSE(SetClipboardData(CF_TEXT, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_CLIPBOARD_NOT_OPEN);
    EXPECT_FALSE(EmptyClipboard());
    EXPECT_FALSE(CloseClipboard());

    ASSERT_TRUE(OpenClipboard(a));
    EmptyClipboard();
    // A null handle promises the format; the owner is asked for the data with WM_RENDERFORMAT.
    SetClipboardData(CF_UNICODETEXT, nullptr); // rendered when asked for
    CloseClipboard();
    // Only one opener at a time: the other thread holds the clipboard until
    // this one has tried and failed.
    std::promise<void> opened, tried;
    std::thread other([&] {
        EXPECT_TRUE(OpenClipboard(nullptr));
        opened.set_value();
        tried.get_future().wait();
        CloseClipboard();
    });
    opened.get_future().wait();
    SetLastError(0);
    EXPECT_FALSE(OpenClipboard(b));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    tried.set_value();
    // Joining ensures the thread has closed the clipboard before it is opened again below.
    other.join();

    // Runs inside GetClipboardData while b has the clipboard open, so it sets the data without
    // opening or emptying anything itself.
    SetHandler(a, [](HWND, UINT msg, WPARAM wp, LPARAM, LRESULT*) {
        if (msg == WM_RENDERFORMAT && wp == CF_UNICODETEXT) {
            const char16_t t[] = u"late";
            SetClipboardData(CF_UNICODETEXT, Block(t, sizeof t));
        }
        return false;
    });
    ASSERT_TRUE(OpenClipboard(b));
    HANDLE h = GetClipboardData(CF_UNICODETEXT);
    ASSERT_TRUE(h);
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(GlobalLock(h))), u"late");
    GlobalUnlock(h);
    // Cleared so that the count covers only the EmptyClipboard call that follows.
    MessageLog::Get().Clear();
    EmptyClipboard(); // the old owner hears of it
    EXPECT_EQ(MessageLog::Get().Count(a, WM_DESTROYCLIPBOARD), 1);
    CloseClipboard();
    // Emptying while b had it open moved the ownership to b, and closing does not end it.
    EXPECT_EQ(GetClipboardOwner(), b);
}

TEST(SystemParameters, ClassicColoursMetricsAndParameters)
{
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
    EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), RGB(0, 0, 0));
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(212, 208, 200));
    EXPECT_EQ(GetSysColor(COLOR_INFOBK), RGB(255, 255, 225));
    HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
    ASSERT_TRUE(face);
    EXPECT_EQ(GetSysColorBrush(COLOR_BTNFACE), face); // one shared brush
    EXPECT_TRUE(DeleteObject(face));                  // deleting a stock brush does nothing
    EXPECT_EQ(GetSysColorBrush(COLOR_BTNFACE), face);
    // An index beyond the system colours gives no brush.
    EXPECT_EQ(GetSysColorBrush(200), nullptr);

    EXPECT_GT(GetSystemMetrics(SM_CXSCREEN), 0);
    EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 16);
    EXPECT_EQ(GetSystemMetrics(SM_CXEDGE), 2);
    EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 19);
    RECT work{};
    ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_GT(work.right - work.left, 0);

    // The program passes the 500-byte size of the structure.
    NONCLIENTMETRICS ncm{};
    // Leaves out the structure's last int: 504 - 4 = 500. Both sizes are legal on Windows.
    ncm.cbSize = sizeof(NONCLIENTMETRICS) - sizeof(int);
    ASSERT_EQ(ncm.cbSize, 500u);
    ASSERT_TRUE(SystemParametersInfo(SPI_GETNONCLIENTMETRICS, ncm.cbSize, &ncm, 0));
    EXPECT_EQ(ncm.iScrollWidth, 16);
    EXPECT_NE(ncm.lfMessageFont.lfFaceName[0], 0);
    // Twelve bytes match no form of the structure, so the call has to refuse it.
    ncm.cbSize = 12;
    SetLastError(0);
    EXPECT_FALSE(SystemParametersInfo(SPI_GETNONCLIENTMETRICS, 12, &ncm, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    BOOL full = FALSE;
    EXPECT_TRUE(SystemParametersInfo(SPI_GETDRAGFULLWINDOWS, 0, &full, 0));
    EXPECT_TRUE(full);
    EXPECT_EQ(GetDoubleClickTime(), 500u);
}

} // namespace
