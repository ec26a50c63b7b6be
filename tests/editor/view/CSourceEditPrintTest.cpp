// Printing a document to the PDF printer: the pages it takes, the header on
// each, every line exactly once (wrapped when long, numbered when numbers
// are shown), the selection's limits, the first page as an image, and a PDF
// file that cannot be written.
#include "tests/editor/view/SourceEditFixture.h"

#include "app/shared/EventScripts.h"
#include "app/shell/AppSettings.h"
#include "editor/document/CSourceDoc.h"
#include "editor/lines/MarginGlyphs.h"
#include "editor/view/CSourceEdit.h"
#include "editor/view/EditorMessages.h"
#include "scripting/HostScriptData.h"

#include "platform/com/objbase.h"
#include "platform/display/HeadlessTest.h"
#include "platform/gdi/printing.h"
#include "platform/mfc/afxres.h"
#include "platform/win/commdlg/commdlg.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <regex>
#include <sstream>

namespace test = vesk::display::test;

namespace {

std::string g_output;
std::string ResolveOutput(LPCWSTR, LPCWSTR) { return g_output; }

// The standard output of a command line.
std::string RunCommand(const std::string& command)
{
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

// The text of each page of a PDF file.
std::vector<std::string> PdfPageTexts(const std::string& path)
{
    std::vector<std::string> pages;
    const std::string text = RunCommand("pdftotext -layout '" + path + "' - 2>/dev/null");
    std::string page;
    for (char c : text) {
        if (c != '\f') {
            page.push_back(c);
            continue;
        }
        pages.push_back(page);
        page.clear();
    }
    return pages;
}

// A page of the PDF as a grey image: width, height and one byte a pixel.
struct Gray {
    int width = 0, height = 0;
    std::string pixels;
    bool Dark(int x, int y) const { return static_cast<unsigned char>(pixels[size_t(y) * width + x]) < 128; }
};

Gray Rasterise(const std::string& pdf, int page, const std::string& pngOut)
{
    const std::string p = std::to_string(page);
    RunCommand("pdftoppm -png -r 48 -f " + p + " -l " + p + " -singlefile '" + pdf + "' '" + pngOut + "'");
    const std::string pgm = RunCommand("pdftoppm -gray -r 48 -f " + p + " -l " + p + " -singlefile '" + pdf + "'");
    Gray image;
    std::istringstream in(pgm);
    std::string magic;
    int maxValue = 0;
    if (!(in >> magic >> image.width >> image.height >> maxValue) || magic != "P5") return {};
    in.get();
    image.pixels.assign(std::istreambuf_iterator<char>(in), {});
    if (image.pixels.size() < size_t(image.width) * image.height) return {};
    return image;
}

// A page of the PDF in colour at `dpi`: width, height and three bytes a pixel.
struct Rgb {
    int width = 0, height = 0;
    std::string pixels;
    const unsigned char* At(int x, int y) const
    {
        return reinterpret_cast<const unsigned char*>(pixels.data()) + (size_t(y) * width + x) * 3;
    }
    bool Dark(int x, int y) const { return At(x, y)[0] < 128 && At(x, y)[1] < 128 && At(x, y)[2] < 128; }
    bool Coloured(int x, int y) const
    {
        const unsigned char* p = At(x, y);
        return std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}) > 40;
    }
};

Rgb RasteriseColour(const std::string& pdf, int dpi)
{
    const std::string ppm = RunCommand("pdftoppm -r " + std::to_string(dpi) + " -f 1 -l 1 -singlefile '" + pdf + "'");
    Rgb image;
    std::istringstream in(ppm);
    std::string magic;
    int maxValue = 0;
    if (!(in >> magic >> image.width >> image.height >> maxValue) || magic != "P6") return {};
    in.get();
    image.pixels.assign(std::istreambuf_iterator<char>(in), {});
    if (image.pixels.size() < size_t(image.width) * image.height * 3) return {};
    return image;
}

// A word of a PDF page and its box in points.
struct Word {
    std::string text;
    double xMin, yMin, xMax, yMax;
};

std::vector<Word> PageWords(const std::string& pdf, int page)
{
    const std::string p = std::to_string(page);
    const std::string boxes = RunCommand("pdftotext -bbox -f " + p + " -l " + p + " '" + pdf + "' -");
    const std::regex word(R"re(xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)<)re");
    std::vector<Word> words;
    for (std::sregex_iterator it(boxes.begin(), boxes.end(), word), end; it != end; ++it)
        words.push_back({(*it)[5], std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4])});
    return words;
}

// Answers the print dialog once it shows: the range button to choose (0
// keeps what it opened with); notes the button it opened with.
std::function<void(HWND)> g_answer;
void CALLBACK AnswerPrintDialog(HWND, UINT, UINT_PTR id, DWORD)
{
    HWND dialog = ::FindWindow(nullptr, u"Print");
    if (!dialog || !::IsWindowVisible(dialog)) return;
    ::KillTimer(nullptr, id);
    if (g_answer) g_answer(dialog);
    ::SendMessage(dialog, WM_COMMAND, IDOK, 0);
}

class SourceEditPrintTest : public SourceEditFixture {
protected:
    void SetUp() override
    {
        SourceEditFixture::SetUp();
        ASSERT_FALSE(RunCommand("command -v pdftotext pdftoppm").empty()) << "poppler-utils (tools/install-deps) is needed";
        savedNumbers_ = g_bShowLineNumbers;
        // The print commands wait for the program to have started.
        savedStarted_ = g_bStartupScriptDone;
        savedBlackAndWhite_ = g_bPrintInBlackAndWhite;
        savedFolding_ = g_bCodeFolding;
        g_bStartupScriptDone = 1;
        g_output = Path("out.pdf");
        vesk::gdi::SetPrintOutputResolver(&ResolveOutput);
    }
    void TearDown() override
    {
        vesk::gdi::SetPrintOutputResolver(nullptr);
        AfxSetMessageBoxHandler(nullptr);
        g_bShowLineNumbers = savedNumbers_;
        g_bStartupScriptDone = savedStarted_;
        g_bPrintInBlackAndWhite = savedBlackAndWhite_;
        g_bCodeFolding = savedFolding_;
        g_answer = nullptr;
        SourceEditFixture::TearDown();
    }
    // Lines "line 0" .. "line n-1".
    static std::string Lines(int n, int longLine = -1)
    {
        std::string text;
        for (int i = 0; i < n; ++i) {
            text += "line " + std::to_string(i);
            if (i == longLine)
                for (int k = 0; k < 40; ++k) text += " w" + std::to_string(k) + "abcdefgh";
            text += "\n";
        }
        return text;
    }
    // The file `name` shown in a view, titled and dated as the program opens it.
    bool ShowTitled(const std::string& name, const std::string& text)
    {
        if (!ShowFile(name, text, RUNTIME_CLASS(CSourceEdit))) return false;
        doc_->SetPathName(WidePath(name), FALSE);
        doc_->RecordFileTime(WidePath(name));
        return true;
    }
    // Through the print command, or the editor message that starts it.
    void PrintThroughDialog(std::function<void(HWND)> answer, UINT message = WM_COMMAND)
    {
        g_answer = std::move(answer);
        ::SetTimer(nullptr, 0, 10, AnswerPrintDialog);
        if (message == WM_COMMAND) view_->SendMessage(WM_COMMAND, ID_FILE_PRINT);
        else view_->SendMessage(message);
        test::PumpUntilIdle();
    }
    // The body lines "line N" printed, in order, over all pages.
    static std::vector<int> PrintedLines(const std::vector<std::string>& pages)
    {
        std::vector<int> lines;
        const std::regex line(R"((?:^|\s)line (\d+))");
        for (const std::string& page : pages)
            for (std::sregex_iterator it(page.begin(), page.end(), line), end; it != end; ++it)
                lines.push_back(std::stoi((*it)[1]));
        return lines;
    }

    int savedNumbers_ = 0;
    int savedStarted_ = 0;
    int savedBlackAndWhite_ = 0;
    int savedFolding_ = 0;
};

} // namespace

TEST_F(SourceEditPrintTest, ADocumentPrintsOnThreePagesWithHeadersAndEveryLineOnce)
{
    g_bShowLineNumbers = 1;
    ASSERT_NE(ShowTitled("Three.txt", Lines(150, 40)), false);
    const int column0 = view_->GetColumnZeroX();
    view_->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT);
    test::PumpUntilIdle();

    const std::vector<std::string> pages = PdfPageTexts(g_output);
    ASSERT_EQ(pages.size(), 3u);
    char year[8];
    const std::time_t now = std::time(nullptr);
    std::strftime(year, sizeof year, "%Y", std::localtime(&now));
    std::string title;
    for (char16_t c : std::u16string(static_cast<LPCTSTR>(doc_->GetTitle()))) title.push_back(static_cast<char>(c));
    ASSERT_NE(title.find("Three.txt"), std::string::npos);
    for (size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE("page " + std::to_string(i + 1));
        const std::string head = pages[i].substr(0, pages[i].find('\n'));
        // The title, the page of the count, and the file's date after them.
        EXPECT_EQ(head.find(title + " - page " + std::to_string(i + 1) + " of 3, "), head.find_first_not_of(' '))
            << head;
        EXPECT_NE(head.find(year), std::string::npos) << head;
    }
    // Every line once, in order, none lost between pages.
    std::vector<int> expected(150);
    for (int i = 0; i < 150; ++i) expected[i] = i;
    EXPECT_EQ(PrintedLines(pages), expected);
    // Numbers count from 1 beside their lines.
    const std::regex numbered(R"((\d+): +line (\d+))");
    int numberedLines = 0;
    for (const std::string& page : pages)
        for (std::sregex_iterator it(page.begin(), page.end(), numbered), end; it != end; ++it, ++numberedLines)
            EXPECT_EQ(std::stoi((*it)[1]), std::stoi((*it)[2]) + 1);
    EXPECT_EQ(numberedLines, 150);
    // The long line wraps onto rows of its own and loses nothing.
    std::string joined;
    for (const std::string& page : pages)
        for (char c : page)
            if (!std::isspace(static_cast<unsigned char>(c))) joined.push_back(c);
    std::string longText;
    for (int k = 0; k < 40; ++k) longText += "w" + std::to_string(k) + "abcdefgh";
    EXPECT_NE(joined.find(longText), std::string::npos);
    const size_t at = pages[0].find("w0abcdefgh");
    ASSERT_NE(at, std::string::npos);
    EXPECT_LT(pages[0].find('\n', at), pages[0].find("w39abcdefgh"));

    // The first page as an image: a rule under the header across the text
    // width, and nothing in the left margin.
    const Gray page = Rasterise(g_output, 1, Path("page1"));
    ASSERT_GT(page.width, 0);
    int ruleRow = -1;
    for (int y = 0; y < page.height / 6 && ruleRow < 0; ++y) {
        int dark = 0;
        for (int x = 0; x < page.width; ++x) dark += page.Dark(x, y);
        if (dark > page.width * 6 / 10) ruleRow = y;
    }
    EXPECT_GT(ruleRow, 0) << "no header rule";
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width / 20; ++x) ASSERT_FALSE(page.Dark(x, y)) << x << "," << y;
    // The screen goes on drawing as before.
    EXPECT_EQ(view_->GetColumnZeroX(), column0);
}

TEST_F(SourceEditPrintTest, PrintingTheSelectionStopsAtItsEnd)
{
    ASSERT_NE(ShowTitled("Sel.txt", Lines(20)), false);
    struct Case {
        const char* name;
        TextPosition from, to;
        bool chooseSelection;
        bool openedWithSelection;
        std::vector<int> lines;
    };
    const Case cases[] = {
        {"to the start of row 4", {3, 0}, {4, 0}, true, false, {3}},
        {"into row 4", {3, 0}, {4, 2}, true, false, {3, 4}},
        {"over several rows the dialog offers it", {3, 2}, {6, 0}, false, true, {3, 4, 5}},
        {"the whole document when All is kept", {3, 0}, {4, 2}, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(g_output.c_str());
        view_->SetSelectionRows(c.from, c.to);
        bool opened = false;
        PrintThroughDialog([&](HWND dialog) {
            opened = ::IsDlgButtonChecked(dialog, PRINT_SELECTION) == BST_CHECKED;
            EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dialog, PRINT_SELECTION)));
            if (c.chooseSelection) ::CheckRadioButton(dialog, PRINT_ALL, PRINT_PAGES, PRINT_SELECTION);
        });
        EXPECT_EQ(opened, c.openedWithSelection);
        const std::vector<std::string> pages = PdfPageTexts(g_output);
        ASSERT_EQ(pages.size(), 1u);
        std::vector<int> expected = c.lines;
        if (expected.empty())
            for (int i = 0; i < 20; ++i) expected.push_back(i);
        EXPECT_EQ(PrintedLines(pages), expected);
        EXPECT_NE(pages[0].substr(0, pages[0].find('\n')).find("Sel.txt - page 1 of 1, "), std::string::npos);
    }
}

TEST_F(SourceEditPrintTest, AnUnwritablePdfIsReportedAndTheNextPrintWorks)
{
    ASSERT_NE(ShowFile("Denied.txt", Lines(5), RUNTIME_CLASS(CSourceEdit)), nullptr);
    const int column0 = view_->GetColumnZeroX();
    std::vector<CString> texts;
    AfxSetMessageBoxHandler([&](HWND, LPCTSTR text, LPCTSTR, UINT) {
        texts.emplace_back(text ? text : u"");
        return IDOK;
    });
    g_output = Path("missing/folder/out.pdf");
    view_->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT);
    test::PumpUntilIdle();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], CString(u"Failed to start print job."));
    EXPECT_FALSE(std::filesystem::exists(g_output));
    EXPECT_EQ(view_->GetColumnZeroX(), column0);
    EXPECT_TRUE(frame_->IsWindowEnabled());

    // Nothing of the failed job is left behind: the next one prints.
    g_output = Path("again.pdf");
    view_->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT);
    test::PumpUntilIdle();
    EXPECT_EQ(texts.size(), 1u);
    EXPECT_EQ(PrintedLines(PdfPageTexts(g_output)), (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(SourceEditPrintTest, AHeaderScriptGivesTheHeaderItsLinesAndBothSides)
{
    CoInitialize(nullptr);
    g_bScriptingShutDown = 0;
    SetDocumentEventFolderLookup([this](CDocument*, CString& folder) {
        folder = WidePath("handlers");
        return true;
    });
    std::filesystem::create_directories(Path("handlers"));
    WriteBytes(Path("handlers/onGetPrintHeader.script"),
               "!!script\nfunction OnEvent(editor, page, pages) {\n"
               "  return typeof editor + ' ' + page + '/' + pages + '\\tRIGHT SIDE\\nsecond header line';\n}\n"
               "!!/script\n");
    ASSERT_TRUE(ShowTitled("Scripted.txt", Lines(150)));
    view_->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT);
    test::PumpUntilIdle();
    SetDocumentEventFolderLookup({});
    ReleaseThreadScripts();
    CoUninitialize();

    const std::vector<std::string> pages = PdfPageTexts(g_output);
    ASSERT_GE(pages.size(), 3u);
    for (size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE("page " + std::to_string(i + 1));
        std::istringstream lines(pages[i]);
        std::string first, second;
        std::getline(lines, first);
        std::getline(lines, second);
        // The script's text replaces the default header; the part after the
        // tab ends at the right edge, far from the left part.
        const std::string left = "object " + std::to_string(i + 1) + "/" + std::to_string(pages.size());
        const size_t at = first.find(left);
        ASSERT_NE(at, std::string::npos) << first;
        EXPECT_NE(first.find("RIGHT SIDE"), std::string::npos) << first;
        // Where the words lie on the page, in points.
        const std::string p = std::to_string(i + 1);
        const std::string boxes = RunCommand("pdftotext -bbox -f " + p + " -l " + p + " '" + g_output + "' -");
        std::smatch width, word;
        ASSERT_TRUE(std::regex_search(boxes, width, std::regex(R"re(<page width="([\d.]+)")re")));
        ASSERT_TRUE(std::regex_search(boxes, word, std::regex(R"re(xMin="([\d.]+)"[^>]*xMax="([\d.]+)"[^>]*>SIDE<)re")));
        const double pageWidth = std::stod(width[1]);
        // The right margin is half an inch (36 points) wide.
        EXPECT_NEAR(std::stod(word[2]), pageWidth - 36, 6);
        ASSERT_TRUE(std::regex_search(boxes, word, std::regex(R"re(xMin="([\d.]+)"[^>]*>object<)re")));
        EXPECT_LT(std::stod(word[1]), pageWidth / 5);
        EXPECT_NE(second.find("second header line"), std::string::npos) << second;
        EXPECT_EQ(first.find(" - page "), std::string::npos);
    }
    // The taller header leaves room for fewer lines, but none is lost.
    std::vector<int> expected(150);
    for (int i = 0; i < 150; ++i) expected[i] = i;
    EXPECT_EQ(PrintedLines(pages), expected);
}

TEST_F(SourceEditPrintTest, FoldBoxesAndBlackAndWhite)
{
    g_bShowLineNumbers = 1;
    g_bCodeFolding = 1;
    // The boxes take their size from the margin's fold glyphs.
    ASSERT_TRUE(LoadMarginGlyphs(u"" VESK_SOURCE_DIR "/res/Images"));
    ASSERT_TRUE(ShowTitled("Folded.txt", Lines(10)));
    // Lines 3-5 under line 2 (expanded), lines 7-8 under line 6 (folded).
    doc_->m_lines.DemoteLines(2, 5);
    doc_->m_lines.UnfoldRow(2);
    doc_->m_lines.DemoteLines(6, 8);
    doc_->m_lines.FoldRow(6);
    doc_->UpdateAllViews(nullptr);
    test::PumpUntilIdle();

    for (const int blackAndWhite : {0, 1}) {
        SCOPED_TRACE(blackAndWhite ? "black and white" : "colour");
        g_bPrintInBlackAndWhite = blackAndWhite;
        std::remove(g_output.c_str());
        view_->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT);
        test::PumpUntilIdle();
        // The printed rows: lines folded away are not printed.
        EXPECT_EQ(PrintedLines(PdfPageTexts(g_output)), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 9}));

        constexpr int kDpi = 144;
        const Rgb page = RasteriseColour(g_output, kDpi);
        ASSERT_GT(page.width, 0);
        int coloured = 0;
        for (int y = 0; y < page.height; ++y)
            for (int x = 0; x < page.width; ++x) coloured += page.Coloured(x, y);
        // The numbers take their colour on a colour printer; black and white has none.
        if (blackAndWhite) EXPECT_EQ(coloured, 0);
        else EXPECT_GT(coloured, 20);

        // Left of each line's number: a fold box exactly on lines with
        // children, the folded one's plus darker than the expanded one's minus.
        const std::vector<Word> words = PageWords(g_output, 1);
        const auto px = [](double points) { return static_cast<int>(points * kDpi / 72); };
        std::map<int, int> boxInk;
        for (size_t i = 0; i + 2 < words.size(); ++i) {
            if (words[i + 1].text != "line" || words[i].text.back() != ':') continue;
            const int line = std::stoi(words[i + 2].text);
            const double charWidth = (words[i + 1].xMin - words[i].xMin) / 3;
            int ink = 0;
            for (int y = px(words[i].yMin); y <= px(words[i].yMax); ++y)
                for (int x = px(words[i + 1].xMin - 7 * charWidth); x < px(words[i].xMin) - 1; ++x) ink += page.Dark(x, y);
            boxInk[line] = ink;
        }
        ASSERT_EQ(boxInk.size(), 8u);
        for (const auto& [line, ink] : boxInk) {
            SCOPED_TRACE("line " + std::to_string(line));
            if (line == 2 || line == 6) EXPECT_GT(ink, 10);
            else EXPECT_EQ(ink, 0);
        }
        EXPECT_GT(boxInk[6], boxInk[2]);
    }
}

TEST_F(SourceEditPrintTest, PagesChosenInTheDialogStartWhereTheyStartInTheWholeDocument)
{
    ASSERT_TRUE(ShowTitled("Range.txt", Lines(150, 40)));
    view_->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT);
    test::PumpUntilIdle();
    const std::vector<std::string> whole = PdfPageTexts(g_output);
    ASSERT_EQ(whole.size(), 3u);

    struct Case {
        int from, to;
    };
    for (const Case& c : {Case{2, 3}, Case{3, 3}, Case{2, 2}}) {
        SCOPED_TRACE(std::to_string(c.from) + "-" + std::to_string(c.to));
        std::remove(g_output.c_str());
        // The editor message a script sends prints as the menu command does.
        PrintThroughDialog(
            [&](HWND dialog) {
                ::CheckRadioButton(dialog, PRINT_ALL, PRINT_PAGES, PRINT_PAGES);
                ::SetDlgItemInt(dialog, PRINT_FROM, c.from, FALSE);
                ::SetDlgItemInt(dialog, PRINT_TO, c.to, FALSE);
            },
            c.from == 3 ? UM_EDITOR_PRINT : WM_COMMAND);
        const std::vector<std::string> pages = PdfPageTexts(g_output);
        ASSERT_EQ(pages.size(), static_cast<size_t>(c.to - c.from + 1));
        for (int page = c.from; page <= c.to; ++page) {
            const std::string& printed = pages[page - c.from];
            EXPECT_NE(printed.find("page " + std::to_string(page) + " of 3"), std::string::npos);
            EXPECT_EQ(PrintedLines({printed}), PrintedLines({whole[page - 1]}));
        }
    }
}

TEST_F(SourceEditPrintTest, TheHeaderDatesTheFileOrNowWhileItHasUnsavedChanges)
{
    ASSERT_NE(ShowFile("Dated.txt", Lines(3), RUNTIME_CLASS(CSourceEdit)), nullptr);
    // The file was last written in the summer of 2001.
    std::tm written{};
    written.tm_year = 101;
    written.tm_mon = 6;
    written.tm_mday = 15;
    written.tm_hour = 12;
    written.tm_isdst = -1;
    const std::time_t then = std::mktime(&written);
    const auto sinceNow = std::chrono::system_clock::from_time_t(then) - std::chrono::system_clock::now();
    std::filesystem::last_write_time(Path("Dated.txt"), std::filesystem::file_time_type::clock::now() + sinceNow);
    doc_->SetPathName(WidePath("Dated.txt"), FALSE);
    doc_->RecordFileTime(WidePath("Dated.txt"));

    char year[8];
    const std::time_t now = std::time(nullptr);
    std::strftime(year, sizeof year, "%Y", std::localtime(&now));
    struct Case {
        const char* name;
        bool modified;
        std::string shows, notShows;
    };
    const Case cases[] = {
        {"saved: the file's date", false, "2001", year},
        {"unsaved changes: now", true, year, "2001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(g_output.c_str());
        doc_->SetModifiedFlag(c.modified);
        view_->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT);
        test::PumpUntilIdle();
        const std::vector<std::string> pages = PdfPageTexts(g_output);
        ASSERT_EQ(pages.size(), 1u);
        const std::string head = pages[0].substr(0, pages[0].find('\n'));
        EXPECT_NE(head.find(c.shows), std::string::npos) << head;
        EXPECT_EQ(head.find(c.notShows), std::string::npos) << head;
        EXPECT_EQ(head.find('*') != std::string::npos, c.modified) << head;
    }
}
