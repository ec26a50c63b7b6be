// How the shipped HTML validation script reads the checker's report: each
// finding of tidy's (lines captured from Debian's tidy 5.6) becomes a line
// the output panel locates at the page's line with the column kept in its
// text, other lines stay as they are, and the summary counts in tidy's words;
// a check that Tools/Stop cut short gives no summary.
#include "scripting/HostScriptData.h"

#include "app/shell/AppFolders.h"
#include "platform/base/utf.h"
#include "platform/com/objbase.h"
#include "platform/com/oleauto.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using vesk::Utf16ToUtf8;
using vesk::Utf8ToUtf16;

class HtmlValidateScriptTest : public ::testing::Test {
protected:
    void SetUp() override { CoInitialize(nullptr); }
    void TearDown() override
    {
        ReleaseThreadScripts();
        CoUninitialize();
    }
    // ReportText(report, page, stopped) of the shipped script.
    static std::string Report(const std::string& report, const std::string& page, bool stopped = false)
    {
        const std::u16string script =
            Utf8ToUtf16((std::filesystem::path(VESK_SOURCE_DIR) / "res/Tools/Html/validate.script").string());
        VARIANT args[3];
        for (VARIANT& a : args) VariantInit(&a);
        // Last argument first, as dispatch calls take them.
        V_VT(&args[0]) = VT_BOOL;
        V_BOOL(&args[0]) = stopped ? VARIANT_TRUE : VARIANT_FALSE;
        V_VT(&args[1]) = VT_BSTR;
        V_BSTR(&args[1]) = SysAllocString(Utf8ToUtf16(page).c_str());
        V_VT(&args[2]) = VT_BSTR;
        V_BSTR(&args[2]) = SysAllocString(Utf8ToUtf16(report).c_str());
        VARIANT result;
        VariantInit(&result);
        const bool called = CallScriptFunction(script, u"ReportText", &result, args, 3);
        for (VARIANT& a : args) VariantClear(&a);
        std::string text = called && V_VT(&result) == VT_BSTR ? Utf16ToUtf8(V_BSTR(&result)) : "<no call>";
        VariantClear(&result);
        return text;
    }
};

TEST_F(HtmlValidateScriptTest, FindingsBecomeLocatedLinesAndTheSummaryCountsThem)
{
    struct Case {
        const char* what;
        std::string report;
        std::string lines;
    };
    const Case cases[] = {
        {"warnings only",
         "line 5 column 14 - Warning: unescaped & or unknown entity \"&nbsx\"\n"
         "line 4 column 1 - Warning: <span> proprietary attribute \"foo\"\n",
         "File \"/s/p.html\" Line 5: Warning: column 14 - unescaped & or unknown entity \"&nbsx\"\r\n"
         "File \"/s/p.html\" Line 4: Warning: column 1 - <span> proprietary attribute \"foo\"\r\n"
         "Tidy found 2 warnings and 0 errors!"},
        {"an error, a warning, and tidy's closing note kept as it is",
         "line 1 column 13 - Error: <foo> is not recognized!\r\n"
         "line 1 column 13 - Warning: discarding unexpected <foo>\r\n"
         "This document has errors that must be fixed before\r\n"
         "using HTML Tidy to generate a tidied up version.\r\n",
         "File \"/s/p.html\" Line 1: Error: column 13 - <foo> is not recognized!\r\n"
         "File \"/s/p.html\" Line 1: Warning: column 13 - discarding unexpected <foo>\r\n"
         "This document has errors that must be fixed before\r\n"
         "using HTML Tidy to generate a tidied up version.\r\n"
         "Tidy found 1 warning and 1 error!"},
        {"nothing found", "", "No warnings or errors were found."},
    };
    for (const Case& c : cases) EXPECT_EQ(Report(c.report, "/s/p.html"), c.lines) << c.what;
}

TEST_F(HtmlValidateScriptTest, AStoppedCheckListsWhatItFoundAndClaimsNothingOfTheRest)
{
    // Cut short by Tools/Stop, halfway through a line or before any finding:
    // no summary says the page is sound.
    EXPECT_EQ(Report("line 12 column 3 - Warning: missing </td>\nline 13 col", "/s/p.html", true),
              "File \"/s/p.html\" Line 12: Warning: column 3 - missing </td>\r\nline 13 col\r\n"
              "The check was stopped: tidy did not read the whole page");
    EXPECT_EQ(Report("", "/s/p.html", true), "The check was stopped: tidy did not read the whole page");
}

} // namespace
