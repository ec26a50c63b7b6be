// The captions of the child frames' window tabs: the single view frame's
// and the editor frame's forms side by side, shortened in the middle when
// the abbreviation length asks for it.
#include "mainframe/frames/ChildFrameCaptions.h"

#include "platform/base/utf.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string U8(const CString& s) { return vesk::Utf16ToUtf8(s.View()); }

} // namespace

TEST(ChildFrameCaptions, AbbreviateMiddleKeepsTheHeadAndTailOfLongTexts)
{
    // One text below the length of 30 and one above it, so the same limit shows both outcomes. The
    // 40 characters are all distinct, which lets an expected result reveal exactly which
    // characters were dropped.
    const std::string twentyFive = "abcdefghijklmnopqrstuvwxy";
    const std::string forty = "0123456789abcdefghijklmnopqrstuvwxyzABCD";
    // Two thirds of the length go to the head and one third to the tail, with two dots between
    // them. Length 9 keeps 6 and 3 characters and gives 11 in all; length 30 keeps 20 and 10 and
    // gives 32. The dots come on top of the length, so the 31-character text loses only its "k"
    // and comes out one character longer than it was.
    const struct {
        int length;
        std::string text, expected;
    } cases[] = {
        {-1, forty, forty},
        {8, forty, forty}, // 8 and less never shorten
        {9, forty, "012345..BCD"},
        {30, twentyFive, twentyFive},
        {30, forty, "0123456789abcdefghij..uvwxyzABCD"},
        {30, forty.substr(0, 30), forty.substr(0, 30)}, // exactly the length stays
        {30, forty.substr(0, 31), "0123456789abcdefghij..lmnopqrstu"},
    };
    for (const auto& c : cases) {
        // The text is shortened in place, so each row needs a fresh copy.
        CString text(vesk::Utf8ToUtf16(c.text).c_str());
        AbbreviateMiddle(text, c.length);
        EXPECT_EQ(U8(text), c.expected) << c.length << " on " << c.text;
    }
}

// The two forms differ in where the window number goes: before the extension in the single view
// frame and after it in the editor frame. Only the editor frame shows the alias, and only the
// single view frame falls back to the given text when title and path are both empty.
TEST(ChildFrameCaptions, BothFramesBuildTheirOwnFormFromTheSameParts)
{
    const struct {
        const char* what;
        const char* title;
        const char* path;
        const char* alias;
        const char* given;
        int number;
        bool modified, includeType;
        int length;
        const char* layout; // the single view frame's caption
        const char* pad;    // the editor frame's caption
    } cases[] = {
        {"plain", "index.html", "/w/index.html", "", "", 1, false, false, -1, "index", "index"},
        {"second window", "index.html", "/w/index.html", "", "", 2, false, false, -1, "index(2)", "index(2)"},
        {"second window, type shown, modified", "index.html", "/w/index.html", "", "", 2, true, true, -1,
         "index(2).html*", "index.html(2)*"},
        {"one star though the title has one", "index.html*", "/w/index.html", "", "", 1, true, true, -1,
         "index.html*", "index.html*"},
        {"type switch off", "notes.txt", "/w/notes.txt", "", "", 1, false, false, -1, "notes", "notes"},
        {"no extension, switch on", "Makefile", "/w/Makefile", "", "", 1, false, true, -1, "Makefile", "Makefile"},
        {"alias follows the name", "Main.java", "/w/Main.java", " [class]", "", 1, false, true, -1, "Main.java",
         "Main [class].java"},
        {"untitled: the given text up to '?'", "", "", "", "Untitled?query=1", 1, false, false, -1, "Untitled",
         ""},
        {"a new document is named by its title", "Untitled1", "", "", "", 1, true, true, -1, "Untitled1*",
         "Untitled1*"},
        {"long name cut in the middle", "averyveryverylongfilename_0123456789.txt",
         "/w/averyveryverylongfilename_0123456789.txt", "", "", 1, true, true, 30,
         "averyveryverylongfil..56789.txt*", "averyveryverylongfil..56789.txt*"},
    };
    for (const auto& c : cases) {
        ChildCaptionParts parts;
        parts.title = vesk::Utf8ToUtf16(c.title).c_str();
        parts.path = vesk::Utf8ToUtf16(c.path).c_str();
        parts.alias = vesk::Utf8ToUtf16(c.alias).c_str();
        parts.given = vesk::Utf8ToUtf16(c.given).c_str();
        parts.windowNumber = c.number;
        parts.modified = c.modified;
        parts.includeFileType = c.includeType;
        // The cut comes last, over the finished caption. The long name with ".txt" and the star
        // has 41 characters; its last 10 are "56789.txt*", so the star counts as part of the tail.
        parts.abbreviationLength = c.length;
        EXPECT_EQ(U8(LayoutFrameCaption(parts)), c.layout) << c.what;
        EXPECT_EQ(U8(PadFrameCaption(parts)), c.pad) << c.what;
    }
}
