#include "platform/gdi/TextEngine.h"

#include "platform/gdi/Font.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <list>
#include <unordered_map>

namespace vesk::gdi {

namespace {

struct ThreadText {
    PangoContext* context = nullptr;
    ThreadText()
    {
        PangoFontMap* map = pango_cairo_font_map_get_default();
        context = pango_font_map_create_context(map);
        pango_cairo_context_set_resolution(context, 96.0);
        cairo_font_options_t* opts = cairo_font_options_create();
        // Whole-pixel advances keep measured and drawn text in step.
        cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_ON);
        cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_SLIGHT);
        cairo_font_options_set_antialias(opts, CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(context, opts);
        cairo_font_options_destroy(opts);
    }
    ~ThreadText()
    {
        for (auto& e : lru) Release(e.line);
        Release(longText.line);
        for (auto& [serial, table] : asciiGlyphs)
            if (table.font) g_object_unref(table.font);
        g_object_unref(context);
    }
    static void Release(LineLayout& line)
    {
        if (line.layout) g_object_unref(line.layout);
        if (line.glyphs) pango_glyph_string_free(line.glyphs);
    }
    // The glyphs of the printable ASCII characters in one font, when the
    // font shapes each of them on its own into one glyph of one face.
    struct AsciiGlyphs {
        bool usable = false;
        PangoFont* font = nullptr;
        PangoGlyphInfo glyph[95] = {};
        int width[95] = {}; // whole pixels, as LayoutLine rounds them
    };
    std::unordered_map<uint64_t, AsciiGlyphs> asciiGlyphs;
    struct Entry {
        uint64_t font;
        std::u16string text;
        LineLayout line;
    };
    std::list<Entry> lru;
    struct Key {
        uint64_t font;
        std::u16string_view text;
        bool operator==(const Key& o) const { return font == o.font && text == o.text; }
    };
    struct KeyHash {
        size_t operator()(const Key& k) const
        {
            return std::hash<std::u16string_view>()(k.text) ^ (std::hash<uint64_t>()(k.font) << 1);
        }
    };
    std::unordered_map<Key, std::list<Entry>::iterator, KeyHash> index;
    // The last text too long to be worth keeping: a line of millions of
    // characters would otherwise stay in the cache many times over, each
    // copy with its glyphs.
    Entry longText;
};

ThreadText& thread()
{
    thread_local ThreadText t;
    return t;
}

constexpr size_t kCacheSize = 512;
// Texts longer than this are laid out again at every call instead of cached.
constexpr int kLongestCached = 4096;

// A one-line layout in the font without ligatures and kerning, as GDI's
// plain text output: one glyph cluster per character, and the extent of a
// string is the sum of its characters' widths, so prefix measurements
// (caret placement, hit tests, tab expansion) agree with what is painted.
PangoLayout* NewPlainLayout(ThreadText& t, PangoFontDescription* desc)
{
    PangoLayout* layout = pango_layout_new(t.context);
    pango_layout_set_font_description(layout, desc);
    pango_layout_set_single_paragraph_mode(layout, TRUE);
    PangoAttrList* attrs = pango_attr_list_new();
    pango_attr_list_insert(attrs, pango_attr_font_features_new("liga=0, clig=0, dlig=0, kern=0"));
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
    return layout;
}

const ThreadText::AsciiGlyphs& AsciiGlyphsOf(ThreadText& t, uint64_t serial, PangoFontDescription* desc)
{
    auto [it, fresh] = t.asciiGlyphs.try_emplace(serial);
    ThreadText::AsciiGlyphs& table = it->second;
    if (!fresh) return table;
    // Each character laid out alone, as shaping lays it out among others
    // here: one glyph of the font's own face per character, or no table.
    PangoLayout* layout = NewPlainLayout(t, desc);
    bool usable = true;
    for (int c = 0x20; c < 0x7F && usable; ++c) {
        const char text[2] = {static_cast<char>(c), 0};
        pango_layout_set_text(layout, text, 1);
        PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
        auto* run = line && line->runs && !line->runs->next ? static_cast<PangoGlyphItem*>(line->runs->data) : nullptr;
        if (!run || run->glyphs->num_glyphs != 1 || (run->glyphs->glyphs[0].glyph & PANGO_GLYPH_UNKNOWN_FLAG)) {
            usable = false;
            break;
        }
        PangoFont* font = run->item->analysis.font;
        if (!table.font) table.font = static_cast<PangoFont*>(g_object_ref(font));
        else if (font != table.font) usable = false;
        table.glyph[c - 0x20] = run->glyphs->glyphs[0];
    }
    g_object_unref(layout);
    table.usable = usable && table.font;
    for (int c = 0; c < 95; ++c)
        table.width[c] = static_cast<int>(std::lround(table.glyph[c].geometry.width / double(PANGO_SCALE)));
    return table;
}

bool PrintableAscii(const char16_t* text, int count)
{
    for (int i = 0; i < count; ++i)
        if (text[i] < 0x20 || text[i] >= 0x7F) return false;
    return true;
}

std::string ToUtf8(const char16_t* s, int n, std::vector<int>& unitToByte)
{
    std::string out;
    out.reserve(static_cast<size_t>(n) + 8);
    unitToByte.resize(static_cast<size_t>(n) + 1);
    for (int i = 0; i < n; ++i) {
        unitToByte[i] = static_cast<int>(out.size());
        char32_t c = s[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            unitToByte[i + 1] = static_cast<int>(out.size());
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) c = 0xFFFD;
        else if (c < 0x20 || c == 0x7F) c = ' '; // Pango would break lines or tab
        else if (c == 0x2028 || c == 0x2029) c = ' ';
        if (c < 0x80) out.push_back(static_cast<char>(c));
        else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    unitToByte[n] = static_cast<int>(out.size());
    return out;
}

} // namespace

PangoContext* ThreadPangoContext()
{
    return thread().context;
}

CellMetrics MeasureCell(PangoFontDescription* desc)
{
    CellMetrics m;
    PangoContext* ctx = ThreadPangoContext();
    PangoFontMetrics* fm = pango_context_get_metrics(ctx, desc, pango_language_from_string("en"));
    m.ascent = static_cast<int>(std::ceil(pango_font_metrics_get_ascent(fm) / double(PANGO_SCALE)));
    m.descent = static_cast<int>(std::ceil(pango_font_metrics_get_descent(fm) / double(PANGO_SCALE)));
    m.height = m.ascent + m.descent;
    m.underlinePos = std::max(1, static_cast<int>(std::lround(-pango_font_metrics_get_underline_position(fm) / double(PANGO_SCALE))));
    m.underlineThickness = std::max(1, static_cast<int>(std::lround(pango_font_metrics_get_underline_thickness(fm) / double(PANGO_SCALE))));
    m.strikePos = static_cast<int>(std::lround(pango_font_metrics_get_strikethrough_position(fm) / double(PANGO_SCALE)));
    pango_font_metrics_unref(fm);
    // Widths from real glyphs: 'x' for the average (as Windows reports for
    // most faces), 'W' and 'M' for the maximum, 'i' vs 'W' for the pitch.
    PangoLayout* l = pango_layout_new(ctx);
    pango_layout_set_font_description(l, desc);
    auto width = [&](const char* s) {
        pango_layout_set_text(l, s, -1);
        int w, h;
        pango_layout_get_pixel_size(l, &w, &h);
        return w;
    };
    int wx = width("x"), wi = width("i"), wW = width("W"), wM = width("M");
    int avg = width("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    m.aveCharWidth = std::max(1, (avg + 26) / 52);
    if (wx > 0) m.aveCharWidth = std::max(1, std::min(m.aveCharWidth, wx));
    m.maxCharWidth = std::max({wW, wM, m.aveCharWidth});
    m.fixedPitch = wi == wW;
    if (m.fixedPitch) m.aveCharWidth = m.maxCharWidth = wW;
    g_object_unref(l);
    return m;
}

const LineLayout& LayoutLine(Font& font, const char16_t* text, int count)
{
    ThreadText& t = thread();
    std::u16string_view key(text, static_cast<size_t>(std::max(count, 0)));
    PangoFontDescription* desc = font.Description();
    ThreadText::Entry* entry = nullptr;
    if (count > kLongestCached) {
        ThreadText::Release(t.longText.line);
        t.longText.line = LineLayout {};
        t.longText.font = font.serial;
        t.longText.text.assign(key);
        entry = &t.longText;
    } else {
        auto it = t.index.find(ThreadText::Key {font.serial, key});
        if (it != t.index.end()) {
            t.lru.splice(t.lru.begin(), t.lru, it->second);
            return it->second->line;
        }
        if (t.lru.size() >= kCacheSize) {
            auto& last = t.lru.back();
            t.index.erase(ThreadText::Key {last.font, last.text});
            ThreadText::Release(last.line);
            t.lru.pop_back();
        }
        t.lru.push_front(ThreadText::Entry {font.serial, std::u16string(key), LineLayout {}});
        entry = &t.lru.front();
        t.index.emplace(ThreadText::Key {font.serial, entry->text}, t.lru.begin());
    }
    ThreadText::Entry& e = *entry;

    // Source text is mostly printable ASCII: its glyphs come from the table.
    if (count > 0 && PrintableAscii(e.text.data(), count)) {
        const ThreadText::AsciiGlyphs& table = AsciiGlyphsOf(t, font.serial, desc);
        if (table.usable) {
            PangoGlyphString* gs = pango_glyph_string_new();
            pango_glyph_string_set_size(gs, count);
            e.line.advances.assign(static_cast<size_t>(count), 0);
            int total = 0;
            for (int i = 0; i < count; ++i) {
                gs->glyphs[i] = table.glyph[e.text[static_cast<size_t>(i)] - 0x20];
                gs->log_clusters[i] = i;
                const int px = static_cast<int>(std::lround(gs->glyphs[i].geometry.width / double(PANGO_SCALE)));
                e.line.advances[static_cast<size_t>(i)] = px;
                total += px;
            }
            e.line.glyphs = gs;
            e.line.glyphFont = table.font;
            e.line.width = total;
            return e.line;
        }
    }

    std::vector<int> unitToByte;
    std::string utf8 = ToUtf8(e.text.data(), count, unitToByte);
    PangoLayout* layout = NewPlainLayout(t, desc);
    pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
    e.line.layout = layout;

    // Per-unit advances from the glyph clusters.
    std::vector<int> byteAdvance(utf8.size() + 1, 0);
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
    int total = 0;
    if (line) {
        for (GSList* r = line->runs; r; r = r->next) {
            auto* run = static_cast<PangoGlyphItem*>(r->data);
            PangoGlyphString* gs = run->glyphs;
            int offset = run->item->offset;
            for (int g = 0; g < gs->num_glyphs; ++g) {
                int b = offset + gs->log_clusters[g];
                byteAdvance[static_cast<size_t>(b)] += gs->glyphs[g].geometry.width;
            }
        }
    }
    e.line.advances.assign(static_cast<size_t>(count), 0);
    for (int i = 0; i < count; ++i) {
        int b = unitToByte[i];
        if (i > 0 && unitToByte[i - 1] == b) continue; // low surrogate
        // Each character on its own (hinted advances are whole pixels).
        int px = static_cast<int>(std::lround(byteAdvance[b] / double(PANGO_SCALE)));
        e.line.advances[i] = px;
        total += px;
    }
    e.line.width = total;
    return e.line;
}

bool PrintableAsciiAdvances(Font& font, const char16_t* text, int count, int* advances)
{
    if (count <= 0 || !PrintableAscii(text, count)) return false;
    ThreadText& t = thread();
    const ThreadText::AsciiGlyphs& table = AsciiGlyphsOf(t, font.serial, font.Description());
    if (!table.usable) return false;
    for (int i = 0; i < count; ++i) advances[i] = table.width[text[i] - 0x20];
    return true;
}

void ShowLine(cairo_t* cr, const LineLayout& line, double x, double y, const double* dx, int count)
{
    if (line.glyphs) {
        // One glyph per unit: each at its advance, or at the program's.
        PangoGlyphString* gs = pango_glyph_string_copy(line.glyphs);
        const int n = std::min(count, gs->num_glyphs);
        double pen = 0;
        for (int i = 0; i < gs->num_glyphs; ++i) {
            const double advance = dx && i < n ? dx[i] : line.advances[static_cast<size_t>(i)];
            const double next = pen + advance;
            gs->glyphs[i].geometry.width = static_cast<int>(std::lround(next * PANGO_SCALE)) -
                                           static_cast<int>(std::lround(pen * PANGO_SCALE));
            pen = next;
        }
        cairo_move_to(cr, x, y);
        pango_cairo_show_glyph_string(cr, line.glyphFont, gs);
        pango_glyph_string_free(gs);
        return;
    }
    PangoLayoutLine* pl = pango_layout_get_line_readonly(line.layout, 0);
    if (!pl) return;
    if (!dx) {
        cairo_move_to(cr, x, y);
        pango_cairo_show_layout_line(cr, pl);
        return;
    }
    // Place each glyph cluster at the program's advances: copy the runs'
    // glyph strings with widths rewritten, then show them.
    const char* text = pango_layout_get_text(line.layout);
    // Byte offset -> UTF-16 unit index.
    std::vector<int> byteToUnit;
    {
        int unit = 0;
        for (const char* p = text; *p;) {
            unsigned char c = static_cast<unsigned char>(*p);
            int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            for (int k = 0; k < len; ++k) byteToUnit.push_back(unit);
            unit += len == 4 ? 2 : 1;
            p += len;
        }
        byteToUnit.push_back(unit);
    }
    std::vector<double> unitX(static_cast<size_t>(count) + 1, 0);
    for (int i = 0; i < count; ++i) unitX[i + 1] = unitX[i] + dx[i];
    for (GSList* r = pl->runs; r; r = r->next) {
        auto* run = static_cast<PangoGlyphItem*>(r->data);
        PangoGlyphString* gs = pango_glyph_string_copy(run->glyphs);
        int offset = run->item->offset;
        // Start of the run in the dx space, then each cluster at its slot.
        int firstUnit = byteToUnit[static_cast<size_t>(offset + (gs->num_glyphs ? gs->log_clusters[0] : 0))];
        double runX = firstUnit <= count ? unitX[firstUnit] : unitX[count];
        double pen = runX;
        for (int g = 0; g < gs->num_glyphs; ++g) {
            int u = byteToUnit[static_cast<size_t>(offset + gs->log_clusters[g])];
            double slot = u <= count ? unitX[u] : unitX[count];
            bool lastOfCluster = g + 1 >= gs->num_glyphs || gs->log_clusters[g + 1] != gs->log_clusters[g];
            // Glyphs of one cluster keep their own widths; the last one
            // carries the cluster to the next slot.
            if (lastOfCluster) {
                int nu = g + 1 < gs->num_glyphs ? byteToUnit[static_cast<size_t>(offset + gs->log_clusters[g + 1])]
                                                : byteToUnit[static_cast<size_t>(offset + run->item->length)];
                double next = nu <= count ? unitX[nu] : unitX[count];
                gs->glyphs[g].geometry.width = static_cast<int>(std::lround((next - pen) * PANGO_SCALE));
                pen = next;
            } else {
                pen += gs->glyphs[g].geometry.width / double(PANGO_SCALE);
            }
            (void)slot;
        }
        cairo_move_to(cr, x + runX, y);
        pango_cairo_show_glyph_string(cr, run->item->analysis.font, gs);
        pango_glyph_string_free(gs);
    }
}

} // namespace vesk::gdi

#if defined(__SANITIZE_ADDRESS__)
// fontconfig keeps the element arrays of its patterns as offsets from the
// pattern rather than as pointers, so the leak checker cannot see that they
// are still in use by the font map's caches. Weak: a program with its own
// list keeps it (and should name fontconfig there too).
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
#endif
