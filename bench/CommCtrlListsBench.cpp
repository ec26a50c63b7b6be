// List and tree controls at scale: inserting 100,000 items into a report
// view, painting one page of a long report view, and filling a tree of
// 50,000 items. Item storage is vectors and layout is computed per row, so
// each of these stays linear.
#include "platform/gdi/wingdi.h"
#include "platform/win/commctrl/commctrl.h"
#include "platform/win/winuser.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Measures list and tree controls purely through window messages, as a program would drive them.
// Each benchmark makes a host window that is never shown and puts its control inside it;
// MakeReport and Fill supply the list view and its rows. The fill benchmarks build a new control
// per iteration and pause the clock while destroying it, whereas the paint benchmark fills one
// list beforehand and times only the drawing.
HWND MakeHost()
{
    // The static's initialiser runs once per process, since registering the same class name a
    // second time would fail.
    static bool done = [] {
        InitCommonControls();
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = u"BenchHost";
        return RegisterClass(&wc) != 0;
    }();
    (void)done;
    return CreateWindowEx(0, u"BenchHost", u"", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
}

HWND MakeReport(HWND host)
{
    HWND lv = CreateWindowEx(0, WC_LISTVIEW, u"", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, 600, 440, host, nullptr,
                             nullptr, nullptr);
    const char16_t* names[] = {u"Name", u"Size", u"Type"};
    for (int c = 0; c < 3; ++c) {
        LVCOLUMN col{};
        col.mask = LVCF_TEXT | LVCF_WIDTH;
        // The field is not const because the same structure also serves to read text back;
        // inserting only reads it.
        col.pszText = const_cast<LPWSTR>(names[c]);
        col.cx = 150;
        SendMessage(lv, LVM_INSERTCOLUMN, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&col));
    }
    return lv;
}

void Fill(HWND lv, int n)
{
    std::u16string text;
    for (int i = 0; i < n; ++i) {
        text = u"item ";
        for (char ch : std::to_string(i)) text.push_back(static_cast<char16_t>(ch));
        LVITEM it{};
        it.mask = LVIF_TEXT | LVIF_PARAM;
        // The index equals the current row count, so each row is appended and no earlier one has
        // to move.
        it.iItem = i;
        it.pszText = text.data();
        it.lParam = i;
        SendMessage(lv, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&it));
        // The structure is reused for the second column. The row now comes from the message's
        // WPARAM, and the third column stays empty.
        it.iSubItem = 1;
        it.pszText = const_cast<LPWSTR>(u"12 kB");
        SendMessage(lv, LVM_SETITEMTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&it));
    }
}

void BM_ListViewInsert100k(benchmark::State& state)
{
    HWND host = MakeHost();
    for (auto _ : state) {
        HWND lv = MakeReport(host);
        Fill(lv, 100000);
        benchmark::DoNotOptimize(SendMessage(lv, LVM_GETITEMCOUNT, 0, 0));
        state.PauseTiming();
        DestroyWindow(lv);
        state.ResumeTiming();
    }
    DestroyWindow(host);
}
BENCHMARK(BM_ListViewInsert100k)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ListViewPaintPage(benchmark::State& state)
{
    HWND host = MakeHost();
    HWND lv = MakeReport(host);
    Fill(lv, 100000);
    // Scrolls to the middle, so the page painted has many rows before and after it.
    SendMessage(lv, LVM_ENSUREVISIBLE, 50000, FALSE);
    HDC screen = GetDC(lv);
    HDC dc = CreateCompatibleDC(screen);
    // Made from the window's DC: a new memory DC holds a monochrome bitmap, and one made
    // compatible with it would be monochrome too. The size matches the list view's.
    HBITMAP bmp = CreateCompatibleBitmap(screen, 600, 440);
    HGDIOBJ old = SelectObject(dc, bmp);
    for (auto _ : state) SendMessage(lv, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), 0);
    // The bitmap must leave the DC before it is deleted, as a selected bitmap cannot be.
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
    ReleaseDC(lv, screen);
    // Destroying the host destroys the list view with it, as its child.
    DestroyWindow(host);
}
BENCHMARK(BM_ListViewPaintPage)->Unit(benchmark::kMillisecond);

void BM_TreeViewFill50k(benchmark::State& state)
{
    HWND host = MakeHost();
    for (auto _ : state) {
        HWND tv = CreateWindowEx(0, WC_TREEVIEW, u"", WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES, 0, 0, 600, 440,
                                 host, nullptr, nullptr, nullptr);
        // 500 folders of 99 files each, every folder open.
        TVINSERTSTRUCT ins{};
        ins.hInsertAfter = TVI_LAST;
        ins.item.mask = TVIF_TEXT;
        // 500 folders plus 500 × 99 files make 50,000 items.
        for (int f = 0; f < 500; ++f) {
            ins.hParent = TVI_ROOT;
            ins.item.pszText = const_cast<LPWSTR>(u"folder");
            auto folder = reinterpret_cast<HTREEITEM>(SendMessage(tv, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&ins)));
            ins.hParent = folder;
            ins.item.pszText = const_cast<LPWSTR>(u"file.java");
            for (int i = 0; i < 99; ++i) SendMessage(tv, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&ins));
            // Expanded only after its files are in, because an item without children has nothing
            // to open.
            SendMessage(tv, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(folder));
        }
        benchmark::DoNotOptimize(SendMessage(tv, TVM_GETCOUNT, 0, 0));
        // The visible rows are laid out once, on the first question about them.
        benchmark::DoNotOptimize(SendMessage(tv, TVM_GETNEXTITEM, TVGN_LASTVISIBLE, 0));
        state.PauseTiming();
        DestroyWindow(tv);
        state.ResumeTiming();
    }
    DestroyWindow(host);
}
BENCHMARK(BM_TreeViewFill50k)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
