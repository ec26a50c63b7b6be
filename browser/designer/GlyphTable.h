// The designer's tag glyphs: the images of a folder named after the tag, the
// kind ("bgn" begin, "end" end, in any case) and two two-digit numbers, the
// width and the height, as "tablebgn2016.gif" (the table's begin glyph, 20
// by 16 pixels).
#pragma once

#include "platform/html/DesignGlyphs.h"

#include <string_view>
#include <vector>

class GlyphTable {
public:
    // The glyph a file name stands for; false for a name too short for its
    // parts, of another kind or with a size that is not two digits each.
    static bool ParseName(std::u16string_view fileName, vesk::html::DesignGlyphs::Glyph& glyph);
    // The glyphs of the folder's "*.gif" files (not folders), by name.
    static std::vector<vesk::html::DesignGlyphs::Glyph> Load(const std::u16string& folder);
};
