// Tag glyphs on a browser control's edited pages: a small image shown before
// (a begin glyph) or after (an end glyph) every element of a tag, at the
// glyph's size, so the page's structure can be seen while it is designed.
// The glyphs are the layer's own decoration: no part of the page's HTML.
#pragma once

#include <string>
#include <vector>

namespace vesk::html {

class WebBrowserControl;

class DesignGlyphs {
public:
    enum Kind { Begin = 0, End = 1 };
    struct Glyph {
        std::u16string tag; // an element name (letters, digits, '-' and '_')
        int kind = Begin;
        int width = 0, height = 0;
        std::u16string image; // the image file's path
    };

    // Shows these glyphs from now on (none: no glyphs). Glyphs of another
    // kind, without a size or with a tag name of other characters are left out.
    static void Show(WebBrowserControl& control, const std::vector<Glyph>& glyphs);
};

} // namespace vesk::html
