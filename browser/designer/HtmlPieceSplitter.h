// Cuts an HTML text into the pieces the designer exchanges with the source:
// runs of text, tags, and blocks kept whole (comments, declarations, server
// and template blocks, scripts, style sheets and preformatted text).
#pragma once

#include <string>
#include <string_view>
#include <vector>

class HtmlPieceSplitter {
public:
    struct Piece {
        std::u16string_view text;
        // A block whose inside must not be touched (a comment, a server or
        // template block, a script, a style sheet, a <pre> block).
        bool whole = false;
    };

    // The pieces of `text` in order; together they are exactly the text. A
    // block whose end is missing runs to the end of the text.
    static std::vector<Piece> Split(std::u16string_view text);

    // Whether a piece begins with "<body" (any case).
    static bool IsBodyStart(std::u16string_view piece);
    // Where the first piece that begins with "<body" starts: its line (the
    // line breaks, CR LF or LF alone, before it) and the characters before
    // it on that line; line -1 when no piece does.
    struct Place {
        int line = -1;
        int column = 0;
    };
    static Place BodyPlace(const std::vector<Piece>& pieces);
};
