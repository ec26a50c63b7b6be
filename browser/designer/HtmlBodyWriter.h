// Turns the HTML of an edited page into the source text that replaces the
// source from the line of its body on: the page's body and what follows it,
// one piece to a line, text rejoined and long runs wrapped, blocks whose
// layout matters (scripts, style sheets, preformatted text, comments, server
// blocks, the text of a text area) kept as they are, tag names in one case.
#pragma once

#include <string>
#include <string_view>

class HtmlBodyWriter {
public:
    // A run of text wraps after the first white space that follows more than
    // this many characters that are not white space.
    static constexpr int kWrapColumn = 60;

    // The source text for the page's HTML, with CR LF line ends. With
    // `sourceHasBody` the page's body tag and what follows it; without it
    // (the source was a fragment the engine completed) the page's doctype,
    // what is inside its head and what is inside its body, without the
    // tags the engine added. False, and nothing written, when the page has
    // no body.
    static bool Write(std::u16string_view pageHtml, bool upperCaseTags, bool sourceHasBody, std::u16string& out);

    // One piece as written back: a line break and the white space after it
    // go (one space stays between two words), a space after a long run ends
    // the line; a kept block only gets CR LF line ends. A tag's name takes
    // the case asked for unless white space follows its punctuation.
    static std::u16string RewritePiece(std::u16string_view piece, bool keepWhole, bool upperCaseTags);
    static void SetTagNameCase(std::u16string& piece, bool upperCase);
};
