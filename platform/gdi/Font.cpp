/*
 * Turns a LOGFONTW into a Pango font description and into the metrics that GDI callers expect.
 * SubstituteFamily maps Windows face names to family lists, Description builds the Pango
 * description from such a list once, and Metrics measures that description and bends the result to
 * the requested width and height. Both results are cached under one mutex, so changes made to lf
 * after both are built go unnoticed.
 */
#include "platform/gdi/Font.h"

#include "platform/gdi/TextEngine.h"

#include "platform/base/utf.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace vesk::gdi {

namespace {

// Lowers ASCII letters only. A non-ASCII unit becomes '?', which keeps the string non-empty but
// matches no name in the table.
std::string Lower(const std::u16string& s)
{
    std::string out;
    for (char16_t c : s) {
        if (c == 0) break;
        out.push_back(c < 128 ? static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c) : '?');
    }
    return out;
}

} // namespace

// Tries the fixed table first, on the lowered name. An unlisted name is put ahead of a generic
// list picked by the pitch and family bits, and an empty name gets that list alone.
std::string Font::SubstituteFamily(const std::u16string& face, BYTE pitchAndFamily)
{
    static const char* kMono = "Liberation Mono,DejaVu Sans Mono,monospace";
    static const char* kSans = "DejaVu Sans,Liberation Sans,sans-serif";
    static const char* kArial = "Liberation Sans,DejaVu Sans,sans-serif";
    static const char* kSerif = "Liberation Serif,DejaVu Serif,serif";
    std::string f = Lower(face);
    struct Pair {
        const char* face;
        const char* family;
    };
    static const Pair kMap[] = {
        {"courier new", kMono}, {"courier", kMono}, {"fixedsys", "DejaVu Sans Mono,monospace"},
        {"terminal", "DejaVu Sans Mono,monospace"}, {"lucida console", "DejaVu Sans Mono,monospace"},
        {"consolas", "DejaVu Sans Mono,monospace"}, {"lucida sans typewriter", "DejaVu Sans Mono,monospace"},
        {"ms sans serif", kSans}, {"ms shell dlg", kSans}, {"ms shell dlg 2", kSans}, {"tahoma", kSans},
        {"verdana", kSans}, {"segoe ui", kSans}, {"system", kSans}, {"microsoft sans serif", kSans},
        {"arial", kArial}, {"helvetica", kArial}, {"times new roman", kSerif}, {"times", kSerif},
        {"ms serif", kSerif}, {"georgia", kSerif},
    };
    for (const Pair& p : kMap)
        if (f == p.face) return p.family;
    if (!f.empty()) {
        // A face fontconfig knows is used as it is, with a generic fallback.
        std::string name = vesk::Utf16ToUtf8(std::u16string_view(face.c_str()));
        // Commas separate families in a Pango list, so one inside the name would split it in two.
        for (char& c : name)
            if (c == ',') c = ' ';
        bool mono = (pitchAndFamily & 3) == FIXED_PITCH || (pitchAndFamily & 0xF0) == FF_MODERN;
        bool serif = (pitchAndFamily & 0xF0) == FF_ROMAN;
        return name + "," + (mono ? kMono : serif ? kSerif : kSans);
    }
    if ((pitchAndFamily & 3) == FIXED_PITCH || (pitchAndFamily & 0xF0) == FF_MODERN) return kMono;
    if ((pitchAndFamily & 0xF0) == FF_ROMAN) return kSerif;
    return kSans;
}

Font::Font()
    : serial([] {
          static std::atomic<uint64_t> next {1};
          return next++;
      }())
{
}

Font::~Font()
{
    if (desc_) pango_font_description_free(desc_);
}

PangoFontDescription* Font::Description()
{
    std::lock_guard<std::mutex> g(lock_);
    if (desc_) return desc_;
    // The name may fill all LF_FACESIZE units with no terminator, so the search is bounded by the
    // array.
    std::u16string face(lf.lfFaceName, std::find(lf.lfFaceName, lf.lfFaceName + LF_FACESIZE, u'\0'));
    std::string lower = Lower(face);
    // symbol gets its value during this first build, so read it after Description has run.
    if (lower == "marlett") symbol = SymbolFace::Marlett;
    else if (lower == "wingdings" || lower == "webdings" || lower == "symbol") symbol = SymbolFace::Wingdings;
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, SubstituteFamily(face, lf.lfPitchAndFamily).c_str());
    int weight = lf.lfWeight == FW_DONTCARE ? FW_NORMAL : std::clamp<int>(lf.lfWeight, 100, 1000);
    pango_font_description_set_weight(d, static_cast<PangoWeight>(weight));
    pango_font_description_set_style(d, lf.lfItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    // Height: negative = em size, positive = cell height (ascent + descent),
    // zero = the default size.
    int h = lf.lfHeight;
    double em;
    if (h < 0) em = -h;
    else if (h == 0) em = 16 * 0.8125; // a 16-pixel cell
    else {
        // Cell height -> em through the face's own ascent + descent ratio.
        pango_font_description_set_absolute_size(d, 100 * PANGO_SCALE);
        // If the cell measures 125 at an em of 100 pixels, the ratio is 1.25 and an lfHeight of 20
        // becomes an em of 16.
        CellMetrics m = MeasureCell(d);
        double ratio = m.height > 0 ? m.height / 100.0 : 1.15;
        em = h / ratio;
    }
    pango_font_description_set_absolute_size(d, std::max(1.0, em) * PANGO_SCALE);
    desc_ = d;
    return desc_;
}

const FontMetrics& Font::Metrics()
{
    // Description takes lock_ itself and std::mutex is not recursive, so it has to return before
    // the lock is taken here.
    PangoFontDescription* d = Description();
    std::lock_guard<std::mutex> g(lock_);
    if (haveMetrics_) return metrics_;
    FontMetrics& m = metrics_;
    static_cast<CellMetrics&>(m) = MeasureCell(d);
    double em = pango_font_description_get_size(d) / double(PANGO_SCALE);
    m.internalLeading = std::max(0, m.height - static_cast<int>(std::lround(em)));
    m.externalLeading = 0;
    if (lf.lfWidth > 0 && m.aveCharWidth > 0) {
        // Computed before aveCharWidth is overwritten: lfWidth 12 over a measured 8 gives 1.5, and
        // a maxCharWidth of 20 becomes 30.
        widthScale_ = static_cast<double>(lf.lfWidth) / m.aveCharWidth;
        m.aveCharWidth = lf.lfWidth;
        m.maxCharWidth = static_cast<int>(std::lround(m.maxCharWidth * widthScale_));
    }
    if (lf.lfHeight > 0 && m.height != lf.lfHeight) {
        // Keep the requested cell height exact; the difference goes to the descent.
        m.descent += lf.lfHeight - m.height;
        m.height = lf.lfHeight;
        m.descent = std::max(0, m.descent);
    }
    haveMetrics_ = true;
    return metrics_;
}

double Font::WidthScale()
{
    // Called for its side effect: widthScale_ is settled while the metrics are built.
    Metrics();
    return widthScale_;
}

} // namespace vesk::gdi
