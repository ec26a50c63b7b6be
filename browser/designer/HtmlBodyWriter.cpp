#include "browser/designer/HtmlBodyWriter.h"

#include "browser/designer/HtmlPieceSplitter.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f' || c == u'\v'; }

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// The engine ends lines with LF alone (a source may hold CR LF): every line
// break becomes CR LF.
std::u16string WithCrLf(std::u16string_view text)
{
    std::u16string out;
    out.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\r') {
            out += u"\r\n";
            if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        } else if (c == u'\n') {
            out += u"\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix)
{
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char16_t a = text[i];
        if (a >= u'A' && a <= u'Z') a = static_cast<char16_t>(a - u'A' + u'a');
        if (a != prefix[i]) return false;
    }
    return true;
}

} // namespace

void HtmlBodyWriter::SetTagNameCase(std::u16string& piece, bool upperCase)
{
    if (piece.empty() || piece[0] != u'<') return;
    size_t i = 0;
    while (i < piece.size() && !IsAsciiLetter(piece[i]) && !IsSpace(piece[i]) && piece[i] != u'>') ++i;
    if (i >= piece.size() || IsSpace(piece[i])) return;
    for (; i < piece.size() && piece[i] != u'>' && !IsSpace(piece[i]); ++i) {
        char16_t& c = piece[i];
        if (upperCase && c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
        else if (!upperCase && c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    }
}

std::u16string HtmlBodyWriter::RewritePiece(std::u16string_view piece, bool keepWhole, bool upperCaseTags)
{
    std::u16string out;
    if (keepWhole) {
        out = WithCrLf(piece);
        // The block's own end tag is markup, written in the tags' case.
        const size_t end = out.rfind(u"</");
        if (end != std::u16string::npos && end > 0) {
            size_t name = end + 2;
            while (name < out.size() && IsAsciiLetter(out[name])) ++name;
            size_t close = name;
            while (close < out.size() && IsSpace(out[close])) ++close;
            if (name > end + 2 && close + 1 == out.size() && out[close] == u'>') {
                std::u16string tag = out.substr(end);
                SetTagNameCase(tag, upperCaseTags);
                out.replace(end, tag.size(), tag);
            }
        }
    } else {
        out.reserve(piece.size() + 8);
        int count = 0;
        for (size_t i = 0; i < piece.size();) {
            const char16_t c = piece[i];
            if (c == u'\n' || (c == u'\r' && i + 1 < piece.size() && piece[i + 1] == u'\n')) {
                // A line break and the indentation after it go; two words it
                // separated keep one space between them.
                size_t j = i + (c == u'\r' ? 2 : 1);
                while (j < piece.size() && IsSpace(piece[j])) ++j;
                const bool wordBefore = !out.empty() && !IsSpace(out.back());
                const bool wordAfter = j < piece.size();
                if (wordBefore && wordAfter) {
                    out += u' ';
                    if (count > kWrapColumn) {
                        out += u"\r\n";
                        count = 0;
                    }
                }
                i = j;
                continue;
            }
            out += c;
            ++i;
            if (!IsSpace(c)) {
                ++count;
            } else if (count > kWrapColumn) {
                out += u"\r\n";
                count = 0;
            }
        }
    }
    SetTagNameCase(out, upperCaseTags);
    return out;
}

bool HtmlBodyWriter::Write(std::u16string_view pageHtml, bool upperCaseTags, bool sourceHasBody, std::u16string& out)
{
    out.clear();
    const std::vector<HtmlPieceSplitter::Piece> pieces = HtmlPieceSplitter::Split(pageHtml);
    const auto find = [&](size_t from, std::u16string_view start) {
        while (from < pieces.size() && !StartsWithNoCase(pieces[from].text, start)) ++from;
        return from;
    };
    const size_t body = find(0, u"<body");
    if (body == pieces.size()) return false;
    // The runs of pieces written, in order.
    std::vector<std::pair<size_t, size_t>> runs;
    if (sourceHasBody) {
        runs.push_back({body, pieces.size()});
    } else {
        // A source without a body gets what the page holds of it, without the
        // html, head and body tags the engine added: its doctype (the engine
        // adds none), what the engine put in the head (a fragment's leading
        // title, style sheets and scripts) and the body's content.
        if (!pieces.empty() && StartsWithNoCase(pieces[0].text, u"<!doctype")) out = pieces[0].text;
        const size_t head = find(0, u"<head");
        if (head < body) runs.push_back({head + 1, std::min(find(head, u"</head"), body)});
        size_t end = pieces.size();
        for (size_t i = pieces.size(); i > body + 1; --i)
            if (StartsWithNoCase(pieces[i - 1].text, u"</body")) {
                end = i - 1;
                break;
            }
        runs.push_back({body + 1, end});
    }
    bool inTextArea = false;
    for (const auto& [first, last] : runs)
        for (size_t i = first; i < last; ++i) {
            const HtmlPieceSplitter::Piece& piece = pieces[i];
            const bool isTag = !piece.text.empty() && piece.text[0] == u'<';
            // The text of a text area is its value: kept as it is, on the lines
            // of its tags, which no line break may be added to.
            const bool wasInTextArea = inTextArea;
            if (isTag) inTextArea = StartsWithNoCase(piece.text, u"<textarea");
            const bool areaValue = !isTag && inTextArea;
            const std::u16string text = RewritePiece(piece.text, piece.whole || areaValue, upperCaseTags);
            if (text.empty()) continue;
            // Each other piece starts a line of its own.
            const bool joined = wasInTextArea && (areaValue || StartsWithNoCase(piece.text, u"</textarea"));
            if (!joined && !out.empty() && !out.ends_with(u"\r\n")) out += u"\r\n";
            out += text;
        }
    return true;
}
