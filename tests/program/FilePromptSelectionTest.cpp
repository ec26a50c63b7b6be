// Choosing files in the file prompts' list with the mouse and keys: File/Open
// with more names selected than the prompt's buffer holds (185 of 180
// characters; six hundred of 60) opens every one, a script's chooseFiles
// answers exactly the two files picked (one of them with a semicolon in its
// name), and clicking a file whose encoding the program remembers shows that
// encoding in the open prompt's encoding box while a file without a record
// leaves the box.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <optional>
#include <string>

using namespace progtest;

namespace {

constexpr Rgb kWindowWhite{255, 255, 255};

// Where the dialog's file list lies in a picture of the dialog: the first
// run of at least 40 white rows down a column right of the names, as wide as
// the white reaches on its second row.
struct ListArea {
    int left = -1, right = -1, top = -1, bottom = -1;
};

std::optional<ListArea> FindList(const Image& shot)
{
    const int x = shot.Width() * 7 / 8;
    for (int y = 0; y < shot.Height(); ++y) {
        if (!(shot.At(x, y) == kWindowWhite)) continue;
        int end = y;
        while (end < shot.Height() && shot.At(x, end) == kWindowWhite) ++end;
        if (end - y < 40) {
            y = end;
            continue;
        }
        ListArea list;
        list.top = y;
        list.bottom = end;
        list.left = list.right = x;
        while (list.left > 0 && shot.At(list.left - 1, y + 1) == kWindowWhite) --list.left;
        while (list.right + 1 < shot.Width() && shot.At(list.right + 1, y + 1) == kWindowWhite) ++list.right;
        return list;
    }
    return std::nullopt;
}

// The band of highlighted rows (selected rows) in the list's right part,
// where no text stands: first row and height, or -1.
std::pair<int, int> HighlightBand(const Image& shot, const ListArea& list)
{
    const int x = list.right - 30;
    int top = -1, height = 0;
    for (int y = list.top; y < list.bottom; ++y) {
        const bool marked = !(shot.At(x, y) == kWindowWhite);
        if (marked && top < 0) top = y;
        if (marked) ++height;
        else if (top >= 0) break;
    }
    return {top, height};
}

// A picture of the dialog's part below the list and the name and type boxes
// (where the prompt's own encoding panel sits).
Rect BelowStandardControls(const Image& shot, const ListArea& list)
{
    const int from = list.bottom + 3 * (list.bottom - list.top) / 4;
    return Rect{0, from, shot.Width(), shot.Height() - from};
}

bool SamePixels(const Image& a, const Image& b, Rect r)
{
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    r = a.Clip(r);
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x)
            if (!(a.At(x, y) == b.At(x, y))) return false;
    return true;
}

class FilePromptSelectionTest : public ProgramTest {
protected:
    // Starts the program with Ctrl+Shift+F6 bound to a script whose command
    // runs `body`; the main window, 0 when none came.
    XWindow StartWithCommand(const std::string& name, const std::string& body)
    {
        const auto script = Program().AddTool("Scripts/" + name + ".script",
                                              "!!script\nfunction DoCommand(id, p) {\n" + body + "}\n!!/script\n");
        return StartWithScriptOnCtrlShiftF6(script);
    }

    // Opens File/Open by its key (any other prompt is waited for), goes to
    // the folder by typing it and answers the dialog with its list found in
    // its picture.
    XWindow OpenPromptIn(const std::filesystem::path& folder, const std::string& title, ListArea& list,
                         const std::string& shot)
    {
        if (title == "^Open" && !Key("ctrl+o")) return 0;
        XWindow dialog = WaitForWindowByTitle(title);
        if (!dialog) return 0;
        // Found before the folder fills it: long names leave no white column.
        const auto picture = Program().SettledShot(dialog, shot + "-start");
        if (!picture) return 0;
        if (!TypeText(folder.string()) || !Key("Return")) return 0;
        Program().SettledShot(dialog, shot);
        const auto found = FindList(*picture);
        if (!found) {
            ADD_FAILURE() << "no file list in " << shot;
            return 0;
        }
        list = *found;
        return dialog;
    }

    // Where the rows stand, from the highlight of row `row` once the keys or
    // clicks done before have selected it.
    int rowTop_ = -1, rowHeight_ = 0;
    bool MeasureRows(XWindow dialog, const ListArea& list, int row, const std::string& shot)
    {
        const auto picture = Program().SettledShot(dialog, shot + "-measure");
        if (!picture) return false;
        const auto [top, height] = HighlightBand(*picture, list);
        if (top < 0 || height <= 0) {
            ADD_FAILURE() << "no selected row seen in " << shot;
            return false;
        }
        rowHeight_ = height;
        rowTop_ = top - row * height;
        return true;
    }
    // A list of a few rows: a click on the empty space below them gives the
    // list the keyboard, End selects the last row (`last`), which shows them.
    bool MeasureByLastRow(XWindow dialog, const ListArea& list, int last, const std::string& shot)
    {
        if (!Click(dialog, list.left + 20, list.bottom - 6) || !Key("End")) return false;
        return MeasureRows(dialog, list, last, shot);
    }
    // File/Open in a folder of `files` files with names `nameLength` long:
    // the first file clicked, Ctrl+A in the list, Enter. Every file opens
    // (counted through the window tabs by a script) within `limit`, and the
    // program then ends within `exitLimit`.
    void OpenEveryFileOfAFolder(int files, int nameLength, Ms limit, Ms exitLimit)
    {
        const auto folder = Program().WorkDir() / "many";
        for (int i = 0; i < files; ++i) {
            std::string name = "file-" + std::to_string(1000 + i) + "-";
            name += std::string(static_cast<size_t>(nameLength) - name.size() - 4, 'x') + ".txt";
            Program().AddDocument("many/" + name, "text " + std::to_string(i) + "\n");
        }
        const auto out = Program().WorkDir() / "count.txt";
        const XWindow main = StartWithCommand(
            "count", "  var n = 0;\n"
                     "  while (n < 5000 && Application.getWindowAtMDITabIndex(n)) ++n;\n"
                     "  newFile('" + out.string() + "').writeText(String(n));\n");
        ASSERT_NE(main, 0u);

        ListArea list;
        const XWindow dialog = OpenPromptIn(folder, "^Open", list, "open-many");
        ASSERT_NE(dialog, 0u);
        ASSERT_TRUE(Click(dialog, list.left + 20, list.top + 6));
        ASSERT_TRUE(MeasureRows(dialog, list, 0, "open-many"));
        ASSERT_TRUE(Key("ctrl+a"));
        Program().SettledShot(dialog, "open-many-all");
        ASSERT_TRUE(Key("Return"));
        ASSERT_TRUE(WaitForNoWindowByTitle("^Open", 4 * kStepLimit));

        // The editors open one after the other; the count is asked until the
        // program answers it whole.
        ASSERT_TRUE(FocusWindow(main));
        std::string counted;
        ASSERT_TRUE(WaitUntil(
            [&] {
                std::filesystem::remove(out);
                if (!Key("ctrl+shift+F6") || !Program().WaitForFile(out, "", Ms(5000))) return false;
                WaitUntil([&] { return !ReadFileText(out).empty(); }, Ms(2000));
                counted = ReadFileText(out);
                return counted == std::to_string(files);
            },
            limit))
            << "windows open: " << counted;
        ASSERT_TRUE(Key("alt+f"));
        ASSERT_TRUE(Key("x"));
        const auto code = Program().WaitForExit(exitLimit);
        ASSERT_TRUE(code);
        EXPECT_EQ(*code, 0) << Program().Stderr();
        EXPECT_EQ(Program().SanitizerReport(), "");
    }

    bool ClickRow(XWindow dialog, const ListArea& list, int row, const char* modifier = nullptr)
    {
        const int x = list.left + 20, y = rowTop_ + row * rowHeight_ + rowHeight_ / 2;
        if (modifier && !RunTool({"xdotool", "keydown", modifier}).Ok()) return false;
        const bool clicked = Click(dialog, x, y);
        if (modifier) RunTool({"xdotool", "keyup", modifier});
        return clicked;
    }
};

} // namespace

// File/Open in a folder of `files` files with names `nameLength` long: the
// first file clicked, Ctrl+A in the list, Enter; every file opens (counted
// through the window tabs by a script) within `limit`, and the program ends
// within `exitLimit`. The limits hold the cost of a window to what it does
// itself: each new window that laid out, repainted or checked all the
// others made the time grow with the square of the number.
TEST_F(FilePromptSelectionTest, ASelectionLongerThanThePromptsBufferOpensEveryFile)
{
    // 185 names of 180 characters, quoted in the name field: more than the
    // 32,768 characters the prompt's buffer holds (and each path still
    // shorter than MAX_PATH).
    OpenEveryFileOfAFolder(185, 180, Ms(40000), Ms(30000));
}

// The same with six hundred names of 60 characters.
TEST_F(FilePromptSelectionTest, SixHundredLongNamesSelectedInFileOpenAllOpen)
{
    OpenEveryFileOfAFolder(600, 60, Ms(90000), Ms(60000));
}

TEST_F(FilePromptSelectionTest, ChooseFilesAnswersTheTwoFilesPickedOneWithASemicolon)
{
    Program().AddDocument("pick/a;b.txt", "one\n");
    Program().AddDocument("pick/c.txt", "two\n");
    Program().AddDocument("pick/d.txt", "three\n");
    const auto folder = Program().WorkDir() / "pick";
    const auto out = Program().WorkDir() / "chosen.txt";
    const XWindow main = StartWithCommand(
        "choose", "  var l = chooseFiles('Pick files', 'Text', '*.txt', '" + folder.string() + "/');\n"
                  "  var r = [];\n"
                  "  if (l) for (var p = l.getHeadPosition(); p.valid;) r.push(l.getNext(p).path);\n"
                  "  newFile('" + out.string() + "').writeText(l ? l.count + '|' + r.join('|') : 'none');\n");
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    const XWindow dialog = WaitForWindowByTitle("^Pick files$");
    ASSERT_NE(dialog, 0u);
    const auto picture = Program().SettledShot(dialog, "choose-files");
    ASSERT_TRUE(picture);
    const auto list = FindList(*picture);
    ASSERT_TRUE(list);
    // "a;b.txt" clicked, "c.txt" added with Ctrl.
    ASSERT_TRUE(MeasureByLastRow(dialog, *list, 2, "choose-files"));
    ASSERT_TRUE(ClickRow(dialog, *list, 0));
    ASSERT_TRUE(ClickRow(dialog, *list, 1, "ctrl"));
    Program().SettledShot(dialog, "choose-files-two");
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(Program().WaitForFile(out, "|")) << "the script did not finish";
    EXPECT_EQ(ReadFileText(out), "2|" + (folder / "a;b.txt").string() + "|" + (folder / "c.txt").string());
    ASSERT_TRUE(FocusWindow(main));
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

TEST_F(FilePromptSelectionTest, ClickingAFileWithARememberedEncodingShowsItInTheOpenPrompt)
{
    const auto cyrillic = Program().AddDocument("enc/cyr.txt", "\xcf\xf0\xe8\xe2\xe5\xf2\n");
    Program().AddDocument("enc/plain.txt", "plain\n");
    const auto folder = Program().WorkDir() / "enc";
    // FileEncodings.map: the file's path (lower case, backslashes) recorded with 1251.
    std::string key = cyrillic.string();
    for (char& c : key) c = c == '/' ? '\\' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::filesystem::create_directories(Program().DataDir());
    WriteFileText(Program().DataDir() / "FileEncodings.map",
                  StoredText("") + StoredText(key) + std::string("\x03\x00\xe3\x04\x00\x00", 6) + StoredText(""));
    const auto out = Program().WorkDir() / "encoding.txt";
    const XWindow main = StartWithCommand(
        "encoding", "  var e = Host.getActiveEditor();\n"
                    "  newFile('" + out.string() + "').writeText(e ? e.name + '|' + e.getFileEncoding() : 'none');\n");
    ASSERT_NE(main, 0u);

    ListArea list;
    const XWindow dialog = OpenPromptIn(folder, "^Open", list, "enc");
    ASSERT_NE(dialog, 0u);
    const auto before = Program().SettledShot(dialog, "enc-before");
    ASSERT_TRUE(before);
    const Rect panel = BelowStandardControls(*before, list);
    // Rows: cyr.txt, plain.txt. A file without a record leaves the box.
    ASSERT_TRUE(MeasureByLastRow(dialog, list, 1, "enc"));
    ASSERT_TRUE(ClickRow(dialog, list, 1));
    const auto onPlain = Program().SettledShot(dialog, "enc-plain");
    ASSERT_TRUE(onPlain);
    EXPECT_TRUE(SamePixels(*before, *onPlain, panel)) << "the box changed for a file without a record";
    // The recorded file: the box shows its encoding.
    ASSERT_TRUE(ClickRow(dialog, list, 0));
    const auto onCyrillic = Program().SettledShot(dialog, "enc-cyr");
    ASSERT_TRUE(onCyrillic);
    KeepShot("enc-cyr", "program_open_prompt_remembered_encoding");
    EXPECT_FALSE(SamePixels(*before, *onCyrillic, panel)) << "the box did not change for the recorded file";
    // Back on the file without a record: the box stays on that encoding.
    ASSERT_TRUE(ClickRow(dialog, list, 1));
    const auto backOnPlain = Program().SettledShot(dialog, "enc-plain-again");
    ASSERT_TRUE(backOnPlain);
    EXPECT_TRUE(SamePixels(*onCyrillic, *backOnPlain, panel)) << "the box changed for a file without a record";
    // Opening the recorded file takes the encoding shown.
    ASSERT_TRUE(ClickRow(dialog, list, 0));
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^Open"));
    ASSERT_TRUE(WaitUntil([&] { return TitleNames(main, "cyr.txt"); })) << WindowTitle(main);
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    ASSERT_TRUE(Program().WaitForFile(out, "|")) << "the script did not finish";
    const std::string answer = ReadFileText(out);
    EXPECT_NE(answer.find("cyr.txt|1251"), std::string::npos) << answer;
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}
