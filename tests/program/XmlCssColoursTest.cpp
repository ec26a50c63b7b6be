// XML files and stand-alone style sheets open coloured: the XML file as a
// page under the XML rules (element names in the XML tag colour, comments
// green), the style sheet with the CSS lists of a page's style block. Text
// that is no markup and no listed word stays plain.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace progtest;

namespace {

class XmlCssColoursTest : public ProgramTest {};

TEST_F(XmlCssColoursTest, XmlAndCssFilesOpenColoured)
{
    struct File {
        const char* name;
        std::vector<const char*> lines;
        std::vector<bool> coloured; // per line
    } const files[] = {
        {"Note.xml",
         {"<note id=\"1\">", "plain words here", "<!-- a comment -->", "</note>"},
         {true, false, true, true}},
        {"Style.css", {"p { font-family: serif; }", "h1 h2 h3", "/* a comment */"}, {true, false, true}},
    };
    for (const File& f : files) {
        SCOPED_TRACE(f.name);
        std::string text;
        for (const char* line : f.lines) text += std::string(line) + "\n";
        const auto path = Program().AddDocument(f.name, text);
        const XWindow main = StartAndWaitForMainWindow({path.string()});
        ASSERT_NE(main, 0u) << Program().Diagnosis();
        ASSERT_TRUE(WaitUntil([&] { return TitleNames(main, f.name); })) << WindowTitle(main);
        SettleAfterStart(main);
        const std::string shotName = std::string("colours-") + f.name;
        // Right of the line numbers, which have a colour of their own; one
        // text line is 16 pixels high from the top of the editor.
        std::vector<int> counts(f.lines.size());
        const bool asExpected = WaitUntil([&] {
            const auto shot = Program().Shot(main, shotName);
            if (!shot) return false;
            bool all = true;
            for (size_t i = 0; i < f.lines.size(); ++i) {
                counts[i] = shot->SaturatedPixels(Rect{55, 80 + 16 * static_cast<int>(i), 300, 16});
                all = all && (f.coloured[i] ? counts[i] > 40 : counts[i] < 4);
            }
            return all;
        });
        KeepShot(shotName, "XmlCssColoursTest-" + std::string(f.name));
        std::string seen;
        for (size_t i = 0; i < f.lines.size(); ++i)
            seen += std::string(f.lines[i]) + ": " + std::to_string(counts[i]) + " coloured pixels, " +
                    (f.coloured[i] ? "coloured" : "plain") + " expected\n";
        EXPECT_TRUE(asExpected) << seen;
        ASSERT_TRUE(Program().Terminate());
        EXPECT_EQ(Program().SanitizerReport(), "");
    }
}

} // namespace
