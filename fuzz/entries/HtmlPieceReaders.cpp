// The designer's exchange with the source: any text cut into pieces and any
// page written back. The pieces must make up the text exactly, and the
// written body must keep every character that is not white space.
#include "fuzz/FuzzEntries.h"

#include "browser/designer/HtmlBodyWriter.h"
#include "browser/designer/HtmlPieceSplitter.h"

#include <cstdlib>
#include <string>

namespace vesk::fuzz {

namespace {

size_t Solid(std::u16string_view text)
{
    size_t n = 0;
    for (char16_t c : text)
        if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n' && c != u'\f' && c != u'\v') ++n;
    return n;
}

} // namespace

int HtmlPieces(const std::uint8_t* data, std::size_t size)
{
    // Bytes taken as characters (Latin-1): every text is a possible one.
    std::u16string text(data, data + size);
    std::u16string joined;
    for (const auto& piece : HtmlPieceSplitter::Split(text)) joined += piece.text;
    if (joined != text) std::abort();
    const HtmlPieceSplitter::Place body = HtmlPieceSplitter::BodyPlace(HtmlPieceSplitter::Split(text));
    if (body.line < -1 || body.column < 0 || size_t(body.column) > text.size()) std::abort();
    for (bool upper : {false, true}) {
        std::u16string out;
        if (!HtmlBodyWriter::Write(text, upper, true, out)) continue;
        // From its body on the page's visible characters all stay (only case and spacing change).
        size_t body = 0;
        for (const auto& piece : HtmlPieceSplitter::Split(text)) {
            if (HtmlPieceSplitter::IsBodyStart(piece.text)) break;
            body += piece.text.size();
        }
        if (Solid(out) != Solid(std::u16string_view(text).substr(body))) std::abort();
        // A fragment's text is the page's less the tags around it: never more.
        if (!HtmlBodyWriter::Write(text, upper, false, out) || Solid(out) > Solid(text)) std::abort();
    }
    return 0;
}

} // namespace vesk::fuzz
