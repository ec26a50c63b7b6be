// Logical fonts and what they resolve to through Pango and fontconfig.
#pragma once

#include "platform/gdi/GdiObject.h"
#include "platform/gdi/gdidefs.h"

#include <cstdint>
#include <mutex>
#include <string>

typedef struct _PangoFontDescription PangoFontDescription;

namespace vesk::gdi {

// What stands in for the symbol faces that controls draw arrows and check
// marks with: their glyphs are drawn as vectors.
enum class SymbolFace { None, Marlett, Wingdings };

// What a face measures at a size (whole pixels).
struct CellMetrics {
    int ascent = 0;
    int descent = 0;
    int height = 0;
    int aveCharWidth = 0;
    int maxCharWidth = 0;
    int underlinePos = 0; // below the baseline
    int underlineThickness = 1;
    int strikePos = 0; // above the baseline
    bool fixedPitch = false;
};

// The metrics GetTextMetrics reports for a logical font.
struct FontMetrics : CellMetrics {
    int internalLeading = 0;
    int externalLeading = 0;
};

class Font : public GdiObject {
public:
    ~Font() override;
    DWORD ObjectType() const override { return OBJ_FONT; }

    // The Pango description (family list after substitution, pixel size,
    // weight, style); made on first use.
    PangoFontDescription* Description();
    const FontMetrics& Metrics();
    // Horizontal stretch asked for by lfWidth (1 when it is 0): the given
    // average character width over the face's own.
    double WidthScale();
    // Family list handed to Pango for a face name of the program.
    static std::string SubstituteFamily(const std::u16string& face, BYTE pitchAndFamily);

    Font();
    LOGFONTW lf {};
    SymbolFace symbol = SymbolFace::None;
    // Unique per font object ever made: caches key on it, not on addresses.
    const uint64_t serial;
    // Angle of the text in tenths of a degree, counter-clockwise.
    int Escapement() const { return lf.lfEscapement; }

private:
    std::mutex lock_;
    PangoFontDescription* desc_ = nullptr;
    FontMetrics metrics_;
    bool haveMetrics_ = false;
    double widthScale_ = 1.0;
};

} // namespace vesk::gdi
