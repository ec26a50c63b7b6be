// The visual HTML designer with a generated 1 MB page (headings, paragraphs
// with inline markup, lists, tables, preformatted blocks), in one process on
// the display named by DISPLAY, the designer showing the page of a source
// view of the same document:
// - the page loaded into the designer, from LoadFromSource to the page
//   complete and editable (target: under 1 s);
// - the page written back into the source after one edit (target: under
//   1 s), beside Debian's `tidy` reformatting the same file (target: within
//   3 times tidy's time; `tidy_ms` is reported beside each iteration);
// - a key typed into the page with real X input (the X server's test
//   extension, as xdotool types) until the page shows the letter (target:
//   under 50 ms).
// Skipped without a display that shows pages, and the comparison without
// tidy.
#include "bench/MainWindowSite.h"

#include "app/shared/MainWndMessaging.h"
#include "browser/designer/CXHtmlEditor.h"
#include "editor/document/CSourceDoc.h"
#include "editor/view/CSourceEdit.h"
#include "platform/display/GtkDisplay.h"
#include "platform/display/HeadlessTest.h"
#include "platform/html/BrowserEngine.h"
#include "platform/html/WebBrowserControl.h"
#include "platform/mfc/CFrameWnd.h"

#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <X11/Xutil.h>

// Last: its system headers name what the program's headers use.
#include "bench/PeerProcess.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;
using benchpeer::Clock;

double MsSince(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

// About 1 MB of HTML: a head with a style sheet and a script, then blocks
// of the kinds a page is made of. The first paragraph is large and alone on
// its line: the key is typed at its end.
std::string GeneratedPage(size_t bytes)
{
    std::string page = "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<title>Generated</title>\r\n"
                       "<style>body { font-family: sans-serif; } td { padding: 2px; }</style>\r\n"
                       "<script>\r\nfunction go(n) { return n + 1; } // not run in the designer\r\n</script>\r\n"
                       "</head>\r\n<body>\r\n<p id=\"first\" style=\"font-size:32px; margin:0\">Start here</p>\r\n";
    for (int i = 1; page.size() < bytes; ++i) {
        const std::string n = std::to_string(i);
        page += "<h2 id=\"s" + n + "\">Section " + n + "</h2>\r\n"
                "<p class=\"lead\">Paragraph " + n + " of the generated page, with <b>bold</b>, <i>italic</i> and\r\n"
                "  <a href=\"#s" + n + "\">a link</a> in a line of ordinary text that runs on for a while, long\r\n"
                "  enough to be wrapped when it is written back.</p>\r\n"
                "<ul>\r\n  <li>first item " + n + "</li>\r\n  <li>second item</li>\r\n  <li>third item</li>\r\n</ul>\r\n"
                "<table border=\"1\">\r\n  <tr><td>cell " + n + ".1</td><td>cell " + n + ".2</td></tr>\r\n"
                "  <tr><td>a</td><td onclick=\"go(" + n + ")\">b</td></tr>\r\n</table>\r\n"
                "<pre>  preformatted " + n + "\r\n    text</pre>\r\n";
    }
    return page + "</body>\r\n</html>\r\n";
}

struct Site {
    bool ready = false;
    fs::path dir, page;
};

Site& TheSite()
{
    static Site site = [] {
        Site s;
        if (!MainWindowOnDisplay()) return s;
        s.dir = UseScratchToolsAndDataFolders("HtmlDesignerBench");
        if (!vesk::html::BrowserEngine::Register(vesk::Utf8ToUtf16((s.dir / "engine").string()))) return s;
        // A caret that does not blink: the pixels change only with the page.
        g_object_set(gtk_settings_get_default(), "gtk-cursor-blink", FALSE, nullptr);
        s.page = s.dir / "generated.html";
        std::ofstream(s.page, std::ios::binary) << GeneratedPage(1 << 20);
        s.ready = true;
        return s;
    }();
    return site;
}

// The generated file in a source view and a designer of the same document,
// each in a frame of its own; the designer's frame is on top.
struct Designed {
    CSourceDoc* doc = nullptr;
    CFrameWnd* sourceFrame = nullptr;
    CFrameWnd* designFrame = nullptr;
    CXHtmlEditor* designer = nullptr;
    Designed()
    {
        doc = new CSourceDoc;
        if (!doc->OpenFile(vesk::Utf8ToUtf16(TheSite().page.string()).c_str(), true)) return;
        sourceFrame = MakeFrame(RUNTIME_CLASS(CSourceEdit), u"source");
        designFrame = MakeFrame(RUNTIME_CLASS(CXHtmlEditor), u"designer");
        designer = designFrame ? dynamic_cast<CXHtmlEditor*>(designFrame->GetActiveView()) : nullptr;
        vesk::display::test::PumpUntilIdle();
        if (designer && !designer->GetControl()) designer = nullptr;
    }
    CFrameWnd* MakeFrame(CRuntimeClass* viewClass, LPCTSTR title)
    {
        CCreateContext ctx;
        ctx.m_pNewViewClass = viewClass;
        ctx.m_pCurrentDoc = doc;
        auto* frame = new CFrameWnd;
        if (!frame->Create(nullptr, title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 900, 700), nullptr, nullptr, 0,
                           &ctx))
            return nullptr;
        frame->InitialUpdateFrame(nullptr, TRUE);
        return frame;
    }
    // Loads the source into the page and waits until the page is complete
    // and editable; false when it is not within the limit.
    bool Load()
    {
        designer->LoadFromSource();
        // The designer makes the page editable as it completes.
        std::u16string on;
        return PumpMessagesUntil([&] { return designer->GetControl()->GetReadyState() == vesk::html::ReadyState::Complete; }, 30000) &&
               designer->GetControl()->RunScript(u"document.designMode", &on) && on == u"on";
    }
    ~Designed()
    {
        for (CFrameWnd* frame : {designFrame, sourceFrame})
            if (frame && ::IsWindow(frame->m_hWnd)) frame->DestroyWindow();
        vesk::display::test::PumpUntilIdle();
    }
};

void BM_DesignerLoadsA1MBPage(benchmark::State& state)
{
    if (!TheSite().ready) return state.SkipWithError("no display that shows pages");
    for (auto _ : state) {
        Designed designed;
        if (!designed.designer) return state.SkipWithError("no designer page here");
        const auto start = Clock::now();
        if (!designed.Load()) return state.SkipWithError("the page did not load");
        state.SetIterationTime(MsSince(start) / 1000.0);
    }
}
BENCHMARK(BM_DesignerLoadsA1MBPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Debian's tidy reformatting the same file, indented, into nothing.
double TidyMs()
{
    const auto start = Clock::now();
    benchpeer::Run("tidy -q -i -w 0 --show-warnings no -o /dev/null '" + TheSite().page.string() + "' 2>/dev/null");
    return MsSince(start);
}

void BM_DesignerWritesBackA1MBPageAfterOneEdit(benchmark::State& state)
{
    if (!TheSite().ready) return state.SkipWithError("no display that shows pages");
    Designed designed;
    if (!designed.designer || !designed.Load()) return state.SkipWithError("no designer page here");
    const bool tidy = benchpeer::Installed("tidy");
    double tidyMs = 0;
    int n = 0;
    for (auto _ : state) {
        // One edit in the page, as typing makes it.
        if (!designed.designer->GetControl()->RunScript(
                u"document.getElementById('first').firstChild.appendData('x');'ok'"))
            return state.SkipWithError("the page took no edit");
        const auto start = Clock::now();
        const bool written = designed.designer->WriteBackToSource();
        const double ms = MsSince(start);
        if (!written) return state.SkipWithError("the page was not written back");
        state.SetIterationTime(ms / 1000.0);
        if (tidy) {
            tidyMs += TidyMs();
            ++n;
        }
    }
    if (n) state.counters["tidy_ms"] = tidyMs / n;
}
BENCHMARK(BM_DesignerWritesBackA1MBPageAfterOneEdit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

// Dark pixels in a rectangle of a window; -1 when it cannot be read.
int DarkPixels(Display* display, Window window, int x, int y, int width, int height)
{
    XImage* image = XGetImage(display, window, x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (!image) return -1;
    int dark = 0;
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
            const unsigned long p = XGetPixel(image, column, row);
            if (((p >> 16) & 0xFF) < 100 && ((p >> 8) & 0xFF) < 100 && (p & 0xFF) < 100) ++dark;
        }
    XDestroyImage(image);
    return dark;
}

// Presses and releases the key of a letter through the X server, as a
// keyboard would.
void TypeLetter(Display* display, KeySym letter)
{
    const KeyCode code = XKeysymToKeycode(display, letter);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XFlush(display);
}

void BM_KeyTypedIntoA1MBPageUntilItShows(benchmark::State& state)
{
    if (!TheSite().ready) return state.SkipWithError("no display that shows pages");
    Designed designed;
    if (!designed.designer || !designed.Load()) return state.SkipWithError("no designer page here");
    XSetErrorHandler(IgnoreXErrors);
    Display* display = XOpenDisplay(nullptr);
    if (!display) return state.SkipWithError("no X display");
    std::unique_ptr<Display, int (*)(Display*)> closer(display, XCloseDisplay);
    const Window window = DefaultRootWindow(display);
    // The page's top left on the screen: the caret goes to the end of the
    // first paragraph's line, whose letters are watched.
    POINT origin{0, 0};
    ::ClientToScreen(designed.designer->GetControl()->GetHwnd(), &origin);
    const int x = origin.x, y = origin.y, width = 600, height = 60;
    XTestFakeMotionEvent(display, -1, x + 400, y + 25, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
    for (auto _ : state) {
        int before = -1;
        // The click's caret, or the last key's letter, drawn.
        PumpMessagesUntil([&] {
            const int now = DarkPixels(display, window, x, y, width, height);
            const bool same = now == before;
            before = now;
            return same;
        }, 2000);
        const auto start = Clock::now();
        TypeLetter(display, XK_w);
        const bool shown = PumpMessagesUntil([&] { return DarkPixels(display, window, x, y, width, height) > before + 40; }, 5000);
        const double ms = MsSince(start);
        if (!shown) return state.SkipWithError("the letter did not show");
        state.SetIterationTime(ms / 1000.0);
    }
}
BENCHMARK(BM_KeyTypedIntoA1MBPageUntilItShows)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
