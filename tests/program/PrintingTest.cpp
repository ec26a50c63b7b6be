// Printing from the running program: Ctrl+P on an open file shows the print
// dialog, OK prints to the PDF printer, and the PDF file in the documents
// folder has the document's pages with their headers.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

using namespace progtest;

namespace {

class PrintingTest : public ProgramTest {
protected:
    std::filesystem::path DocumentsDir() { return Program().Root() / "home" / "Documents"; }
    // The PDF files the program printed.
    std::vector<std::filesystem::path> PrintedFiles()
    {
        std::vector<std::filesystem::path> found;
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(DocumentsDir(), ignored))
            if (entry.path().extension() == ".pdf") found.push_back(entry.path());
        return found;
    }
};

// The text of each page of a PDF file.
std::vector<std::string> PageTexts(const std::filesystem::path& pdf)
{
    const CommandResult text = RunTool({"pdftotext", "-layout", pdf.string(), "-"});
    std::vector<std::string> pages;
    if (!text.Ok()) return pages;
    std::string page;
    for (char c : text.out) {
        if (c == '\f') {
            pages.push_back(page);
            page.clear();
        } else {
            page.push_back(c);
        }
    }
    return pages;
}

} // namespace

TEST_F(PrintingTest, CtrlPPrintsTheOpenFileToAPdfWithAHeaderOnEveryPage)
{
    ASSERT_TRUE(RunTool({"pdftotext", "-v"}).exitCode >= 0) << "poppler-utils (tools/install-deps) is needed";
    std::string text;
    for (int i = 0; i < 150; ++i) text += "printed line " + std::to_string(i) + "\n";
    const auto file = Program().AddDocument("Printed.txt", text);
    const XWindow main = StartAndWaitForMainWindow({file.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Printed.txt") != std::string::npos; }));
    SettleAfterStart(main);

    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+p"));
    const XWindow dialog = WaitForWindowByTitle("^Print$");
    ASSERT_NE(dialog, 0u) << "no print dialog";
    Program().Shot(dialog, "print-dialog");
    ASSERT_TRUE(FocusWindow(dialog));
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^Print$"));

    // The job ends with the Printing window gone and the file complete.
    std::vector<std::string> pages;
    ASSERT_TRUE(WaitUntil([&] {
        const auto files = PrintedFiles();
        if (files.size() != 1) return false;
        pages = PageTexts(files[0]);
        return !pages.empty() && FindWindowsByTitle("^Printing$").empty();
    })) << "no PDF in " << DocumentsDir();
    ASSERT_EQ(pages.size(), 3u);
    for (size_t i = 0; i < pages.size(); ++i) {
        const std::string head = pages[i].substr(0, pages[i].find('\n'));
        EXPECT_NE(head.find("Printed.txt - page " + std::to_string(i + 1) + " of 3, "), std::string::npos) << head;
    }
    const std::regex line(R"(printed line (\d+))");
    int next = 0;
    for (const std::string& page : pages)
        for (std::sregex_iterator it(page.begin(), page.end(), line), end; it != end; ++it, ++next)
            EXPECT_EQ(std::stoi((*it)[1]), next);
    EXPECT_EQ(next, 150);

    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("alt+f"));
    ASSERT_TRUE(Key("x"));
    const auto code = Program().WaitForExit();
    ASSERT_TRUE(code);
    EXPECT_EQ(*code, 0) << Program().Stderr();
    EXPECT_EQ(Program().SanitizerReport(), "");
}
