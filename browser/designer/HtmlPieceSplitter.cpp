/*
 * Cuts the text in one pass from left to right: at each position it takes either the run up to the
 * next "<", a block matched by the rule table, or a plain tag up to ">". The pieces are views into
 * the caller's text, so that text must outlive them. BodyPlace counts through the pieces from the
 * first one, so it needs the whole list that Split returned, in order.
 */
#include "browser/designer/HtmlPieceSplitter.h"

namespace {

char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool StartsWith(std::u16string_view text, size_t at, std::u16string_view prefix, bool exactCase)
{
    // `at` must not exceed the text's size, or the unsigned subtraction wraps round and the length
    // check passes.
    if (text.size() - at < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        const char16_t a = text[at + i], b = prefix[i];
        if (exactCase ? a != b : Lower(a) != Lower(b)) return false;
    }
    return true;
}

// The position after `end` found from `from` on (any case); the text's end
// when it is missing.
size_t After(std::u16string_view text, size_t from, std::u16string_view end)
{
    for (size_t i = from; i + end.size() <= text.size(); ++i)
        if (StartsWith(text, i, end, false)) return i + end.size();
    return text.size();
}

// After `end`, then after the next ">".
size_t AfterEndTag(std::u16string_view text, size_t from, std::u16string_view end)
{
    const size_t at = After(text, from, end);
    // With no end tag the block takes the rest of the text.
    return at >= text.size() ? text.size() : After(text, at, u">");
}

// `exactCase` applies to `start` alone; `end` is found in any case. "<pre " and "<pre>" are
// separate rules so that a longer name such as "<preview>" is not taken for preformatted text.
struct Rule {
    std::u16string_view start;
    bool exactCase;
    std::u16string_view end;
    bool endTag; // `end`, then the next ">"
    bool whole;
};

// Searched in order: the first rule whose start matches decides.
constexpr Rule kRules[] = {
    {u"<!--", true, u"-->", false, true},
    {u"<!DOCTYPE", true, u">", false, false},
    {u"<![", false, u"]>", false, true},
    {u"<%", true, u"%>", false, true},
    {u"<?", false, u"?>", false, true},
    {u"<#", false, u"#>", false, true},
    {u"<jsp", false, u"</jsp", true, true},
    {u"<script", false, u"</script", true, true},
    {u"<lxslt:script", false, u"</lxslt:script", true, true},
    {u"<msxsl:script", false, u"</msxsl:script", true, true},
    {u"<server", false, u"</server", true, true},
    {u"<webacc", false, u"</webaccess", true, true},
    {u"<style", false, u"</style", true, true},
    {u"<pre ", false, u"</pre", true, true},
    {u"<pre>", false, u"</pre", true, true},
};

} // namespace

std::vector<HtmlPieceSplitter::Piece> HtmlPieceSplitter::Split(std::u16string_view text)
{
    std::vector<Piece> pieces;
    size_t at = 0;
    while (at < text.size()) {
        if (text[at] != u'<') {
            const size_t next = text.find(u'<', at);
            const size_t end = next == std::u16string_view::npos ? text.size() : next;
            pieces.push_back({text.substr(at, end - at), false});
            at = end;
            continue;
        }
        size_t end = 0;
        bool whole = false;
        bool matched = false;
        for (const Rule& rule : kRules) {
            if (!StartsWith(text, at, rule.start, rule.exactCase)) continue;
            // The search starts behind the opening, so in "<!-->" the opening's dashes do not also
            // close the comment.
            const size_t from = at + rule.start.size();
            end = rule.endTag ? AfterEndTag(text, from, rule.end) : After(text, from, rule.end);
            whole = rule.whole;
            matched = true;
            break;
        }
        // A lone "<" at the end gives a piece of one character, so the loop still advances.
        if (!matched) end = After(text, at + 1, u">");
        pieces.push_back({text.substr(at, end - at), whole});
        at = end;
    }
    return pieces;
}

bool HtmlPieceSplitter::IsBodyStart(std::u16string_view piece) { return StartsWith(piece, 0, u"<body", false); }

HtmlPieceSplitter::Place HtmlPieceSplitter::BodyPlace(const std::vector<Piece>& pieces)
{
    Place at{0, 0};
    for (const Piece& piece : pieces) {
        if (IsBodyStart(piece.text)) return at;
        for (char16_t c : piece.text) {
            if (c == u'\n') {
                ++at.line;
                at.column = 0;
            } else {
                ++at.column;
            }
        }
    }
    return Place{};
}
