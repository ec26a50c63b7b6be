/*
 * Checks the string helpers behind a file dialog's type list and typed name, on literals alone. A
 * filter string and an index give a pattern, the pattern gives a bare extension, and that
 * extension replaces the one on the name. The last test joins typed name, current path and dialog
 * folder into a save path.
 */
#include "app/documents/FileDialogNames.h"

#include "platform/base/utf.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string U8(const CString& s) { return vesk::Utf16ToUtf8(s.GetString()); }

TEST(FileDialogNames, TypeChangesRewriteTheExtensionOfTheTypedName)
{
    // Descriptions and patterns alternate, and an empty string ends the list. The index counts
    // pairs from 1: index 1 meets "*.java;*.jav" and yields its first pattern without the star.
    static const char16_t filter[] = u"Java\0*.java;*.jav\0All Files (*.*)\0*.*\0Make\0Makefile\0\0";
    EXPECT_EQ(U8(FilterPatternAt(filter, 1)), ".java");
    EXPECT_EQ(U8(FilterPatternAt(filter, 2)), ".*");
    EXPECT_EQ(U8(FilterPatternAt(filter, 3)), "");  // no dot
    EXPECT_EQ(U8(FilterPatternAt(filter, 4)), "");  // past the end
    EXPECT_EQ(U8(FilterPatternAt(filter, 0)), "");
    EXPECT_EQ(U8(FilterPatternAt(nullptr, 1)), "");

    EXPECT_EQ(U8(ExtensionOfPattern(u".java")), "java");
    // One unusable character spoils the whole extension: ".a b" gives "" rather than "a".
    for (const char16_t* broken : {u".*", u"", u".", u".a b", u".x#", u".%", u".a/b", u".a\\b"})
        EXPECT_EQ(U8(ExtensionOfPattern(broken)), "") << vesk::Utf16ToUtf8(broken);

    // To "All Files" and back: the extension goes, then comes again.
    CString name = NameWithExtension(u"Hello.java", ExtensionOfPattern(FilterPatternAt(filter, 2)));
    EXPECT_EQ(U8(name), "Hello");
    name = NameWithExtension(name, ExtensionOfPattern(FilterPatternAt(filter, 1)));
    EXPECT_EQ(U8(name), "Hello.java");
    // The dot in "a.b" belongs to the folder; cutting at the last dot of the whole path would turn
    // "a.b/Hello" into "a.java".
    EXPECT_EQ(U8(NameWithExtension(u"a.b/Hello.txt", u"java")), "a.b/Hello.java");
    EXPECT_EQ(U8(NameWithExtension(u"a.b/Hello", u"java")), "a.b/Hello.java");
}

TEST(FileDialogNames, SavePatternsAndTheSaveButtonsExtension)
{
    // The first extension wins, gaining a dot if it has none; where nothing usable is left, a lone
    // "." remains.
    const std::pair<const char16_t*, const char*> patterns[] = {
        {u".java;.jav", ".java"}, {u"java", ".java"}, {u".c h", ".c"}, {u".htm*", ".htm"}, {u"*.*", "."},
        {u"", "."},
    };
    for (const auto& [ext, cut] : patterns) EXPECT_EQ(U8(SaveFilterExtension(ext)), cut) << cut;
    EXPECT_EQ(U8(SaveButtonExtension(u".java")), "java");
    EXPECT_EQ(U8(SaveButtonExtension(u"java")), "java");
    EXPECT_EQ(U8(SaveButtonExtension(u"")), "");
}

TEST(FileDialogNames, TheTypedNameIsNeverDroppedWhileSuccessIsReported)
{
    struct Case {
        const char16_t* typed;
        const char16_t* current;
        const char16_t* folder;
        bool ok;
        const char* after;
    };
    const Case cases[] = {
        {u"New.java", u"/p/src/Old.java", u"/dlg", true, "/p/src/New.java"},
        {u"New.java", u"/Old.java", u"/dlg", true, "/New.java"},
        {u"New.java", u"C:\\p\\Old.java", u"/dlg", true, "C:\\p\\New.java"},
        // A current name without a folder: the dialog's folder, not the old name.
        {u"New.java", u"Untitled", u"/dlg", true, "/dlg/New.java"},
        {u"New.java", u"", u"/dlg/", true, "/dlg/New.java"},
        {u"New.java", u"Untitled", u"", false, "Untitled"},
        // A name with a drive colon or a separator is taken whole.
        {u"/x/y.txt", u"/p/Old.java", u"/dlg", true, "/x/y.txt"},
        {u"sub\\y.txt", u"/p/Old.java", u"/dlg", true, "sub\\y.txt"},
        {u"c:y.txt", u"/p/Old.java", u"/dlg", true, "c:y.txt"},
        {u"", u"/p/Old.java", u"/dlg", false, "/p/Old.java"},
    };
    for (const Case& c : cases) {
        // The same string carries the current path in and the result out, so a failed call must
        // leave it unchanged, as "Untitled" with no folder shows.
        CString name(c.current);
        EXPECT_EQ(CompleteSavePath(c.typed, c.folder, name), c.ok) << vesk::Utf16ToUtf8(c.typed);
        EXPECT_EQ(U8(name), c.after) << vesk::Utf16ToUtf8(c.current);
    }
}

} // namespace
