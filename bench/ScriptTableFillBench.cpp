// A JScript command run through the program's script host against the real
// main window fills a tree form's table with 100,000 rows of two cells
// (detach, insertNode and setText per row, attach). Timed, each beside its
// target:
//   fill_s          the script from its start to its end          (< 2 s)
//   first_page_ms   the first page painted after attachRootNode   (< 100 ms)
//   page_median_ms  Page Down through the table, median of 50     (< 16 ms)
//   page_max_ms     the slowest of those pages                    (< 50 ms)
//   insert10k_s     10,000 rows inserted into the shown table     (< 1.5 s)
//   rss_mb          resident memory the 100,000 rows added        (< 100 MB)
// The peer, BM_GtkTreeViewPeer, fills a GtkTreeView over a GtkTreeStore
// with the same rows (model taken off the view, rows appended, model put
// back) and is timed the same way: fill, first paint, page-down repaints.
// Run each alone (--benchmark_filter=Peer, then =Rows): the peer needs a
// display and takes its own main loop.
#include "bench/MainWindowSite.h"

#include "app/shared/EventScripts.h"
#include "app/shell/AppFolders.h"
#include "platform/base/utf.h"
#include "platform/com/objbase.h"
#include "platform/win/commctrl/commctrl.h"
#include "scripting/CXApplication.h"
#include "scripting/objects/ApplicationMemberTable.h"
#include "scripting/objects/ScriptingLifecycle.h"

#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Empties the thread's message queue without waiting: it returns as soon as PeekMessage finds
// nothing more.
void Pump()
{
    MSG m;
    while (::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&m);
        ::DispatchMessage(&m);
    }
}

// The second number in statm is the resident size in pages, scaled here by the page size: 25,600
// pages of 4,096 bytes give 100 MB. An unreadable file gives 0.
double ResidentMb()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The list window under `parent` holding the most rows.
HWND FullestList(HWND parent, long& rows)
{
    HWND best = nullptr;
    rows = 0;
    for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        long inner = 0;
        // Each call counts into its own inner, so a smaller list deeper down can't overwrite the
        // running best. The comparisons are strict: the first of two equal lists wins, and a list
        // with no rows is never chosen, so a null result means that no list holds rows.
        if (HWND found = FullestList(child, inner); found && inner > rows) best = found, rows = inner;
        char16_t name[64] = {};
        ::GetClassName(child, name, 64);
        if (std::u16string_view(name) == WC_LISTVIEW) {
            const long n = static_cast<long>(::SendMessage(child, LVM_GETITEMCOUNT, 0, 0));
            if (n > rows) best = child, rows = n;
        }
    }
    return best;
}

// Reads a script event as a number. A script's 1 may arrive as an integer or as a double, so both
// are taken. Other types give -1, which fails the callers' test against 1.
long Told(const char16_t* name)
{
    VARIANT v = GetScriptEvent(name, u"bench");
    const long n = v.vt == VT_I4 ? v.lVal : (v.vt == VT_R8 ? static_cast<long>(v.dblVal) : -1);
    VariantClear(&v);
    return n;
}

// A value equal to its target counts as missed. The line goes to stderr and a miss doesn't fail
// the benchmark.
void Report(const char* what, double value, double target, const char* unit)
{
    std::fprintf(stderr, "%-16s %10.2f %s  (target under %g %s)%s\n", what, value, unit, target, unit,
                 value < target ? "" : "  MISSED");
}

void BM_ScriptFillsATreeFormWith100000Rows(benchmark::State& state)
{
    CoInitialize(nullptr);
    const fs::path dir = UseScratchToolsAndDataFolders("vesk_bench_table");
    CMainFrame* frame = MainWindow();
    if (!frame) {
        state.SkipWithError("no main window");
        return;
    }
    const fs::path fill = dir / "fill.script";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the script is run. The script sets 'filled' as its last step, so a script that
    // stops early leaves the event unset and the check after the run catches it.
    std::ofstream(fill) << "!!script\n"
                           "function OnNotify() {\n"
                           "  var panel = Application.newInfoPanel('Bench');\n"
                           "  var form = panel.newTreeForm('Rows');\n"
                           "  panel.addTab(form);\n"
                           "  panel.show();\n"
                           "  var t = form.getTreeTable();\n"
                           "  t.addColumn('Name', -1, 200);\n"
                           "  t.addColumn('Value', 1, 100);\n"
                           "  var root = t.detachRootNode();\n"
                           "  for (var i = 0; i < 100000; ++i) t.insertNode('row ' + i, root).setText(String(i), 1);\n"
                           "  t.attachRootNode(root, true);\n"
                           "  Application.setEvent('filled', 1);\n"
                           "}\n"
                           "!!/script\n";
    const fs::path more = dir / "more.script";
    // Finds the panel and form of the first script by their names, so it works only after that one
    // has run. The table stays attached here, unlike in the fill.
    std::ofstream(more) << "!!script\n"
                           "function OnNotify() {\n"
                           "  var t = Application.getInfoPanel('Bench', false).getTab('Rows').getTreeTable();\n"
                           "  for (var i = 0; i < 10000; ++i) t.insertNode('more ' + i).setText(String(i), 1);\n"
                           "  Application.setEvent('more', 1);\n"
                           "}\n"
                           "!!/script\n";
    // Handles the messages still queued from creating the window, so that they aren't charged to
    // the fill.
    Pump();
    for (auto _ : state) {
        const double before = ResidentMb();
        const auto start = Clock::now();
        RunNotifyScript(CString(vesk::Utf8ToUtf16(fill.string()).c_str()));
        const auto filled = Clock::now();
        long rows = 0;
        HWND table = FullestList(frame->m_hWnd, rows);
        // The event shows that the script reached its end, the row count that the list really
        // holds the rows. This check and the search for the list fall between filled and painted,
        // so first_page_ms includes them.
        if (Told(u"filled") != 1 || !table || rows != 100000) {
            state.SkipWithError("the table was not filled");
            break;
        }
        ::UpdateWindow(table);
        const auto painted = Clock::now();
        // Taken before the paging and the second script, so the figure covers the 100,000 rows and
        // the first paint but not the 10,000 rows added later.
        const double resident = ResidentMb() - before;
        std::vector<double> pages;
        // SendMessage returns only when the key has been handled, and UpdateWindow paints what
        // that invalidated at once, so each sample holds one whole page step.
        for (int i = 0; i < 50; ++i) {
            const auto t0 = Clock::now();
            ::SendMessage(table, WM_KEYDOWN, VK_NEXT, 0);
            ::SendMessage(table, WM_KEYUP, VK_NEXT, 0);
            ::UpdateWindow(table);
            pages.push_back(Ms(Clock::now() - t0));
        }
        std::vector<double> sorted = pages;
        std::sort(sorted.begin(), sorted.end());
        // No UpdateWindow follows the script, so a repaint still pending when it returns isn't
        // counted.
        const auto t0 = Clock::now();
        RunNotifyScript(CString(vesk::Utf8ToUtf16(more.string()).c_str()));
        const double insert = Ms(Clock::now() - t0) / 1000.0;
        if (Told(u"more") != 1) state.SkipWithError("the rows were not added");
        state.counters["fill_s"] = Ms(filled - start) / 1000.0;
        state.counters["first_page_ms"] = Ms(painted - filled);
        // With 50 samples this is index 25, the upper of the two middle values.
        state.counters["page_median_ms"] = sorted[sorted.size() / 2];
        state.counters["page_max_ms"] = sorted.back();
        state.counters["insert10k_s"] = insert;
        state.counters["rss_mb"] = resident;
        Report("fill", Ms(filled - start) / 1000.0, 2, "s");
        Report("first page", Ms(painted - filled), 100, "ms");
        Report("page median", sorted[sorted.size() / 2], 16, "ms");
        Report("page max", sorted.back(), 50, "ms");
        Report("insert 10,000", insert, 1.5, "s");
        Report("resident", resident, 100, "MB");
    }
    ClearScriptEvents();
    // With an error code remove_all reports a failure there instead of throwing, so a failed
    // clean-up can't end the benchmark run.
    std::error_code ec;
    fs::remove_all(dir, ec);
}
// One iteration only: each pass would call newInfoPanel('Bench') again while the panel of the pass
// before still exists.
BENCHMARK(BM_ScriptFillsATreeFormWith100000Rows)->Unit(benchmark::kSecond)->Iterations(1);

// Runs the GTK main loop until the view has drawn once more (its draw
// handler counts in `draws`).
void DrawnAgain(int& draws)
{
    // Waits for a change in the count, not for one exact value, since several draws may come in
    // one turn of the loop. The loop polls without blocking, so the deadline is still checked when
    // no event arrives. After ten seconds it returns without telling the caller.
    const int before = draws;
    const auto until = Clock::now() + std::chrono::seconds(10);
    while (draws == before && Clock::now() < until) gtk_main_iteration_do(FALSE);
}

void BM_GtkTreeViewPeer(benchmark::State& state)
{
    // gtk_init_check returns false where gtk_init would end the process, so a machine without a
    // display skips this benchmark and the others can still run.
    if (!std::getenv("DISPLAY") || !gtk_init_check(nullptr, nullptr)) {
        for (auto _ : state) state.SkipWithError("no display for GTK");
        return;
    }
    for (auto _ : state) {
        GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_default_size(GTK_WINDOW(window), 600, 400);
        GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
        GtkTreeStore* store = gtk_tree_store_new(2, G_TYPE_STRING, G_TYPE_STRING);
        GtkWidget* view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
        // Position -1 appends the column, and the "text" attribute ties its cells to store column
        // c: 0 for Name, 1 for Value.
        for (int c = 0; c < 2; ++c)
            gtk_tree_view_insert_column_with_attributes(GTK_TREE_VIEW(view), -1, c ? "Value" : "Name",
                                                        gtk_cell_renderer_text_new(), "text", c, nullptr);
        gtk_container_add(GTK_CONTAINER(scroller), view);
        gtk_container_add(GTK_CONTAINER(window), scroller);
        int draws = 0;
        // Connected after the default handler, so the count rises once the view has drawn itself.
        // Returning FALSE lets the signal go on. The handler keeps a pointer to the local draws,
        // so the window must be destroyed before draws goes out of scope.
        g_signal_connect_after(view, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t*, gpointer count) -> gboolean {
                                   ++*static_cast<int*>(count);
                                   return FALSE;
                               }),
                               &draws);
        gtk_widget_show_all(window);
        // Waits for the empty view's first draw, so that showing the window isn't part of the
        // fill.
        DrawnAgain(draws);
        const double before = ResidentMb();
        const auto start = Clock::now();
        g_object_ref(store);
        // While the view has no model, the rows appended below cause it no work; this matches
        // detachRootNode in the script.
        gtk_tree_view_set_model(GTK_TREE_VIEW(view), nullptr);
        char name[32], value[16];
        for (int i = 0; i < 100000; ++i) {
            GtkTreeIter row;
            std::snprintf(name, sizeof name, "row %d", i);
            std::snprintf(value, sizeof value, "%d", i);
            // The null parent and position -1 append a top-level row, and the last -1 ends the
            // column and value pairs. The store copies the strings, so both buffers can be used
            // again for the next row.
            gtk_tree_store_insert_with_values(store, &row, nullptr, -1, 0, name, 1, value, -1);
        }
        gtk_tree_view_set_model(GTK_TREE_VIEW(view), GTK_TREE_MODEL(store));
        g_object_unref(store);
        const auto filled = Clock::now();
        DrawnAgain(draws);
        const auto painted = Clock::now();
        const double resident = ResidentMb() - before;
        GtkAdjustment* scroll = gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(view));
        std::vector<double> pages;
        for (int i = 0; i < 50; ++i) {
            const auto t0 = Clock::now();
            // Each step has to move the view, because an unchanged value queues no redraw and
            // DrawnAgain would wait out its ten seconds. Fifty pages of a view about 400 pixels
            // high cover some 20,000 pixels, well short of the end of 100,000 rows.
            gtk_adjustment_set_value(scroll, gtk_adjustment_get_value(scroll) + gtk_adjustment_get_page_size(scroll));
            DrawnAgain(draws);
            pages.push_back(Ms(Clock::now() - t0));
        }
        std::sort(pages.begin(), pages.end());
        state.counters["fill_s"] = Ms(filled - start) / 1000.0;
        state.counters["first_page_ms"] = Ms(painted - filled);
        state.counters["page_median_ms"] = pages[pages.size() / 2];
        state.counters["page_max_ms"] = pages.back();
        state.counters["rss_mb"] = resident;
        Report("peer fill", Ms(filled - start) / 1000.0, 2, "s");
        Report("peer first page", Ms(painted - filled), 100, "ms");
        Report("peer page median", pages[pages.size() / 2], 16, "ms");
        Report("peer page max", pages.back(), 50, "ms");
        Report("peer resident", resident, 100, "MB");
        gtk_widget_destroy(window);
        while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    }
}
BENCHMARK(BM_GtkTreeViewPeer)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
