// Painting a full-HD window of monospaced text with ExtTextOut, as the
// editor repaints its view: one opaque call per line.
#include "platform/gdi/SurfaceDC.h"
#include "platform/gdi/wingdi.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

std::vector<std::u16string> SourceLines(int count, int columns)
{
    static const char16_t* kSamples[] = {
        u"    public static void main(String[] args) throws Exception {",
        u"        for (int i = 0; i < items.size(); i++) { total += items.get(i).price(); }",
        u"        // Compute the running total and report it to the listener.",
        u"        if (listener != null && !listener.isCancelled()) listener.update(total, i);",
        u"    }",
        u"    private final Map<String, List<Integer>> index = new HashMap<>();",
    };
    std::vector<std::u16string> out;
    for (int i = 0; i < count; ++i) {
        std::u16string s;
        s.reserve(static_cast<size_t>(columns) + 100);
        for (int k = 0; static_cast<int>(s.size()) < columns; ++k) {
            std::u16string_view piece = kSamples[(i + k) % 6];
            s.insert(s.end(), piece.begin(), piece.end());
        }
        s.resize(static_cast<size_t>(columns));
        out.push_back(std::move(s));
    }
    return out;
}

enum class Text { Same, Scrolled, Fresh };

void PaintScreen(benchmark::State& state, Text mode)
{
    cairo_surface_t* surface = vesk::gdi::CreateWindowSurface(kWidth, kHeight);
    HDC dc = vesk::gdi::CreateSurfaceDC(surface, POINT {0, 0}, nullptr);
    HFONT font = CreateFont(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, FIXED_PITCH, u"Courier New");
    SelectObject(dc, font);
    TEXTMETRICW tm;
    GetTextMetrics(dc, &tm);
    int rows = kHeight / tm.tmHeight + 1;
    int columns = kWidth / tm.tmAveCharWidth + 1;
    std::vector<std::u16string> lines = SourceLines(rows + 64, columns);
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, RGB(255, 255, 255));
    int frame = 0;
    for (auto _ : state) {
        // Scrolling by a line per frame changes every line's text; fresh
        // text has never been seen before (no cached layout helps).
        int first = mode == Text::Scrolled ? frame % 64 : 0;
        for (int r = 0; r < rows; ++r) {
            std::u16string& s = lines[static_cast<size_t>(first + r)];
            if (mode == Text::Fresh) {
                int n = frame;
                for (int k = 0; k < 6; ++k, n /= 10) s[static_cast<size_t>(k)] = static_cast<char16_t>(u'0' + n % 10);
            }
            RECT line {0, r * tm.tmHeight, kWidth, (r + 1) * tm.tmHeight};
            ExtTextOut(dc, 0, line.top, ETO_OPAQUE | ETO_CLIPPED, &line, s.data(), static_cast<UINT>(s.size()), nullptr);
        }
        cairo_surface_flush(surface);
        ++frame;
    }
    state.counters["lines"] = rows;
    state.counters["columns"] = columns;
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
    vesk::gdi::DestroySurfaceDC(dc);
    cairo_surface_destroy(surface);
}

// The same screen again (a repaint after an expose).
void BM_RepaintSameText(benchmark::State& state)
{
    PaintScreen(state, Text::Same);
}
BENCHMARK(BM_RepaintSameText)->Unit(benchmark::kMillisecond);

// A different line at every row each frame (scrolling).
void BM_ScrollText(benchmark::State& state)
{
    PaintScreen(state, Text::Scrolled);
}
BENCHMARK(BM_ScrollText)->Unit(benchmark::kMillisecond);

// Every line new in every frame (typing everywhere at once): the worst case.
void BM_FreshText(benchmark::State& state)
{
    PaintScreen(state, Text::Fresh);
}
BENCHMARK(BM_FreshText)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// The double-buffered paint that controls do: a memory bitmap of the whole
// window copied to the window surface.
void BM_BlitFullScreen(benchmark::State& state)
{
    cairo_surface_t* surface = vesk::gdi::CreateWindowSurface(kWidth, kHeight);
    HDC dc = vesk::gdi::CreateSurfaceDC(surface, POINT {0, 0}, nullptr);
    HDC mem = CreateCompatibleDC(dc);
    HBITMAP bmp = CreateCompatibleBitmap(dc, kWidth, kHeight);
    HGDIOBJ old = SelectObject(mem, bmp);
    for (auto _ : state) BitBlt(dc, 0, 0, kWidth, kHeight, mem, 0, 0, SRCCOPY);
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    vesk::gdi::DestroySurfaceDC(dc);
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_BlitFullScreen)->Unit(benchmark::kMillisecond);

} // namespace
