// The rules an HTML page's view applies over its lines and tags: which start
// and end tags pair with nothing, the element-aware bracket and tag matching
// (forward and backward through the document's outline), the server-script
// language of a file type, and where a page's words are spell-checked.
// Both the HTML editor view and tag hosts without a window use them.
#pragma once

#include "editor/lines/TextPosition.h"
#include "platform/base/CString.h"

#include <vector>

class CLineData;

// Type flag of an HTML document type: XML rules.
constexpr DWORD kHtmlXmlRules = 0x1;

// What decides that a tag text pairs with nothing: the excluded-tag lists
// and the document type's flag word.
struct HtmlUnpairedRules {
    const std::vector<CString>* openList = nullptr;
    const std::vector<CString>* closeList = nullptr;
    DWORD flags = 0;

    // A start tag's text from its '<' (length characters; the line may go on):
    // "<#" always; under XML rules "<!", "<?", "<%" and nothing else;
    // otherwise an open-list entry that the text begins with, case-blind,
    // ending there as a word ("<BR" takes "<BR>" and "<br/>", not "<BRX>").
    bool IsUnpairedOpen(const TCHAR* text, int length) const;
    // An end tag's text: "<#" always; nothing under XML rules; otherwise a
    // close-list entry that the text begins with, case-blind, ending there
    // as a word ("</P" takes "</p>", not "</PRE>").
    bool IsUnpairedEnd(const TCHAR* text, int length) const;
};

// 0 JavaScript; 3 when the filter extension contains "jsp"; 1 when it
// contains "asp" (asked second, so both give 1).
int ServerLanguageOfFilter(const CString& filterExt);

// Forward from the character after `from` (the line's last character when
// `from` lies beyond it), then line after line in document order, each from
// its first non-blank character. A text beginning with `close` that is not
// unpaired ends the search at depth 1 (`to` just after it) or lowers the
// depth; an unpaired one counts nothing. Otherwise a text beginning with
// `open` raises the depth unless it is unpaired. Texts compare case-blind.
// Single bracket characters ('<' with '>') pair by themselves: the unpaired
// tests apply when either text is longer (an element's "<" with "</").
bool HtmlMatchForward(CLineData* line, LPCTSTR open, LPCTSTR close, int from, TextPosition* to, int depth,
                      const HtmlUnpairedRules& rules);
// Backward from the character before `from` (from the last character of the
// previous line with text when `from` is at column 0), line by line in
// reverse document order, not below `limit` (the document's start when its
// line is negative or when it is not before `from`). Blanks are passed; a
// `close` text raises the depth unless unpaired, an `open` text lowers it
// unless unpaired, and at depth 1 the open text is the match (`found`).
// `depth` is in and out.
bool HtmlMatchBackward(CLineData* line, LPCTSTR open, LPCTSTR close, TextPosition limit, int from,
                       TextPosition* found, int* depth, const HtmlUnpairedRules& rules);

// The three spelling switches a page's words are checked by.
struct HtmlSpellingSwitches {
    bool checkTags = false;
    bool checkCode = false;
    bool checkComments = true;
};

// Whether the word at (line, position) is spell-checked: page text always;
// text in markup (tag names, attributes, their strings) by "CheckTags",
// in script code by "CheckCode"; a comment only when the tag or code switch
// and "CheckComments" are both on. The line's tags and colours must be
// up to date.
bool HtmlIsSpellCheckedAt(CLineData* line, int position, const HtmlSpellingSwitches& switches);
