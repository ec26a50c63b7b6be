// Files edited through a page (custom editors), in the program's main window
// with the program's own page services:
// - Opening a file of a page type until the page's "Application_Init" has
//   run (target: under 300 ms once the engine is warm), beside a bare
//   engine view loading the same page to its end.
// - An Edit-menu update pass (Cut, Copy, Delete) over a page that defines
//   the three update functions (target: under 5 ms).
// - Saving a 5 MB file through the page's "File_Save" (target: under 1 s),
//   beside the program's own text editor saving the same file.
// Needs a display that shows pages; without one each benchmark says so.
#include "bench/MainWindowSite.h"

#include "app/shared/CodePages.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shell/WebEditSetup.h"
#include "app/templates/CWebEditMultiDocTemplate.h"
#include "browser/webedit/CWebDoc.h"
#include "browser/webedit/CWebEdit.h"
#include "editor/document/CSourceDoc.h"
#include "mainframe/frames/CLayoutFrame.h"
#include "platform/display/GtkDisplay.h"
#include "platform/display/HeadlessTest.h"
#include "platform/html/BrowserEvents.h"
#include "platform/html/WebBrowserControl.h"
#include "platform/mfc/CCmdUI.h"
#include "platform/mfc/CMenu.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

constexpr UINT kCmdCut = 57635, kCmdCopy = 57634, kCmdClear = 57632;

// The editor page: it reads its file at start, marks the document modified
// once it has (the sign that "Application_Init" ran), answers the three
// Edit updates and writes its text back through the program's file object.
const char* kPage = R"HTML(<!DOCTYPE html><html><head><script>
var ext = window.external, web = null;
function Application_Init(w) {
  web = w;
  var x = new XMLHttpRequest();
  x.open('GET', 'file://' + w.destinationPath, false);
  x.send();
  document.getElementById('t').value = x.responseText;
  w.modified = true;
  return true;
}
function Edit_Cut_Update(ui) { ui.enable(false); }
function Edit_Copy_Update(ui) { ui.enable(true); }
function Edit_Clear_Update(ui) { ui.enable(false); }
function File_Save(path, autoSave) {
  return ext.Host.newFile(path).writeText(document.getElementById('t').value);
}
</script></head><body><textarea id="t"></textarea></body></html>
)HTML";

struct Site {
    fs::path dir;
    fs::path page;
    CWebEditMultiDocTemplate* pages = nullptr;
    bool ready = false;
};

Site& TheSite()
{
    static Site site = [] {
        Site s;
        if (!MainWindowOnDisplay()) return s;
        s.dir = UseScratchToolsAndDataFolders("WebEditBench");
        s.page = s.dir / "NotesEditor.html";
        std::ofstream(s.page) << kPage;
        InstallWebEditServices();
        RegisterLayoutFrameClass();
        AfxSetMessageBoxHandler([](HWND, LPCTSTR text, LPCTSTR, UINT) {
            std::fprintf(stderr, "message: %s\n", vesk::Utf16ToUtf8(text).c_str());
            return IDOK;
        });
        s.pages = new CWebEditMultiDocTemplate(CEditorMultiDocTemplate::kCustomResource, u"Notes",
                                               vesk::Utf8ToUtf16(s.page.string()).c_str(), FALSE, u"Notes");
        s.ready = true;
        return s;
    }();
    return site;
}

fs::path WriteNotes(const std::string& name, size_t bytes)
{
    const fs::path path = TheSite().dir / name;
    std::ofstream out(path, std::ios::binary);
    const std::string line = "a line of the notes file, long enough to be a line\n";
    for (size_t n = 0; n < bytes; n += line.size()) out << line;
    return path;
}

// A file of the type opened in its page, the page started.
struct OpenedNotes {
    CWebDoc* doc = nullptr;
    CWebEdit* view = nullptr;
    explicit OpenedNotes(const fs::path& file)
    {
        CDocument* opened =
            TheSite().pages->OpenFileDocument(vesk::Utf8ToUtf16(file.string()).c_str(), TRUE, TRUE, 0);
        doc = dynamic_cast<CWebDoc*>(opened);
        if (!doc) return;
        view = doc->GetWebEdit();
        if (!view || !view->GetControl() || !PumpMessagesUntil([&] { return doc->IsModified() != FALSE; })) view = nullptr;
    }
    ~OpenedNotes()
    {
        if (doc) {
            doc->SetModifiedFlag(FALSE);
            doc->OnCloseDocument();
        }
        vesk::display::test::PumpUntilIdle();
    }
};

void BM_OpenPageTypeFileUntilInit(benchmark::State& state)
{
    if (!TheSite().ready) return state.SkipWithError("no main window");
    const fs::path file = WriteNotes("todo.npg", 2000);
    {
        // The engine's first page (its processes start) is not the user's wait.
        OpenedNotes warm(file);
        if (!warm.view) return state.SkipWithError("no page shows here");
    }
    for (auto _ : state) {
        const auto start = Clock::now();
        OpenedNotes notes(file);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (!notes.view) return state.SkipWithError("the page did not start");
        state.SetIterationTime(ms / 1000.0);
    }
}
BENCHMARK(BM_OpenPageTypeFileUntilInit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The same page in a bare engine view: made, navigated, loaded.
class LoadWatch : public vesk::html::BrowserEvents {
public:
    void DocumentComplete(const std::u16string&) override { loaded = true; }
    bool loaded = false;
};

void BM_BareEngineViewLoadsThePage(benchmark::State& state)
{
    if (!TheSite().ready) return state.SkipWithError("no main window");
    CFrameWnd* main = MainWindow();
    const std::u16string url = u"file://" + vesk::Utf8ToUtf16(TheSite().page.string());
    for (auto _ : state) {
        const auto start = Clock::now();
        LoadWatch watch;
        auto* control = vesk::html::WebBrowserControl::Create(main->m_hWnd, RECT{0, 0, 600, 400}, 0xE901, &watch);
        if (!control) return state.SkipWithError("no page shows here");
        control->Navigate2(url, 14);
        const bool loaded = PumpMessagesUntil([&] { return watch.loaded; });
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        ::DestroyWindow(control->GetHwnd());
        vesk::display::test::PumpUntilIdle();
        if (!loaded) return state.SkipWithError("the page did not load");
        state.SetIterationTime(ms / 1000.0);
    }
}
BENCHMARK(BM_BareEngineViewLoadsThePage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_EditMenuUpdatePass(benchmark::State& state)
{
    if (!TheSite().ready) return state.SkipWithError("no main window");
    OpenedNotes notes(WriteNotes("menu.npg", 2000));
    if (!notes.view) return state.SkipWithError("no page shows here");
    CMenu menu;
    menu.CreatePopupMenu();
    for (UINT id : {kCmdCut, kCmdCopy, kCmdClear}) menu.AppendMenu(MF_STRING, id, u"item");
    for (auto _ : state) {
        for (UINT i = 0; i < 3; ++i) {
            CCmdUI ui;
            ui.m_pMenu = &menu;
            ui.m_nIndex = i;
            ui.m_nIndexMax = 3;
            ui.m_nID = menu.GetMenuItemID(i);
            ui.DoUpdate(notes.view, FALSE);
        }
    }
    if ((menu.GetMenuState(0, MF_BYPOSITION) & MF_GRAYED) == 0) state.SkipWithError("the page's update did not grey Cut");
}
BENCHMARK(BM_EditMenuUpdatePass)->Unit(benchmark::kMillisecond);

void BM_SaveFiveMegabytesThroughThePage(benchmark::State& state)
{
    if (!TheSite().ready) return state.SkipWithError("no main window");
    const fs::path file = WriteNotes("large.npg", 5u << 20);
    const auto size = fs::file_size(file);
    OpenedNotes notes(file);
    if (!notes.view) return state.SkipWithError("no page shows here");
    for (auto _ : state) {
        notes.doc->SetModifiedFlag(TRUE);
        if (!notes.doc->Save(FALSE, FALSE)) return state.SkipWithError("the page did not save");
    }
    if (fs::file_size(file) != size) state.SkipWithError("the saved file has another size");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}
BENCHMARK(BM_SaveFiveMegabytesThroughThePage)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_TextEditorSavesTheSameFile(benchmark::State& state)
{
    if (!TheSite().ready) return state.SkipWithError("no main window");
    const fs::path file = WriteNotes("large.txt", 5u << 20);
    g_defaultCodePage = 65001;
    CSourceDoc doc;
    if (!doc.OpenFile(vesk::Utf8ToUtf16(file.string()).c_str(), true)) return state.SkipWithError("no editor");
    // Written beside the file it was read from.
    const fs::path target = file.parent_path() / "saved_large.txt";
    const CString path = vesk::Utf8ToUtf16(target.string()).c_str();
    for (auto _ : state)
        if (!doc.OnSaveDocument(path)) return state.SkipWithError("the editor did not save");
    if (fs::file_size(target) != fs::file_size(file)) state.SkipWithError("the saved file has another size");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fs::file_size(file)));
}
BENCHMARK(BM_TextEditorSavesTheSameFile)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
