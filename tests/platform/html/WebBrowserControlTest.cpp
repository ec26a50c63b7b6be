// The browser control on a real X server (VESK_TEST_DISPLAY; the headless
// case runs everywhere): pages from files the tests write show where the
// control's window is, follow its moves and its ancestors' hiding, report
// their navigations in order, failed loads show the error page, keys the page
// leaves come back to the window, and a right click asks the host's menu.
// The class table's header first: the X server fixture's system headers
// name a lock constant as the storage interfaces do.
#include "platform/com/objbase.h"

#include "platform/base/utf.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/printing.h"
#include "platform/gdi/wingdi.h"
#include "platform/html/BrowserEngine.h"
#include "platform/html/BrowserEvents.h"
#include "platform/com/DispatchObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/msxml.h"
#include "platform/html/PageBridge.h"
#include "platform/html/WebBrowserControl.h"
#include "tests/platform/display/XServerFixture.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <vector>

namespace {

namespace dt = vesk::display::test;
using vesk::html::BrowserEngine;
using vesk::html::ReadyState;
using vesk::html::WebBrowserControl;

struct Recorder : vesk::html::BrowserEvents {
    std::vector<std::string> log;
    bool cancelNext = false;
    void BeforeNavigate2(const std::u16string& url, bool, bool* cancel) override
    {
        log.push_back("before " + vesk::Utf16ToUtf8(url));
        if (cancelNext) *cancel = true;
        cancelNext = false;
    }
    void NavigateComplete2(const std::u16string& url) override { log.push_back("navigated " + vesk::Utf16ToUtf8(url)); }
    void DocumentComplete(const std::u16string& url) override { log.push_back("complete " + vesk::Utf16ToUtf8(url)); }
    void NavigateError(const std::u16string& url, int, bool*) override { log.push_back("error " + vesk::Utf16ToUtf8(url)); }
    bool Has(const std::string& prefix) const
    {
        for (auto& l : log)
            if (l.rfind(prefix, 0) == 0) return true;
        return false;
    }
    size_t Count(const std::string& prefix) const
    {
        size_t n = 0;
        for (auto& l : log) n += l.rfind(prefix, 0) == 0;
        return n;
    }
};

// A moniker naming text in memory: its display name and a stream over the
// bytes; everything else is refused.
class TextMoniker final : public IMoniker {
public:
    TextMoniker(std::u16string name, const std::string& bytes) : name_(std::move(name))
    {
        CreateStreamOnHGlobal(nullptr, TRUE, &stream_);
        stream_->Write(bytes.data(), static_cast<ULONG>(bytes.size()), nullptr);
    }
    ~TextMoniker() { stream_->Release(); }
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        *ppv = riid == IID_IUnknown || riid == IID_IMoniker ? this : nullptr;
        return *ppv ? S_OK : E_NOINTERFACE;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT GetDisplayName(IBindCtx*, IMoniker*, LPOLESTR* name) override
    {
        const size_t bytes = (name_.size() + 1) * sizeof(char16_t);
        *name = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
        std::memcpy(*name, name_.c_str(), bytes);
        return S_OK;
    }
    HRESULT BindToStorage(IBindCtx*, IMoniker*, REFIID riid, void** result) override
    {
        ++binds;
        LARGE_INTEGER start{};
        stream_->Seek(start, STREAM_SEEK_SET, nullptr);
        return stream_->QueryInterface(riid, result);
    }
    int binds = 0;
    HRESULT GetClassID(CLSID*) override { return E_NOTIMPL; }
    HRESULT IsDirty() override { return S_FALSE; }
    HRESULT Load(IStream*) override { return E_NOTIMPL; }
    HRESULT Save(IStream*, BOOL) override { return E_NOTIMPL; }
    HRESULT GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT BindToObject(IBindCtx*, IMoniker*, REFIID, void**) override { return E_NOTIMPL; }
    HRESULT Reduce(IBindCtx*, DWORD, IMoniker**, IMoniker**) override { return E_NOTIMPL; }
    HRESULT ComposeWith(IMoniker*, BOOL, IMoniker**) override { return E_NOTIMPL; }
    HRESULT Enum(BOOL, IEnumMoniker**) override { return E_NOTIMPL; }
    HRESULT IsEqual(IMoniker*) override { return E_NOTIMPL; }
    HRESULT Hash(DWORD*) override { return E_NOTIMPL; }
    HRESULT IsRunning(IBindCtx*, IMoniker*, IMoniker*) override { return E_NOTIMPL; }
    HRESULT GetTimeOfLastChange(IBindCtx*, IMoniker*, FILETIME*) override { return E_NOTIMPL; }
    HRESULT Inverse(IMoniker**) override { return E_NOTIMPL; }
    HRESULT CommonPrefixWith(IMoniker*, IMoniker**) override { return E_NOTIMPL; }
    HRESULT RelativePathTo(IMoniker*, IMoniker**) override { return E_NOTIMPL; }
    HRESULT ParseDisplayName(IBindCtx*, IMoniker*, LPOLESTR, ULONG*, IMoniker**) override { return E_NOTIMPL; }
    HRESULT IsSystemMoniker(DWORD*) override { return E_NOTIMPL; }

private:
    std::u16string name_;
    IStream* stream_ = nullptr;
};

} // namespace

namespace {

// What the host window was told.
std::vector<UINT> g_hostMessages;
std::vector<UINT> g_controlKeys;
WNDPROC g_controlProc = nullptr;
// Characters each window got, and the Alt keys (WM_SYSKEYDOWN) it got.
std::map<HWND, std::u16string> g_chars;
std::map<HWND, std::vector<UINT>> g_sysKeys;

void RecordKeys(HWND h, UINT m, WPARAM w)
{
    if (m == WM_CHAR) g_chars[h].push_back(static_cast<char16_t>(w));
    if (m == WM_SYSKEYDOWN) g_sysKeys[h].push_back(static_cast<UINT>(w));
}

LRESULT CALLBACK HostProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_CONTEXTMENU) g_hostMessages.push_back(m);
    RecordKeys(h, m, w);
    return DefWindowProc(h, m, w, l);
}

LRESULT CALLBACK ControlSpy(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_KEYDOWN) g_controlKeys.push_back(static_cast<UINT>(w));
    RecordKeys(h, m, w);
    return CallWindowProc(g_controlProc, h, m, w, l);
}

class WebBrowserControlUnderX : public XServerFixture {
protected:
    void SetUp() override
    {
        XServerFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        dir_ = std::filesystem::temp_directory_path() / ("vesk-html-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
        ASSERT_TRUE(BrowserEngine::Register(vesk::Utf8ToUtf16((dir_ / "data").string())));
        WNDCLASS wc{};
        wc.lpfnWndProc = HostProc;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = u"HtmlTestHost";
        RegisterClass(&wc);
        top_ = CreateWindowEx(0, u"HtmlTestHost", u"host", WS_POPUP | WS_VISIBLE, 40, 40, 420, 320, nullptr, nullptr,
                              nullptr, nullptr);
        panel_ = CreateWindowEx(0, u"HtmlTestHost", u"", WS_CHILD | WS_VISIBLE, 10, 10, 400, 300, top_, nullptr,
                                nullptr, nullptr);
        ASSERT_TRUE(dt::PumpUntil([&] { return GtkMapped(); }, 5000));
        g_hostMessages.clear();
        g_controlKeys.clear();
        g_chars.clear();
        g_sysKeys.clear();
    }
    void TearDown() override
    {
        if (top_ && IsWindow(top_)) DestroyWindow(top_);
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
        XServerFixture::TearDown();
    }
    bool GtkMapped()
    {
        GtkWidget* w = gtk_->WidgetOf(top_);
        return w && gtk_widget_get_mapped(w);
    }
    std::string Page(const std::string& name, const std::string& html)
    {
        const auto p = dir_ / name;
        std::ofstream(p) << html;
        return p.string();
    }
    static std::string ColourPage(const char* colour, const std::string& extra = "")
    {
        return std::string("<!DOCTYPE html><html><head><title>") + colour + "</title></head><body style=\"margin:0;background:" +
               colour + "\">" + extra + "</body></html>";
    }
    // The colour the X server shows at a point of a window's client area.
    COLORREF ScreenPixel(HWND hwnd, int x, int y)
    {
        gdk_display_sync(gdk_display_get_default());
        const POINT p = dt::ToScreen(hwnd, POINT{x, y});
        GdkPixbuf* pb = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), p.x, p.y, 1, 1);
        if (!pb) return CLR_INVALID;
        const guchar* px = gdk_pixbuf_get_pixels(pb);
        const COLORREF c = RGB(px[0], px[1], px[2]);
        g_object_unref(pb);
        return c;
    }
    bool WaitForPixel(HWND hwnd, int x, int y, COLORREF want)
    {
        return dt::PumpUntil([&] { return ScreenPixel(hwnd, x, y) == want; }, 8000);
    }
    WebBrowserControl* Make(Recorder* rec)
    {
        RECT rc{0, 0, 400, 300};
        return WebBrowserControl::Create(panel_, rc, 0xE900, rec);
    }
    bool Load(WebBrowserControl* c, Recorder& rec, const std::string& path)
    {
        const size_t before = rec.Count("complete ");
        c->Navigate2(vesk::Utf8ToUtf16(path));
        return dt::PumpUntil([&] { return rec.Count("complete ") > before; }, 15000);
    }

    std::filesystem::path dir_;
    HWND top_ = nullptr;
    HWND panel_ = nullptr;
};

TEST_F(WebBrowserControlUnderX, ShowsAPageOverItsWindowAndFollowsIt)
{
    Recorder rec;
    WebBrowserControl* c = Make(&rec);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(WebBrowserControl::FromHandle(c->GetHwnd()), c);
    const std::string green = Page("green.html", ColourPage("rgb(0,200,0)"));
    ASSERT_TRUE(Load(c, rec, green));
    EXPECT_EQ(c->GetReadyState(), ReadyState::Complete);
    EXPECT_TRUE(dt::PumpUntil([&] { return c->Title() == u"rgb(0,200,0)"; }, 5000));
    // In order: asked, committed, complete, each with the file's address.
    ASSERT_GE(rec.log.size(), 3u);
    EXPECT_EQ(rec.log[0].rfind("before file://", 0), 0u) << rec.log[0];
    EXPECT_EQ(rec.log[1].rfind("navigated file://", 0), 0u) << rec.log[1];
    EXPECT_EQ(rec.log[2].rfind("complete file://", 0), 0u) << rec.log[2];
    EXPECT_NE(rec.log[2].find("green.html"), std::string::npos);
    EXPECT_TRUE(WaitForPixel(c->GetHwnd(), 200, 150, RGB(0, 200, 0)));
    SaveScreen("browser-control.png");

    // Moved and sized within its parent: the page is where the window is,
    // and the parent's own painting shows where it was.
    SetWindowPos(c->GetHwnd(), nullptr, 100, 100, 200, 150, SWP_NOZORDER);
    EXPECT_TRUE(WaitForPixel(c->GetHwnd(), 100, 75, RGB(0, 200, 0)));
    EXPECT_TRUE(WaitForPixel(panel_, 20, 20, RGB(255, 255, 255)));

    // Its parent hidden: the page goes with it; shown again, it is back.
    ShowWindow(panel_, SW_HIDE);
    EXPECT_TRUE(dt::PumpUntil([&] { return ScreenPixel(top_, 200, 180) != RGB(0, 200, 0); }, 5000));
    ShowWindow(panel_, SW_SHOW);
    EXPECT_TRUE(WaitForPixel(c->GetHwnd(), 100, 75, RGB(0, 200, 0)));

    // Clipped by its parent: a part outside the parent's client area is not
    // shown over the top-level's other windows.
    SetWindowPos(c->GetHwnd(), nullptr, 300, 200, 300, 300, SWP_NOZORDER);
    EXPECT_TRUE(WaitForPixel(c->GetHwnd(), 50, 50, RGB(0, 200, 0)));
    EXPECT_TRUE(WaitForPixel(top_, 415, 250, RGB(255, 255, 255))) << ScreenPixel(top_, 415, 250);
    SaveScreen("browser-control-clipped.png");

    // A script of the program reads the page; the answer ends the wait as
    // it comes, though no message of the layer's comes with it.
    std::u16string answer;
    const gint64 asked = g_get_monotonic_time();
    EXPECT_TRUE(c->RunScript(u"document.title + '|' + (1 + 2)", &answer));
    EXPECT_LT((g_get_monotonic_time() - asked) / 1000, 2000) << "the wait ran on towards its limit of 5 s";
    EXPECT_EQ(answer, u"rgb(0,200,0)|3");
    EXPECT_FALSE(c->RunScript(u"throw new Error('no')", &answer));
    // The waits leave no message of theirs behind: the thread's loop would
    // take one for activity and run its idle work (which may ask the page
    // again) without end.
    MSG left;
    EXPECT_FALSE(PeekMessage(&left, reinterpret_cast<HWND>(-1), 0, 0, PM_NOREMOVE | PM_NOYIELD))
        << "message " << left.message;

    // Destroyed with its window: the page is gone from the screen.
    HWND hwnd = c->GetHwnd();
    DestroyWindow(hwnd);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_TRUE(WaitForPixel(top_, 350, 250, RGB(255, 255, 255)));
}

// A page busy beyond a script's wait: the control takes no further script
// (it gives up at once instead of waiting again) until the late answer has
// come back; then scripts run as before.
TEST_F(WebBrowserControlUnderX, ABusyPageTakesNoScriptsUntilItAnswersAgain)
{
    Recorder rec;
    WebBrowserControl* c = Make(&rec);
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(Load(c, rec, Page("busy.html", ColourPage("rgb(0,120,0)"))));
    EXPECT_TRUE(c->Responsive());
    EXPECT_FALSE(c->RunScript(u"var end = Date.now() + 1500; while (Date.now() < end) {} 'done'", nullptr, 200));
    EXPECT_FALSE(c->Responsive());
    const gint64 asked = g_get_monotonic_time();
    EXPECT_FALSE(c->RunScript(u"1 + 1"));
    EXPECT_LT((g_get_monotonic_time() - asked) / 1000, 100) << "a busy page was waited for again";
    EXPECT_TRUE(dt::PumpUntil([&] { return c->Responsive(); }, 5000));
    std::u16string answer;
    EXPECT_TRUE(c->RunScript(u"String(1 + 1)", &answer));
    EXPECT_EQ(answer, u"2");
    DestroyWindow(c->GetHwnd());
}

TEST_F(WebBrowserControlUnderX, CancelledAndFailedNavigations)
{
    Recorder rec;
    WebBrowserControl* c = Make(&rec);
    ASSERT_NE(c, nullptr);
    const std::string first = Page("first.html", ColourPage("rgb(0,0,200)"));
    ASSERT_TRUE(Load(c, rec, first));
    rec.log.clear();
    // The host cancels: the page stays.
    rec.cancelNext = true;
    c->Navigate2(vesk::Utf8ToUtf16(Page("second.html", ColourPage("rgb(200,0,0)"))));
    dt::PumpUntil([] { return false; }, 300);
    EXPECT_TRUE(rec.Has("before "));
    EXPECT_FALSE(rec.Has("navigated "));
    EXPECT_NE(c->LocationURL().find(u"first.html"), std::u16string::npos);

    // A missing file: the error, then the control's error page completes
    // under an address that names it and the address that failed.
    rec.log.clear();
    const std::string missing = (dir_ / "missing.html").string();
    ASSERT_TRUE(Load(c, rec, missing));
    EXPECT_TRUE(rec.Has("error file://"));
    ASSERT_TRUE(rec.Has("complete "));
    const std::string done = rec.log.back();
    EXPECT_NE(done.find("dnserror.htm"), std::string::npos) << done;
    EXPECT_NE(done.find("missing.html"), std::string::npos) << done;
    EXPECT_EQ(c->GetReadyState(), ReadyState::Complete);

    // The program's own page extensions show as pages, not as text.
    const std::string script = Page("dialog.dscript", ColourPage("rgb(10,120,30)"));
    ASSERT_TRUE(Load(c, rec, script));
    EXPECT_TRUE(WaitForPixel(c->GetHwnd(), 100, 100, RGB(10, 120, 30)));
    EXPECT_TRUE(dt::PumpUntil([&] { return c->Title() == u"rgb(10,120,30)"; }, 5000));

    // Back leaves the page for the one before it.
    ASSERT_TRUE(c->GoBack());
    EXPECT_TRUE(dt::PumpUntil([&] { return c->LocationURL().find(u"dialog.dscript") == std::u16string::npos; }, 8000));
    EXPECT_EQ(c->Navigate2(u""), E_INVALIDARG);
}

TEST_F(WebBrowserControlUnderX, KeysTheyPageLeavesComeBackAndRightClickAsksTheHost)
{
    Recorder rec;
    WebBrowserControl* c = Make(&rec);
    ASSERT_NE(c, nullptr);
    const std::string page =
        Page("field.html", ColourPage("rgb(240,240,0)", "<input id=f style=\"position:absolute;left:10px;top:10px;width:200px\">"));
    ASSERT_TRUE(Load(c, rec, page));
    ASSERT_TRUE(WaitForPixel(c->GetHwnd(), 300, 200, RGB(240, 240, 0)));
    g_controlProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtr(c->GetHwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ControlSpy)));

    // A click into the field: the control becomes the layer's focus window
    // and typing goes into the page's field.
    ASSERT_TRUE(ClickAt(c->GetHwnd(), POINT{40, 20}));
    EXPECT_TRUE(dt::PumpUntil([&] { return GetFocus() == c->GetHwnd(); }, 5000));
    ASSERT_TRUE(Run("xdotool type --delay 200 abc"));
    std::u16string value;
    EXPECT_TRUE(dt::PumpUntil([&] { return c->RunScript(u"document.getElementById('f').value", &value) && value == u"abc"; }, 5000))
        << vesk::Utf16ToUtf8(value);
    // Typed letters were the page's: none came back.
    EXPECT_EQ(std::count(g_controlKeys.begin(), g_controlKeys.end(), UINT('A')), 0);

    // A key the page does not use comes back to the control's window.
    ASSERT_TRUE(Run("xdotool key F7"));
    EXPECT_TRUE(dt::PumpUntil([&] { return std::count(g_controlKeys.begin(), g_controlKeys.end(), UINT(VK_F7)) > 0; }, 5000));

    // Focus taken away by the layer: the page's field no longer has it.
    SetFocus(panel_);
    ASSERT_TRUE(Run("xdotool type --delay 30 x"));
    dt::PumpUntilIdle();
    EXPECT_TRUE(c->RunScript(u"document.getElementById('f').value", &value));
    EXPECT_EQ(value, u"abc");

    // A right click: no engine menu, WM_CONTEXTMENU reaches the host.
    const POINT p = dt::ToScreen(c->GetHwnd(), POINT{250, 150});
    ASSERT_TRUE(Run("xdotool mousemove --sync " + std::to_string(p.x) + " " + std::to_string(p.y) + " click 3"));
    EXPECT_TRUE(dt::PumpUntil([] { return !g_hostMessages.empty(); }, 5000));
}

// Keys typed while the page has the keyboard reach the page first; once it
// no longer has it (the layer's focus elsewhere), every key reaches the
// layer's focus window, as fast as a person types, and the layer's key state
// is the keyboard's: a chord pressed on the page leaves no key held down.
TEST_F(WebBrowserControlUnderX, AfterThePageHadTheKeyboardKeysReachTheLayerAndNoneStaysDown)
{
    Recorder rec;
    WebBrowserControl* c = Make(&rec);
    ASSERT_NE(c, nullptr);
    const std::string page = Page(
        "keys.html", ColourPage("rgb(0,120,240)", "<input id=f style=\"position:absolute;left:10px;top:10px;width:200px\">"));
    ASSERT_TRUE(Load(c, rec, page));
    ASSERT_TRUE(WaitForPixel(c->GetHwnd(), 300, 200, RGB(0, 120, 240)));
    g_controlProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtr(c->GetHwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ControlSpy)));
    auto keysUp = [] {
        for (int vk : {VK_CONTROL, VK_SHIFT, VK_MENU, VK_F7, int('Q')})
            if ((GetKeyState(vk) & 0x8000) || (GetAsyncKeyState(vk) & 0x8000)) return false;
        return true;
    };

    // Typed into the page's field as fast as a person types.
    ASSERT_TRUE(ClickAt(c->GetHwnd(), POINT{40, 20}));
    ASSERT_TRUE(dt::PumpUntil([&] { return GetFocus() == c->GetHwnd(); }, 5000));
    ASSERT_TRUE(Run("xdotool type --delay 30 field"));
    std::u16string value;
    EXPECT_TRUE(dt::PumpUntil([&] { return c->RunScript(u"document.getElementById('f').value", &value) && value == u"field"; }, 5000))
        << vesk::Utf16ToUtf8(value);

    // On the page's body: chords and letters the page leaves come back to
    // the control, and their releases with them; Alt+Left and Alt+Right
    // (the host's Back and Forward) come back though the engine would take them.
    ASSERT_TRUE(ClickAt(c->GetHwnd(), POINT{300, 200}));
    ASSERT_TRUE(Run("xdotool key --delay 30 ctrl+shift+F7 alt+q alt+Left alt+Right"));
    ASSERT_TRUE(Run("xdotool type --delay 30 xyz"));
    EXPECT_TRUE(dt::PumpUntil([&] { return g_chars[c->GetHwnd()] == u"xyz" && keysUp(); }, 5000))
        << vesk::Utf16ToUtf8(g_chars[c->GetHwnd()]) << " ctrl " << GetKeyState(VK_CONTROL) << " shift "
        << GetKeyState(VK_SHIFT) << " alt " << GetKeyState(VK_MENU);
    EXPECT_EQ(std::count(g_controlKeys.begin(), g_controlKeys.end(), UINT(VK_F7)), 1);
    const auto& alt = g_sysKeys[c->GetHwnd()];
    EXPECT_EQ(std::count(alt.begin(), alt.end(), UINT(VK_LEFT)), 1);
    EXPECT_EQ(std::count(alt.begin(), alt.end(), UINT(VK_RIGHT)), 1);

    // The layer's focus elsewhere in the same window: every key is its.
    SetFocus(panel_);
    ASSERT_TRUE(Run("xdotool type --delay 30 uvw"));
    ASSERT_TRUE(Run("xdotool key --delay 30 alt+f"));
    EXPECT_TRUE(dt::PumpUntil([&] { return g_chars[panel_] == u"uvw" && !g_sysKeys[panel_].empty() && keysUp(); }, 5000))
        << vesk::Utf16ToUtf8(g_chars[panel_]) << " ctrl " << GetKeyState(VK_CONTROL) << " alt " << GetKeyState(VK_MENU);
    EXPECT_EQ(g_chars[c->GetHwnd()], u"xyz");
    EXPECT_TRUE(c->RunScript(u"document.getElementById('f').value", &value));
    EXPECT_EQ(value, u"field");
}

// A page whose script never ends holds no keys: once the engine finds its
// process not answering, the key it was given and those typed after it
// reach the control's window.
TEST_F(WebBrowserControlUnderX, APageThatStopsAnsweringHoldsNoKeys)
{
    Recorder rec;
    WebBrowserControl* c = Make(&rec);
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(Load(c, rec, Page("hangs.html", ColourPage("rgb(200,100,0)", "<script>document.addEventListener("
                                                                               "'mouseup', function () { for (;;) {} });"
                                                                               "</script>"))));
    ASSERT_TRUE(WaitForPixel(c->GetHwnd(), 200, 150, RGB(200, 100, 0)));
    g_controlProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtr(c->GetHwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ControlSpy)));
    ASSERT_TRUE(ClickAt(c->GetHwnd(), POINT{200, 150}));
    ASSERT_TRUE(dt::PumpUntil([&] { return GetFocus() == c->GetHwnd(); }, 5000));
    ASSERT_TRUE(Run("xdotool type --delay 30 q"));
    EXPECT_TRUE(dt::PumpUntil([&] { return g_chars[c->GetHwnd()] == u"q"; }, 15000))
        << vesk::Utf16ToUtf8(g_chars[c->GetHwnd()]);
    ASSERT_TRUE(Run("xdotool type --delay 30 rs"));
    EXPECT_TRUE(dt::PumpUntil([&] { return g_chars[c->GetHwnd()] == u"qrs"; }, 2000))
        << vesk::Utf16ToUtf8(g_chars[c->GetHwnd()]);
}

// A page to edit: shown under its file's folder (its image resolves there)
// with its scripts and event attributes kept but not run; design mode makes
// it editable, a change makes it dirty, and the grid shows under the content
// without becoming part of the page's HTML.
// The document loads what a moniker names: the stream's bytes (UTF-8 here)
// as the page, under the moniker's display name, so that a name relative to
// it finds the file beside it.
TEST_F(WebBrowserControlUnderX, ItsDocumentLoadsTheTextAMonikerNames)
{
    Recorder rec;
    WebBrowserControl* c = Make(&rec);
    ASSERT_NE(c, nullptr);
    Page("green.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='40'>"
                      "<rect width='40' height='40' fill='rgb(0,160,0)'/></svg>");
    IPersistMoniker* persist = c->GetPersistMoniker();
    ASSERT_NE(persist, nullptr);
    IPersistMoniker* again = nullptr;
    EXPECT_EQ(persist->QueryInterface(IID_IPersistMoniker, reinterpret_cast<void**>(&again)), S_OK);
    EXPECT_EQ(again, persist);
    again->Release();
    EXPECT_EQ(persist->Load(TRUE, nullptr, nullptr, 2), E_INVALIDARG);

    const std::u16string address = u"file://" + vesk::Utf8ToUtf16((dir_ / "unsaved.html").string());
    TextMoniker moniker(address, "<html><head><title>caf\xc3\xa9 \xe4\xb8\xad</title></head>"
                                 "<body style=\"margin:0\"><img src=\"green.svg\"></body></html>");
    IBindCtx* context = nullptr;
    ASSERT_EQ(CreateBindCtx(0, &context), S_OK);
    const size_t before = rec.Count("complete ");
    EXPECT_EQ(persist->Load(TRUE, &moniker, context, 2), S_OK);
    EXPECT_EQ(moniker.binds, 1);
    ASSERT_TRUE(dt::PumpUntil([&] { return rec.Count("complete ") > before; }, 15000));
    EXPECT_TRUE(WaitForPixel(c->GetHwnd(), 20, 20, RGB(0, 160, 0))) << "the relative image did not load";
    EXPECT_EQ(c->Title(), u"caf\u00e9 \u4e2d");
    EXPECT_EQ(c->LocationURL(), address);
    context->Release();

    // Once the control has gone, the document it handed out refuses.
    DestroyWindow(c->GetHwnd());
    EXPECT_EQ(persist->Load(TRUE, &moniker, nullptr, 2), E_UNEXPECTED);
    persist->Release();
}

TEST_F(WebBrowserControlUnderX, AnEditablePageKeepsItsScriptsWithoutRunningThem)
{
    Recorder rec;
    WebBrowserControl* c = Make(&rec);
    ASSERT_NE(c, nullptr);
    // A blue picture beside the page's file, named relative to it.
    Page("blue.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='40'>"
                     "<rect width='40' height='40' fill='rgb(0,0,255)'/></svg>");
    const std::string html = "<html><head><title>Edit</title>"
                             "<script>document.title='RAN';</script></head>"
                             "<body style=\"margin:0\" onload=\"document.title='LOADED'\">"
                             "<img src=\"blue.svg\"><p id=\"p\">text</p></body></html>";
    const size_t before = rec.Count("complete ");
    c->LoadEditablePage(vesk::Utf8ToUtf16(html), vesk::Utf8ToUtf16((dir_ / "page.html").string()));
    ASSERT_TRUE(dt::PumpUntil([&] { return rec.Count("complete ") > before; }, 15000));
    EXPECT_TRUE(WaitForPixel(c->GetHwnd(), 20, 20, RGB(0, 0, 255))) << "the relative image did not load";
    EXPECT_EQ(c->Title(), u"Edit");
    std::u16string page;
    ASSERT_TRUE(c->GetDocumentHTML(&page));
    EXPECT_NE(page.find(u"<script>document.title='RAN';</script>"), std::u16string::npos) << vesk::Utf16ToUtf8(page);
    EXPECT_NE(page.find(u"onload=\"document.title='LOADED'\""), std::u16string::npos);

    // Not dirty until the page changes after design mode went on.
    ASSERT_TRUE(c->SetDesignMode(true));
    std::u16string mode;
    EXPECT_TRUE(c->RunScript(u"document.designMode", &mode));
    EXPECT_EQ(mode, u"on");
    EXPECT_EQ(c->IsDirty(), S_FALSE);
    EXPECT_TRUE(c->RunScript(u"document.getElementById('p').textContent='changed'"));
    EXPECT_TRUE(dt::PumpUntil([&] { return c->IsDirty() == S_OK; }, 3000));
    ASSERT_TRUE(c->SetDesignMode(true));
    EXPECT_EQ(c->IsDirty(), S_FALSE);
}

// The program's side of a page: an object the page finds as
// `window.external`, which notes what the page told it and keeps a function
// the page handed over.
class PageHost : public DispatchObject {
public:
    std::vector<std::string> notes;
    CComVariant kept;
    PageHost()
    {
        Table().Method(u"note", 1, VT_EMPTY, {DispParam{VT_BSTR}}, [](DispCall& c) {
            Self<PageHost>(c)->notes.push_back(vesk::Utf16ToUtf8(c.ArgStr(0)));
        });
        Table().Property(u"name", 2, VT_BSTR, [](DispCall& c) { c.Return(u"the host"); });
        Table().Method(u"keep", 3, VT_EMPTY, {DispParam{VT_VARIANT}},
                       [](DispCall& c) { Self<PageHost>(c)->kept = c.Arg(0); });
        Table().Method(u"fail", 4, VT_EMPTY, {}, [](DispCall&) { throw DispatchException(1000, u"host says no"); });
        Table().Method(u"place", 5, VT_BSTR, {DispParam{VT_VARIANT}}, [](DispCall& c) { c.Return(Place(c.Arg(0))); });
    }

    // Where an XML DOM node stands, from the top: each level's name, with
    // the names of the siblings before it (nearest first) after a "<".
    static std::u16string Place(const VARIANT& value)
    {
        CComPtr<IXMLDOMNode> node;
        if (value.vt != VT_DISPATCH || !value.pdispVal ||
            FAILED(value.pdispVal->QueryInterface(IID_IXMLDOMNode, reinterpret_cast<void**>(&node))))
            return u"not a node";
        auto nameOf = [](IXMLDOMNode* n) {
            BSTR name = nullptr;
            n->get_nodeName(&name);
            std::u16string text = name ? name : u"?";
            SysFreeString(name);
            return text;
        };
        std::u16string place;
        for (int level = 0; node && level < 50; ++level) {
            std::u16string here = nameOf(node);
            CComPtr<IXMLDOMNode> sibling;
            node->get_previousSibling(&sibling);
            for (char16_t mark = u'<'; sibling; mark = u',') {
                here += mark + nameOf(sibling);
                CComPtr<IXMLDOMNode> before;
                sibling->get_previousSibling(&before);
                sibling = before;
            }
            place = place.empty() ? here : here + u" | " + place;
            CComPtr<IXMLDOMNode> parent;
            node->get_parentNode(&parent);
            node = parent;
        }
        return place;
    }
};

// Gives the control's pages a new PageHost as `window.external`, held by `host`.
PageHost* ConnectHost(WebBrowserControl* c, CComPtr<IDispatch>& host)
{
    auto* object = new PageHost;
    host.Attach(object);
    c->Bridge()->SetExternal(host);
    return object;
}

// A page reaches the program through `window.external` (reads, calls, its
// own functions handed over, the program's errors as page exceptions), the
// program calls the page's functions with values and objects of its own,
// and a page that does not answer in time is given up once.
TEST_F(WebBrowserControlUnderX, PageAndProgramCallEachOther)
{
    Recorder rec;
    WebBrowserControl* c = Make(&rec);
    ASSERT_NE(c, nullptr);
    CComPtr<IDispatch> host;
    PageHost* hostObject = ConnectHost(c, host);
    std::vector<std::u16string> unanswered;
    c->Bridge()->onNoAnswer = [&](const std::u16string& url) { unanswered.push_back(url); };
    const std::string page = Page("bridge.html", ColourPage("rgb(0,160,90)", R"(<script>
var ext = window.external;
ext.note('loaded ' + ext.name + ' ' + (ext === window.external));
try { ext.fail(); } catch (e) { ext.note('caught ' + e.message); }
try { ext.nothing; } catch (e) { ext.note('no member'); }
ext.keep(function (a, b) { ext.note('kept called ' + a + ' ' + b); return a + b; });
function Twice(n, text, flag) { return [n * 2, text.toUpperCase(), !flag].join('|'); }
function UsesHost(h) { h.note('from the page'); return h.name; }
function Throws() { throw new Error('page says no'); }
function Loops() { for (;;) {} }
</script>)"));
    ASSERT_TRUE(Load(c, rec, page));
    EXPECT_EQ(hostObject->notes,
              (std::vector<std::string>{"loaded the host true", "caught host says no", "no member"}));

    using Result = vesk::html::PageBridge::CallResult;
    std::vector<VARIANT> args(3);
    for (VARIANT& a : args) VariantInit(&a);
    args[0].vt = VT_I4;
    args[0].lVal = 21;
    args[1].vt = VT_BSTR;
    args[1].bstrVal = SysAllocString(u"a\"b\n");
    args[2].vt = VT_BOOL;
    args[2].boolVal = VARIANT_FALSE;
    CComVariant result;
    ASSERT_EQ(c->Bridge()->CallPageFunction(u"Twice", args, &result, 5000), Result::Answered);
    ASSERT_EQ(result.vt, VT_BSTR);
    EXPECT_EQ(vesk::Utf16ToUtf8(result.bstrVal), "42|A\"B\n|true");
    for (VARIANT& a : args) VariantClear(&a);

    // The page calls back into the program while the program waits for it.
    std::vector<VARIANT> self(1);
    VariantInit(&self[0]);
    self[0].vt = VT_DISPATCH;
    self[0].pdispVal = host;
    CComVariant name;
    EXPECT_EQ(c->Bridge()->CallPageFunction(u"UsesHost", self, &name, 5000), Result::Answered);
    EXPECT_EQ(vesk::Utf16ToUtf8(name.bstrVal), "the host");
    EXPECT_EQ(hostObject->notes.back(), "from the page");

    // The kept page function, called as a script callback is.
    ASSERT_EQ(hostObject->kept.vt, VT_DISPATCH);
    CComVariant two[2];
    two[0].vt = VT_I4;
    two[0].lVal = 5; // the last argument
    two[1].vt = VT_I4;
    two[1].lVal = 4;
    DISPPARAMS params{two, nullptr, 2, 0};
    CComVariant sum;
    EXPECT_EQ(hostObject->kept.pdispVal->Invoke(DISPID_VALUE, IID_NULL, 0, DISPATCH_METHOD, &params, &sum, nullptr,
                                                nullptr),
              S_OK);
    EXPECT_EQ(sum.vt, VT_I4);
    EXPECT_EQ(sum.lVal, 9);
    EXPECT_EQ(hostObject->notes.back(), "kept called 4 5");

    std::vector<VARIANT> none;
    std::u16string error;
    EXPECT_EQ(c->Bridge()->CallPageFunction(u"Missing", none, nullptr, 5000), Result::Missing);
    EXPECT_EQ(c->Bridge()->CallPageFunction(u"Throws", none, nullptr, 5000, &error), Result::Threw);
    EXPECT_EQ(error, u"page says no");
    EXPECT_TRUE(unanswered.empty());
    // A page that never answers is given up after the limit, and said once.
    EXPECT_EQ(c->Bridge()->CallPageFunction(u"Loops", none, nullptr, 300), Result::NoAnswer);
    EXPECT_EQ(c->Bridge()->CallPageFunction(u"Twice", none, nullptr, 300), Result::NoAnswer);
    EXPECT_EQ(unanswered.size(), 1u);
    hostObject->kept.Clear();
}

// A page's DOM nodes reach the program as XML DOM nodes: those of documents
// it parsed (the declaration the text began with counts as the first child,
// white-space text does not count) and those of its own document; a node
// stays a page object the program can read.
TEST_F(WebBrowserControlUnderX, APagesDomNodesAnswerAsXmlNodes)
{
    Recorder rec;
    WebBrowserControl* c = Make(&rec);
    ASSERT_NE(c, nullptr);
    CComPtr<IDispatch> host;
    PageHost* hostObject = ConnectHost(c, host);
    const std::string page = Page("nodes.html", ColourPage("rgb(90,0,160)", R"(<script>
var ext = window.external, parser = new DOMParser();
var doc = parser.parseFromString('<?xml version="1.0"?>\n<!-- head -->\n<root>\n  <a>text</a>\n  <!-- c -->\n  <b/>\n</root>', 'application/xml');
[doc.documentElement, doc.getElementsByTagName('b')[0], doc.getElementsByTagName('a')[0].firstChild, doc,
 parser.parseFromString('<r>\n\t<x/> <y/></r>', 'text/xml').getElementsByTagName('y')[0],
 document.body, {}, 'text'].forEach(function (n) { ext.note(ext.place(n)); });
ext.keep(doc.getElementsByTagName('a')[0]);
</script>)"));
    ASSERT_TRUE(Load(c, rec, page));
    EXPECT_EQ(hostObject->notes, (std::vector<std::string>{
                                     "#document | root<#comment,xml",
                                     "#document | root<#comment,xml | b<#comment,a",
                                     "#document | root<#comment,xml | a | #text",
                                     "#document",
                                     "#document | r | y<x",
                                     "#document | HTML<html | BODY<HEAD",
                                     "not a node",
                                     "not a node",
                                 }));
    // The node kept is still the page's: its members are read in the page.
    ASSERT_EQ(hostObject->kept.vt, VT_DISPATCH);
    LPOLESTR name[] = {const_cast<LPOLESTR>(u"textContent")};
    DISPID id = 0;
    ASSERT_EQ(hostObject->kept.pdispVal->GetIDsOfNames(IID_NULL, name, 1, 0, &id), S_OK);
    DISPPARAMS none{};
    CComVariant text;
    EXPECT_EQ(hostObject->kept.pdispVal->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &text, nullptr, nullptr),
              S_OK);
    EXPECT_EQ(vesk::Utf16ToUtf8(text.bstrVal), "text");
    // A method read as a value and then called stays bound to its node.
    name[0] = const_cast<LPOLESTR>(u"hasChildNodes");
    ASSERT_EQ(hostObject->kept.pdispVal->GetIDsOfNames(IID_NULL, name, 1, 0, &id), S_OK);
    CComVariant method;
    ASSERT_EQ(hostObject->kept.pdispVal->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &method, nullptr, nullptr),
              S_OK);
    ASSERT_EQ(method.vt, VT_DISPATCH);
    CComVariant answer;
    EXPECT_EQ(method.pdispVal->Invoke(DISPID_VALUE, IID_NULL, 0, DISPATCH_METHOD, &none, &answer, nullptr, nullptr), S_OK);
    EXPECT_EQ(answer.vt, VT_BOOL);
    EXPECT_EQ(answer.boolVal, VARIANT_TRUE);
    hostObject->kept.Clear();
}

std::string RunCommand(const std::string& command)
{
    std::string out;
    if (FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r")) {
        char buf[4096];
        for (size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
        ::pclose(pipe);
    }
    return out;
}

std::string g_printOutput;
std::string PrintOutput(LPCWSTR, LPCWSTR document)
{
    return document && std::u16string_view(document) == u"refused" ? std::string() : g_printOutput;
}

// The page printed on a printer DC lands in the file its printer names, laid
// out on the DC's paper: the page's text in the PDF, the pages of the
// paper's size. A DC that is no printer's, or a document the printer
// refuses, prints nothing.
TEST_F(WebBrowserControlUnderX, PrintsThePageOnThePrintersPaper)
{
    ASSERT_FALSE(RunCommand("command -v pdftotext pdfinfo").empty()) << "poppler-utils (tools/install-deps) is needed";
    Recorder rec;
    WebBrowserControl* c = Make(&rec);
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(Load(c, rec, Page("print.html", ColourPage("rgb(250,250,250)", "<p>printed words here</p>"))));
    vesk::gdi::SetPrintOutputResolver(PrintOutput);
    struct Paper {
        short size, orientation;
        const char* points; // as pdfinfo gives the page size
    };
    for (const Paper& paper : {Paper{DMPAPER_A4, DMORIENT_PORTRAIT, "596 x 842"}, Paper{DMPAPER_LETTER, DMORIENT_LANDSCAPE, "792 x 612"}}) {
        DEVMODEW mode{};
        mode.dmSize = sizeof mode;
        mode.dmFields = DM_PAPERSIZE | DM_ORIENTATION;
        mode.dmPaperSize = paper.size;
        mode.dmOrientation = paper.orientation;
        g_printOutput = (dir_ / ("printed-" + std::to_string(paper.size) + ".pdf")).string();
        HDC dc = CreateDC(nullptr, u"PDF", nullptr, &mode);
        ASSERT_NE(dc, nullptr);
        EXPECT_TRUE(c->Print(dc, u"printed page")) << paper.points;
        DeleteDC(dc);
        EXPECT_NE(RunCommand("pdftotext '" + g_printOutput + "' -").find("printed words here"), std::string::npos)
            << paper.points;
        EXPECT_NE(RunCommand("pdfinfo '" + g_printOutput + "'").find(paper.points), std::string::npos)
            << RunCommand("pdfinfo '" + g_printOutput + "'");
    }
    HDC screen = GetDC(nullptr);
    EXPECT_FALSE(c->Print(screen, u"printed page"));
    ReleaseDC(nullptr, screen);
    HDC dc = CreateDC(nullptr, u"PDF", nullptr, nullptr);
    EXPECT_FALSE(c->Print(dc, u"refused"));
    DeleteDC(dc);
    vesk::gdi::SetPrintOutputResolver(nullptr);
}

// The dialog ExecWB shows, answered from a timer of the modal loop: the
// button named clicked first (when given), then OK or Cancel.
const char16_t* g_dialogTitle = nullptr;
const char16_t* g_dialogClick = nullptr;
int g_dialogAnswer = IDOK;
bool g_dialogSeen = false;
void CALLBACK AnswerDialog(HWND, UINT, UINT_PTR timer, DWORD)
{
    HWND dialog = FindWindow(nullptr, g_dialogTitle);
    if (!dialog || !IsWindowVisible(dialog)) return;
    KillTimer(nullptr, timer);
    g_dialogSeen = true;
    if (g_dialogClick)
        if (HWND button = FindWindowEx(dialog, nullptr, u"Button", g_dialogClick)) SendMessage(button, BM_CLICK, 0, 0);
    PostMessage(dialog, WM_COMMAND, g_dialogAnswer, 0);
}
bool ExecWithDialog(WebBrowserControl* c, int command, const char16_t* title, const char16_t* click, int answer)
{
    g_dialogTitle = title;
    g_dialogClick = click;
    g_dialogAnswer = answer;
    g_dialogSeen = false;
    SetTimer(nullptr, 0, 30, AnswerDialog);
    const bool done = c->ExecWB(command);
    EXPECT_TRUE(g_dialogSeen) << vesk::Utf16ToUtf8(title);
    return done;
}

// The control's own Print and Page Setup commands: the setup chosen (here
// landscape) is kept for the next print, which goes through the print
// dialog; a cancelled dialog prints nothing.
TEST_F(WebBrowserControlUnderX, ItsPrintCommandsAskAndKeepThePageSetup)
{
    ASSERT_FALSE(RunCommand("command -v pdfinfo").empty()) << "poppler-utils (tools/install-deps) is needed";
    Recorder rec;
    WebBrowserControl* c = Make(&rec);
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(Load(c, rec, Page("setup.html", ColourPage("rgb(250,250,250)", "<p>set up</p>"))));
    vesk::gdi::SetPrintOutputResolver(PrintOutput);
    g_printOutput = (dir_ / "by-command.pdf").string();
    EXPECT_TRUE(ExecWithDialog(c, 8, u"Print Setup", u"L&andscape", IDOK));
    EXPECT_TRUE(ExecWithDialog(c, 6, u"Print", nullptr, IDOK));
    EXPECT_NE(RunCommand("pdfinfo '" + g_printOutput + "'").find("842 x 596"), std::string::npos)
        << RunCommand("pdfinfo '" + g_printOutput + "'");
    std::filesystem::remove(g_printOutput);
    EXPECT_FALSE(ExecWithDialog(c, 6, u"Print", nullptr, IDCANCEL));
    EXPECT_FALSE(std::filesystem::exists(g_printOutput));
    vesk::gdi::SetPrintOutputResolver(nullptr);
}

// A host's control site with a security manager: it answers by the page's
// address (a name with "refused" gets a disallowing policy, one with
// "default" leaves it to the browser, any other is allowed) and notes each
// question; with `hasManager` false its service provider has none.
class SecuritySite final : public IServiceProvider, public IInternetSecurityManager {
public:
    std::vector<std::string> asked;
    bool hasManager = true;

    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IServiceProvider) *ppv = static_cast<IServiceProvider*>(this);
        else if (riid == IID_IInternetSecurityManager) *ppv = static_cast<IInternetSecurityManager*>(this);
        else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; } // the test owns it
    HRESULT QueryService(REFGUID service, REFIID riid, void** ppv) override
    {
        *ppv = nullptr;
        if (!hasManager || service != SID_SInternetSecurityManager) return E_NOINTERFACE;
        return QueryInterface(riid, ppv);
    }
    HRESULT SetSecuritySite(IInternetSecurityMgrSite*) override { return INET_E_DEFAULT_ACTION; }
    HRESULT GetSecuritySite(IInternetSecurityMgrSite**) override { return INET_E_DEFAULT_ACTION; }
    HRESULT MapUrlToZone(LPCWSTR, DWORD*, DWORD) override { return INET_E_DEFAULT_ACTION; }
    HRESULT GetSecurityId(LPCWSTR, BYTE*, DWORD*, DWORD_PTR) override { return INET_E_DEFAULT_ACTION; }
    HRESULT ProcessUrlAction(LPCWSTR url, DWORD action, BYTE* policy, DWORD size, BYTE*, DWORD, DWORD, DWORD) override
    {
        const std::string address = vesk::Utf16ToUtf8(url);
        char number[16];
        std::snprintf(number, sizeof number, "%04X ", static_cast<unsigned>(action));
        asked.push_back(number + address.substr(address.rfind('/') + 1));
        if (address.find("default") != std::string::npos) return INET_E_DEFAULT_ACTION;
        if (size < 4) return S_FALSE;
        const DWORD answer = address.find("refused") != std::string::npos ? URLPOLICY_DISALLOW : URLPOLICY_ALLOW;
        std::memcpy(policy, &answer, sizeof answer);
        return S_OK;
    }
    HRESULT QueryCustomPolicy(LPCWSTR, REFGUID, BYTE**, DWORD*, BYTE*, DWORD, DWORD) override
    {
        return INET_E_DEFAULT_ACTION;
    }
    HRESULT SetZoneMapping(DWORD, LPCWSTR, DWORD) override { return INET_E_DEFAULT_ACTION; }
    HRESULT GetZoneMappings(DWORD, IEnumString**, DWORD) override { return INET_E_DEFAULT_ACTION; }
    ULONG refs = 0;
};

// Page by page the control asks its site's security manager whether the
// page may run scripts and objects, and only then lets the page's scripts
// reach `window.external`; where the site leaves the answer to the browser
// (or has no manager), pages of the local machine may and others may not.
TEST_F(WebBrowserControlUnderX, ItsSiteDecidesWhichPagesReachTheProgram)
{
    Recorder rec;
    WebBrowserControl* c = Make(&rec);
    ASSERT_NE(c, nullptr);
    CComPtr<IDispatch> host;
    ConnectHost(c, host);
    SecuritySite site;
    c->SetClientSite(static_cast<IServiceProvider*>(&site));
    // The control lets go of the site before the site goes, whatever happens.
    struct LetGo {
        WebBrowserControl* control;
        ~LetGo() { control->SetClientSite(nullptr); }
    } letGo{c};
    const std::string probe = "<script>var r; try { r = window.external.name; } catch (e) { r = 'none'; }"
                              "document.title = r;</script>";
    struct Case {
        const char* page;
        const char* reached;
    };
    for (const Case& k : {Case{"allowed.html", "the host"}, Case{"refused.html", "none"},
                          Case{"default.html", "the host"}, Case{"allowed-again.html", "the host"}}) {
        site.asked.clear();
        ASSERT_TRUE(Load(c, rec, Page(k.page, "<!DOCTYPE html><html><head>" + probe + "</head><body></body></html>")));
        EXPECT_TRUE(dt::PumpUntil([&] { return vesk::Utf16ToUtf8(c->Title()) == k.reached; }, 5000))
            << k.page << ": " << vesk::Utf16ToUtf8(c->Title());
        // Scripts first; objects only for a page that may run scripts.
        std::vector<std::string> want{std::string("1400 ") + k.page};
        if (std::string(k.page) != "refused.html") want.push_back(std::string("1200 ") + k.page);
        EXPECT_EQ(site.asked, want) << k.page;
    }

    // The browser's own rule where the site has none.
    site.hasManager = false;
    struct Rule {
        const char16_t* url;
        bool allowed;
    };
    for (const Rule& r : {Rule{u"file:///tmp/a.html", true}, Rule{u"FILE:///tmp/a.html", true}, Rule{u"about:blank", true},
                          Rule{u"http://127.0.0.1:8080/", false}, Rule{u"https://example.org/a.html", false}})
        EXPECT_EQ(c->PageMayUseProgramObjects(r.url), r.allowed) << vesk::Utf16ToUtf8(r.url);
    site.hasManager = true;
    EXPECT_TRUE(c->PageMayUseProgramObjects(u"https://example.org/allowed.html"));
    EXPECT_FALSE(c->PageMayUseProgramObjects(u"https://example.org/default.html"));
    c->SetClientSite(nullptr);
    EXPECT_EQ(site.refs, 0u);
    EXPECT_FALSE(c->PageMayUseProgramObjects(u"https://example.org/allowed.html"));
}

// Without the GTK back end nothing is registered and no control is made.
TEST(WebBrowserControlHeadless, NotAvailable)
{
    EXPECT_FALSE(BrowserEngine::Available());
    EXPECT_FALSE(BrowserEngine::Register(u"/tmp/nowhere"));
    HWND top = CreateWindowEx(0, u"STATIC", u"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(WebBrowserControl::Create(top, RECT{0, 0, 50, 50}, 1, nullptr), nullptr);
    DestroyWindow(top);
}

} // namespace
