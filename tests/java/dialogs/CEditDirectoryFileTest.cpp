// The value of "Edit Directory/File": picked files appended with ';' and a
// value split back into its parts, empty parts kept.
#include "java/dialogs/CEditDirectoryFile.h"

#include "platform/base/utf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks the two static text functions of the dialog, AppendPaths and SplitValue, so no window is
// opened. Both tests run a table and convert between UTF-8 and CString with N and W.
std::string N(const CString& text) { return vesk::Utf16ToUtf8(std::u16string(text.View())); }
CString W(const std::string& text) { return CString(vesk::Utf8ToUtf16(text).c_str()); }

TEST(EditDirectoryFileValue, ChosenFilesAreAppendedWithASemicolonBeforeEachUnlessTheTextIsEmpty)
{
    // The text's last character is not looked at: "/src;" still gets a semicolon before the new
    // path, which leaves an empty part between the two. Without chosen files the text stays as it
    // is.
    struct Case {
        const char* text;
        std::vector<const char*> chosen;
        const char* expected;
    } cases[] = {
        {"/src", {"/a/One.java", "/a/Two.java"}, "/src;/a/One.java;/a/Two.java"},
        {"", {"/a/One.java", "/a/Two.java"}, "/a/One.java;/a/Two.java"},
        {"/src;", {"/a/One.java"}, "/src;;/a/One.java"},
        {"/src", {}, "/src"},
    };
    for (const Case& c : cases) {
        std::vector<CString> chosen;
        for (const char* path : c.chosen) chosen.push_back(W(path));
        EXPECT_EQ(N(CEditDirectoryFile::AppendPaths(W(c.text), chosen)), c.expected) << c.text;
    }
}

TEST(EditDirectoryFileValue, TheValueSplitsAtEverySemicolonKeepingEmptyParts)
{
    // The number of parts is one more than the number of semicolons: "a;b;" has two and gives
    // three parts. An empty value therefore gives one empty part, not an empty list.
    struct Case {
        const char* value;
        std::vector<std::string> parts;
    } cases[] = {
        {"a;b;", {"a", "b", ""}},
        {";a", {"", "a"}},
        {"a;;b", {"a", "", "b"}},
        {"/only/one", {"/only/one"}},
        {"", {""}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> parts;
        for (const CString& part : CEditDirectoryFile::SplitValue(W(c.value))) parts.push_back(N(part));
        EXPECT_EQ(parts, c.parts) << c.value;
    }
}

} // namespace
