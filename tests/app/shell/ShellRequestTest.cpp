/*
 * Checks how the text of a request handed over by another instance becomes command-line settings.
 * ParseShellRequest reads the text, answers whether it is an open request, an exec request, a
 * malformed one or not ours, and fills the CEditorsCommandLineInfo it is given. The tests pair
 * that answer with the fields left behind, because the caller acts on both. A refused request must
 * leave nothing in them that could be carried out.
 */
#include "app/shell/CEditorsCommandLineInfo.h"
#include "app/shell/ShellRequest.h"

#include "platform/base/utf.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A row or column of -1 means the request named none. For kinds other than open, the file, row and
// column are not compared.
struct Case {
    const char16_t* text;
    ShellRequestKind kind;
    const char* file;
    int row, column;
};

TEST(ShellRequest, OpenRequestsAreParsedWithEverySeparatorChecked)
{
    using K = ShellRequestKind;
    // The numbers are optional from the right: a row may come without a column. A comma inside the
    // file name does not split it, as the quotes around it are part of the separator. The row
    // 99999999999 is refused because it does not fit a 32-bit int, whose largest value is
    // 2147483647.
    const Case cases[] = {
        {u"[open(\"/a/b.txt\")]", K::open, "/a/b.txt", -1, -1},
        {u"[open(\"/a/b.txt\",\"12\",\"5\")]", K::open, "/a/b.txt", 12, 5},
        {u"[open(\"/a/b.txt\",\"12\")]", K::open, "/a/b.txt", 12, -1},
        {u"[open(\"/a, b.txt\")]", K::open, "/a, b.txt", -1, -1},
        // Other letter case: looks like ours, is not carried out.
        {u"[OPEN(\"/a/b.txt\")]", K::malformed, "", -1, -1},
        // No closing quote, no end, junk after the quote, text past the end.
        {u"[open(\"/a/b.txt", K::malformed, "", -1, -1},
        {u"[open(\"", K::malformed, "", -1, -1},
        {u"[open(\"/a\")", K::malformed, "", -1, -1},
        {u"[open(\"/a\"xy)]", K::malformed, "", -1, -1},
        {u"[open(\"/a\")]trailing", K::malformed, "", -1, -1},
        {u"[open(\"\")]", K::malformed, "", -1, -1},
        {u"[open(\"/a\",\"x1\",\"2\")]", K::malformed, "", -1, -1},
        {u"[open(\"/a\",\"1\",\"\")]", K::malformed, "", -1, -1},
        {u"[open(\"/a\",\"99999999999\")]", K::malformed, "", -1, -1},
        {u"[open(\"/a\",\"1\",\"2\",\"3\")]", K::malformed, "", -1, -1},
        {u"[open(\"/a\",\"1\"", K::malformed, "", -1, -1},
        // Not ours at all: the framework's own requests.
        {u"[print(\"/a/b.txt\")]", K::notOurs, "", -1, -1},
        {u"[open(/a/b.txt)]", K::notOurs, "", -1, -1},
        {u"", K::notOurs, "", -1, -1},
    };
    for (const Case& c : cases) {
        // A new object for each case keeps a file name or row from an earlier request from passing
        // as the result of this one.
        CEditorsCommandLineInfo info;
        const std::string text = vesk::Utf16ToUtf8(c.text);
        EXPECT_EQ(ParseShellRequest(c.text, info), c.kind) << text;
        if (c.kind != K::open) {
            // Malformed requests and those not ours both end as FileDDE, so the return value is
            // what tells them apart.
            EXPECT_EQ(info.m_nShellCommand, CCommandLineInfo::FileDDE) << text;
            continue;
        }
        EXPECT_EQ(info.m_nShellCommand, CCommandLineInfo::FileOpen) << text;
        EXPECT_EQ(vesk::Utf16ToUtf8(info.m_strFileName.GetString()), c.file) << text;
        EXPECT_EQ(info.m_nRow, c.row) << text;
        EXPECT_EQ(info.m_nColumn, c.column) << text;
    }
    EXPECT_EQ(ParseShellRequest(nullptr, *std::make_unique<CEditorsCommandLineInfo>()), K::notOurs);
}

TEST(ShellRequest, ExecRequestsKeepQuotesInsideTheParameter)
{
    CEditorsCommandLineInfo info;
    // The quote after hi is followed by a comma and a space, not by the full "," separator, so it
    // stays in the parameter. The final "0" is the activation flag.
    ASSERT_EQ(ParseShellRequest(u"[exec(\"tool.js\",\"Run\",\"say \"hi\", there\",\"0\")]", info),
              ShellRequestKind::exec);
    // The command is FileNothing so that the script's name, which shares m_strFileName with open
    // requests, is not opened as a document. m_bExec marks it to be run instead.
    EXPECT_EQ(info.m_nShellCommand, CCommandLineInfo::FileNothing);
    EXPECT_EQ(info.m_bExec, 1);
    EXPECT_EQ(info.m_strFileName, CString(u"tool.js"));
    EXPECT_EQ(info.m_strMethod, CString(u"Run"));
    EXPECT_EQ(info.m_strParameter, CString(u"say \"hi\", there"));
    EXPECT_EQ(info.m_bActivate, 0);

    CEditorsCommandLineInfo empty;
    // An empty parameter is valid, unlike an empty file or method name, both of which are in the
    // malformed list below.
    ASSERT_EQ(ParseShellRequest(u"[exec(\"t.js\",\"F\",\"\",\"1\")]", empty), ShellRequestKind::exec);
    EXPECT_TRUE(empty.m_strParameter.IsEmpty());
    EXPECT_EQ(empty.m_bActivate, 1);

    // In the overlapping case the separator after F and the one before 1 would share a quote,
    // which leaves no room for a parameter between them.
    const char16_t* malformed[] = {
        u"[exec(\"t.js\",\"F\",\"p\")]",      // no flag
        u"[exec(\"t.js\",\"F\",\"p\",\"2\")]", // flag neither 0 nor 1
        u"[exec(\"t.js\",\"F\",\"1\")]",      // the parameter is not the flag
        u"[exec(\"t.js\",\"F\",\",\"1\")]",   // overlapping separators
        u"[exec(\"t.js\")]",
        u"[exec(\"\",\"F\",\"p\",\"1\")]",
        u"[exec(\"t.js\",\"\",\"p\",\"1\")]",
        u"[exec(\"t.js\",\"F\",\"p\",\"1\"",
        u"[EXEC(\"t.js\",\"F\",\"p\",\"1\")]",
    };
    for (const char16_t* text : malformed) {
        CEditorsCommandLineInfo bad;
        EXPECT_EQ(ParseShellRequest(text, bad), ShellRequestKind::malformed) << vesk::Utf16ToUtf8(text);
        // The flag must stay clear even when the file and method could be read before the error
        // was met.
        EXPECT_EQ(bad.m_bExec, 0);
    }
}

} // namespace
