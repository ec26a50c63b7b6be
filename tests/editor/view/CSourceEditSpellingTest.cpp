// Spell checking a Java document through the Spelling dialog, driven as the
// user drives it, on the engine library with a small fixture dictionary:
// which text is checked (comments, strings, a selection, camel-case
// sub-words), Change, Undo Last, the changes as one undo step however the
// dialog ends, and the messages for a missing engine, unreadable
// dictionaries and garbage in Spelling.ini.
#include "tests/controls/ModalStep.h"
#include "tests/editor/view/SourceEditFixture.h"
#include "tests/languages/TagFixture.h"

#include "app/shell/AppFolders.h"
#include "editor/dialogs/CSpellingDialog.h"
#include "editor/dialogs/CSpellingOptionsDialog.h"
#include "editor/document/CSourceDoc.h"
#include "editor/view/CSourceEdit.h"
#include "editor/view/LanguageEditViews.h"
#include "editor/view/SpellingEngineBinding.h"

#include "platform/display/HeadlessTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
namespace test = vesk::display::test;

namespace {

// Resolves the running executable's link and climbs one level above its folder, so a test binary
// at out/tests/t looks for out/bin/Ide/Lib/libSSCE5332.so. The result depends on that layout, and
// read_symlink throws if the link can't be read.
fs::path BuiltLibrary()
{
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin/Ide/Lib/libSSCE5332.so";
}

// Finder for modal_step::WhenUp. The title must equal "Spelling" exactly, so the "Spelling
// Options" dialog doesn't match. The zeroed buffer makes a missing foreground window compare as an
// empty title and return null.
HWND SpellingDialogUp()
{
    const HWND dialog = ::GetForegroundWindow();
    char16_t title[40] = {};
    if (dialog) ::GetWindowText(dialog, title, 40);
    return std::u16string(title) == u"Spelling" ? dialog : nullptr;
}

// Reads a dialog control's text as UTF-8. The buffer holds 199 characters and the terminator, so
// longer text arrives cut off.
std::string Text(HWND dialog, int id)
{
    char16_t buffer[200] = {};
    ::GetWindowText(::GetDlgItem(dialog, id), buffer, 200);
    return vesk::Utf16ToUtf8(buffer);
}

// Holds three misspellings in a fixed order: "brwn" and "jumpz" in the comment, "helo" in the
// string. The tests rely on that order and on the columns of the comment line, so rewording it
// breaks their selections and expected words.
const char kJava[] =
    "public class Spell {\n"
    "    // the quick brwn fox jumpz\n"
    "    String s = \"helo world\";\n"
    "}\n";

// Gives each test its own install and data folders by pointing the two path globals at directories
// made for the test, and drives the dialog through steps that run while it is up.
class SpellingTest : public SourceEditFixture {
protected:
    void SetUp() override
    {
        SourceEditFixture::SetUp();
        EnsureBuiltinSyntaxColors();
        RefreshTagColors();
        savedInstall_ = g_installPath;
        savedData_ = g_dataPath;
        install_ = fs::path(Path("inst"));
        fs::create_directories(install_ / "Ide/Lib");
        fs::create_directories(install_ / "Ide/Dictionaries");
        fs::create_directories(Path("data"));
        fs::copy_file(BuiltLibrary(), install_ / "Ide/Lib/libSSCE5332.so");
        WriteBytes((install_ / "Ide/Dictionaries/fixture.clx").string(), "");
        WriteBytes((install_ / "Ide/Dictionaries/fixture.aff").string(), "SET UTF-8\nTRY esianrtolcdugmfphbyvkw\n");
        // The first line is the word count and must match the eleven words after it. "brown",
        // "jumps" and "hello" are present so that the misspellings have a near match. "get" and
        // "value" serve the camel-case test.
        WriteBytes((install_ / "Ide/Dictionaries/fixture.dic").string(),
                   "11\nthe\nquick\nbrown\nfox\nhello\nworld\nget\nvalue\njumps\nand\nclass\n");
        g_installPath = CString(install_.string().c_str());
        g_dataPath = WidePath("data");
        // Comes after the path globals are switched, so that whatever loads the engine next looks
        // in this test's folders.
        ResetSpellingEngine();
    }
    // Takes things down in reverse: the pending dialog step is disarmed first because it refers to
    // locals of a finished test, then the view closes, then the engine is reset, and only then do
    // the path globals return to their old values.
    void TearDown() override
    {
        modal_step::Disarm();
        CloseFrame();
        ResetSpellingEngine();
        g_installPath = savedInstall_;
        g_dataPath = savedData_;
        SourceEditFixture::TearDown();
    }
    // Returns false when the view can't be shown, so callers wrap it in ASSERT_TRUE before using
    // view_. A successful open also paints the window at once.
    bool OpenJava(const std::string& text = kJava)
    {
        if (!ShowFile("Spell.java", text, RUNTIME_CLASS(CJavaSourceEdit))) return false;
        ::UpdateWindow(view_->m_hWnd);
        return true;
    }
    // Runs Spell Check; `steps` act on the dialog in turn, each once the
    // dialog has settled (a word shown or the dialog gone). Returns the
    // words shown, in order, before each step.
    std::vector<std::string> RunSpelling(std::vector<std::function<void(HWND)>> steps)
    {
        std::vector<std::string> shown;
        // Armed before the command is sent, because the send below returns only after the modal
        // dialog has ended. The lambda can therefore hold the local vectors by reference.
        modal_step::WhenUp(SpellingDialogUp, [&](HWND d) {
            for (auto& step : steps) {
                test::PumpUntilIdle();
                // The check may finish and take the dialog away before all steps have run. The
                // remaining steps are then dropped, so the result can be shorter than the step
                // list, and callers test its size before indexing.
                if (!::IsWindow(d) || !::IsWindowVisible(d)) break;
                shown.push_back(Text(d, CSpellingDialog::IDC_NOT_IN_DICTIONARY));
                step(d);
            }
        });
        view_->SendMessage(WM_COMMAND, 40353, 0);
        test::PumpUntilIdle();
        return shown;
    }
    // Makes a step that presses a button. SendMessage is synchronous, so the button's handler has
    // run by the time the step returns.
    static std::function<void(HWND)> Click(int id)
    {
        return [id](HWND d) { ::SendMessage(::GetDlgItem(d, id), BM_CLICK, 0, 0); };
    }
    // Keeps the pointer, not a copy of the text, so the string must outlive the run; a literal
    // does.
    static std::function<void(HWND)> SetChangeTo(const char16_t* text)
    {
        return [text](HWND d) { ::SetWindowText(::GetDlgItem(d, CSpellingDialog::IDC_CHANGE_TO), text); };
    }
    // Runs one check and cancels at the first word. "(closed)" means no step ran at all, while an
    // empty string means the dialog was up but showed no word.
    std::string FirstReported(std::function<void()> prepare = nullptr)
    {
        if (prepare) prepare();
        const auto shown = RunSpelling({Click(IDCANCEL)});
        return shown.empty() ? "(closed)" : shown.front();
    }

    fs::path install_;
    CString savedInstall_, savedData_;
};

} // namespace

TEST_F(SpellingTest, TheTextTypesAndTheSelectionDecideWhatIsChecked)
{
    struct Case {
        const char* name;
        int comments, strings;
        bool selectComment;
        const char* first; // "" when the check ends with nothing shown
    } const cases[] = {
        {"comments first", 1, 1, false, "brwn"},
        {"comments off: the string", 0, 1, false, "helo"},
        {"neither: nothing", 0, 0, false, ""},
        {"a selection is checked whatever its type", 0, 0, true, "brwn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(OpenJava());
        // Loaded before the switches are set, so that the values assigned below are the ones in
        // force when the check starts.
        ASSERT_TRUE(LoadSpellingEngine());
        g_spellingOptions.checkComments = c.comments;
        g_spellingOptions.checkStrings = c.strings;
        // Columns 4 to 25 cover "// the quick brwn fox" and stop before "jumpz". With both text
        // types off, "brwn" can be reported only because it is selected.
        if (c.selectComment) view_->SetSelection(TextPosition{1, 4}, TextPosition{1, 25});
        boxes.clear();
        const std::string first = FirstReported();
        if (*c.first) {
            EXPECT_EQ(first, c.first);
        } else {
            // With nothing to report, the first word may be "" or "(closed)", so the completion
            // message is what proves that the check ran. Either wording is accepted.
            EXPECT_TRUE(SawBoxContaining(u"Spell check is complete") || SawBoxContaining(u"Spelling check is complete"));
        }
        CloseFrame();
        ResetSpellingEngine();
    }
}

TEST_F(SpellingTest, CamelCaseWordsAreCheckedByTheirParts)
{
    ASSERT_TRUE(OpenJava("class A {\n    // getValue and getVaule\n}\n"));
    const auto shown = RunSpelling({Click(CSpellingDialog::IDC_IGNORE), Click(IDCANCEL)});
    // "getValue" is two known words; "getVaule" has an unknown part.
    ASSERT_FALSE(shown.empty());
    // The dialog shows the whole word, not just the unknown part "Vaule". Had "getValue" been
    // looked up as one word, it would have come first, as it isn't in the dictionary.
    EXPECT_EQ(shown.front(), "getVaule");
}

TEST_F(SpellingTest, ChangeReplacesTheWordAndTheChangesAreOneUndoStepWhicheverWayTheDialogEnds)
{
    struct Case {
        const char* name;
        std::function<void(HWND)> close;
    } const cases[] = {
        {"the Close button", Click(IDCANCEL)},
        {"Escape", [](HWND) { test::Press(VK_ESCAPE); }},
        {"the close box", [](HWND d) { ::SendMessage(d, WM_CLOSE, 0, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(OpenJava());
        std::string suggested;
        const auto shown = RunSpelling({
            [&](HWND d) {
                // Read before the click, since Change moves the dialog on to the next word and
                // replaces this text.
                suggested = Text(d, CSpellingDialog::IDC_CHANGE_TO);
                ::SendMessage(::GetDlgItem(d, CSpellingDialog::IDC_CHANGE), BM_CLICK, 0, 0);
            },
            Click(CSpellingDialog::IDC_CHANGE),
            c.close,
        });
        // One entry per step: "brwn" and "jumpz" are changed, and the dialog is closed while
        // "helo" is showing, which leaves the string untouched.
        ASSERT_EQ(shown.size(), 3u);
        EXPECT_EQ(shown[0], "brwn");
        EXPECT_EQ(suggested, "brown"); // the first suggestion is offered
        EXPECT_EQ(shown[1], "jumpz");
        EXPECT_EQ(shown[2], "helo");
        EXPECT_NE(DocumentText().find("// the quick brown fox jumps"), std::string::npos);
        // One undo restores both words.
        view_->SendMessage(WM_COMMAND, ID_EDIT_UNDO, 0);
        test::PumpUntilIdle();
        // The expected text is the source without its final newline, which DocumentText doesn't
        // return. If each change were its own undo step, a single undo would leave "brown" in
        // place.
        EXPECT_EQ(DocumentText(), std::string(kJava).substr(0, std::string(kJava).size() - 1));
        CloseFrame();
        ResetSpellingEngine();
    }
}

TEST_F(SpellingTest, UndoLastTakesChangesBackAndChecksFromThereAgain)
{
    ASSERT_TRUE(OpenJava());
    const auto shown = RunSpelling({
        Click(CSpellingDialog::IDC_CHANGE),    // brwn -> brown
        Click(CSpellingDialog::IDC_CHANGE),    // jumpz -> jumps
        Click(CSpellingDialog::IDC_UNDO_LAST), // jumps -> jumpz, shown again
        Click(CSpellingDialog::IDC_UNDO_LAST), // brown -> brwn, shown again
        SetChangeTo(u""),
        Click(CSpellingDialog::IDC_CHANGE),    // nothing to change to: the same word again
        Click(IDCANCEL),
    });
    // Each entry is the word on show before its step ran. Entry 5 is taken between emptying the
    // field and pressing Change, and is not checked.
    ASSERT_EQ(shown.size(), 7u);
    EXPECT_EQ(shown[0], "brwn");
    EXPECT_EQ(shown[1], "jumpz");
    EXPECT_EQ(shown[2], "helo");  // both changed
    EXPECT_EQ(shown[3], "jumpz"); // the newest change taken back
    EXPECT_EQ(shown[4], "brwn");  // and the one before
    EXPECT_EQ(shown[6], "brwn");  // Change without a text to change to
    // Both changes were taken back and the empty replacement altered nothing, so the text is the
    // original again.
    EXPECT_EQ(DocumentText(), std::string(kJava).substr(0, std::string(kJava).size() - 1));
}

TEST_F(SpellingTest, AddWritesTheUserDictionaryAndIgnoreAllLastsForTheRun)
{
    ASSERT_TRUE(OpenJava("class A {\n    // brwn brwn helo helo\n}\n"));
    const auto shown = RunSpelling({
        Click(CSpellingDialog::IDC_ADD),        // brwn: never again
        Click(CSpellingDialog::IDC_IGNORE_ALL), // helo: not in this run
        Click(IDCANCEL),
    });
    // Four misspelled words yield only two reports: Add covers the second "brwn" and Ignore All
    // the second "helo".
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[0], "brwn");
    EXPECT_EQ(shown[1], "helo");
    // After the last word the dialog may be gone or still up with an empty field; both are
    // accepted.
    if (shown.size() > 2) EXPECT_EQ(shown[2], "");
    EXPECT_NE(ReadBytes(Path("data/User Dictionaries/User.tlx")).find("brwn\n"), std::string::npos);
    // A new run: the added word is still known, the ignored one is shown again.
    const auto again = RunSpelling({Click(IDCANCEL)});
    ASSERT_FALSE(again.empty());
    EXPECT_EQ(again[0], "helo");
}

TEST_F(SpellingTest, WithoutAnEngineOrADictionaryTheCommandSaysWhy)
{
    struct Case {
        const char* name;
        std::function<void()> spoil;
        const char16_t* message;
    } const cases[] = {
        {"no library", [&] { fs::remove(install_ / "Ide/Lib/libSSCE5332.so"); }, u"could not be loaded"},
        {"a corrupt dictionary",
         [&] { WriteBytes((install_ / "Ide/Dictionaries/fixture.dic").string(), "\xFF\xFEnot a dictionary\n"); },
         u"no main dictionary"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetSpellingEngine();
        // The first case deletes the library, so it is put back here; otherwise the dictionary
        // case would fail for the wrong reason.
        if (!fs::exists(install_ / "Ide/Lib/libSSCE5332.so"))
            fs::copy_file(BuiltLibrary(), install_ / "Ide/Lib/libSSCE5332.so");
        c.spoil();
        ASSERT_TRUE(OpenJava());
        boxes.clear();
        bool dialogSeen = false;
        // No dialog is expected. This step closes one that does come up, so a failure is reported
        // instead of leaving the test stuck in a modal loop.
        modal_step::WhenUp(SpellingDialogUp, [&](HWND d) {
            dialogSeen = true;
            ::SendMessage(d, WM_CLOSE, 0, 0);
        });
        view_->SendMessage(WM_COMMAND, 40353, 0);
        test::PumpUntilIdle();
        // The step normally never fired and still refers to dialogSeen, so it must be disarmed
        // before that local goes out of scope.
        modal_step::Disarm();
        EXPECT_FALSE(dialogSeen);
        EXPECT_TRUE(SawBoxContaining(c.message)) << (boxes.empty() ? std::string("(none)") : vesk::Utf16ToUtf8(std::u16string(boxes.back())));
        EXPECT_EQ(DocumentText(), std::string(kJava).substr(0, std::string(kJava).size() - 1));
        CloseFrame();
    }
}

TEST_F(SpellingTest, GarbageInSpellingIniIsToldAndTheDefaultsStand)
{
    // Written before the first load. One value isn't a number, one is beyond the range of a 32-bit
    // int, one is good, and the last line isn't a setting at all.
    WriteBytes(Path("data/Spelling.ini"),
               "[SpellOptions]\nCheckComments=yes please\nSearchDepth=99999999999\nCheckStrings=0\n\x01\x02\xFF\n");
    ASSERT_TRUE(OpenJava());
    const std::string first = FirstReported();
    EXPECT_TRUE(SawBoxContaining(u"CheckComments"));
    EXPECT_TRUE(SawBoxContaining(u"SearchDepth"));
    EXPECT_EQ(g_spellingOptions.checkComments, 1);
    EXPECT_EQ(g_spellingOptions.searchDepth, 100);
    EXPECT_EQ(g_spellingOptions.checkStrings, 0); // a good value is kept
    EXPECT_EQ(first, "brwn");
    // Saving writes clean values back.
    SaveSpellingOptions();
    const std::string ini = ReadBytes(Path("data/Spelling.ini"));
    EXPECT_NE(ini.find("CheckComments=1"), std::string::npos);
    EXPECT_NE(ini.find("SearchDepth=100"), std::string::npos);
}

TEST_F(SpellingTest, SnapshotOfTheDialogShowingAWord)
{
    ASSERT_TRUE(OpenJava());
    // Starts false, so the test also fails if the dialog never appears and the step never runs.
    bool saved = false;
    RunSpelling({[&](HWND d) {
                     ::UpdateWindow(d);
                     saved = test::SaveWindowPng(d, modal_step::SnapshotPath("spelling-dialog.png"));
                 },
                 Click(IDCANCEL)});
    EXPECT_TRUE(saved);
}

TEST_F(SpellingTest, TheOptionsDialogShowsAndSetsTheSwitchesAndTheDepth)
{
    ASSERT_TRUE(LoadSpellingEngine());
    struct Case {
        int depthBefore;
        int radioShown; // 0 fast, 1 medium, 2 slow
        int radioChosen;
        int depthAfter;
    } const cases[] = {
        {20, 0, 1, 60}, {21, 1, 2, 100}, {60, 1, 0, 20}, {61, 2, 2, 100}, {100, 2, 1, 60},
    };
    for (const Case& c : cases) {
        g_spellingOptions.searchDepth = c.depthBefore;
        // Set again in each round because the step clicks the box once, which must always turn it
        // from on to off.
        g_spellingOptions.checkComments = 1;
        // Stays -1 if no radio button is checked, which matches no expected value.
        int shown = -1;
        bool comments = false, caseSensitive = false;
        modal_step::WhenUp(
            [] {
                const HWND d = ::GetForegroundWindow();
                char16_t title[40] = {};
                if (d) ::GetWindowText(d, title, 40);
                return std::u16string(title) == u"Spelling Options" ? d : nullptr;
            },
            [&](HWND d) {
                // Listed in the order fast, medium, slow, so the index equals the numbers in the
                // case table.
                const int radios[] = {CSpellingOptionsDialog::IDC_FAST, CSpellingOptionsDialog::IDC_MEDIUM,
                                      CSpellingOptionsDialog::IDC_SLOW};
                for (int i = 0; i < 3; ++i)
                    if (::SendMessage(::GetDlgItem(d, radios[i]), BM_GETCHECK, 0, 0) == BST_CHECKED) shown = i;
                comments = ::SendMessage(::GetDlgItem(d, CSpellingOptionsDialog::IDC_CHECK_COMMENTS), BM_GETCHECK, 0,
                                         0) == BST_CHECKED;
                // Recorded before the click because this option isn't reset between rounds. The
                // final check expects the opposite of whatever was found here.
                caseSensitive = ::SendMessage(::GetDlgItem(d, CSpellingOptionsDialog::IDC_CASE_SENSITIVE),
                                              BM_GETCHECK, 0, 0) == BST_CHECKED;
                ::SendMessage(::GetDlgItem(d, CSpellingOptionsDialog::IDC_CHECK_COMMENTS), BM_CLICK, 0, 0);
                ::SendMessage(::GetDlgItem(d, radios[c.radioChosen]), BM_CLICK, 0, 0);
                ::SendMessage(::GetDlgItem(d, CSpellingOptionsDialog::IDC_CASE_SENSITIVE), BM_CLICK, 0, 0);
                ::SendMessage(::GetDlgItem(d, IDOK), BM_CLICK, 0, 0);
            });
        CSpellingOptionsDialog dialog;
        dialog.DoModal();
        modal_step::Disarm();
        EXPECT_EQ(shown, c.radioShown) << c.depthBefore;
        EXPECT_TRUE(comments);
        EXPECT_EQ(g_spellingOptions.checkComments, 0);
        EXPECT_EQ(g_spellingOptions.searchDepth, c.depthAfter);
        // The engine's option went to the engine.
        EXPECT_EQ(GetSpellOption(512), caseSensitive ? 0 : 1);
    }
}

TEST_F(SpellingTest, ChangeAllOffersItsReplacementAgainOrMakesItAtOnceWithAutoCorrection)
{
    struct Case {
        bool autoCorrect;
        std::vector<std::string> shown; // the words shown, in order
        const char* text;               // the comment afterwards
    } const cases[] = {
        {false, {"brwn", "brwn", "helo"}, "    // brown fox brown helo"},
        {true, {"brwn", "helo"}, "    // brown fox brown helo"},
    };
    // In both modes Change All turns the first "brwn" into "brown". With auto-correction off, the
    // second "brwn" is shown and needs its own Change; with it on, the second is replaced unseen
    // and "helo" comes next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.autoCorrect ? "auto-correction on" : "off");
        ASSERT_TRUE(OpenJava("class A {\n    // brwn fox brwn helo\n}\n"));
        ASSERT_TRUE(LoadSpellingEngine());
        SetSpellAutoCorrect(c.autoCorrect);
        std::vector<std::string> changeTo;
        std::vector<std::function<void(HWND)>> steps;
        steps.push_back([&](HWND d) {
            changeTo.push_back(Text(d, CSpellingDialog::IDC_CHANGE_TO));
            ::SetWindowText(::GetDlgItem(d, CSpellingDialog::IDC_CHANGE_TO), u"brown");
            ::SendMessage(::GetDlgItem(d, CSpellingDialog::IDC_CHANGE_ALL), BM_CLICK, 0, 0);
        });
        // The word shown next: its offered replacement, then Ignore.
        for (int i = 0; i < 2; ++i)
            steps.push_back([&](HWND d) {
                changeTo.push_back(Text(d, CSpellingDialog::IDC_CHANGE_TO));
                // The same step serves both modes: a second "brwn" gets Change, and any other word
                // ends the run with Cancel. With auto-correction on, that happens one step earlier
                // and the last step is dropped.
                if (Text(d, CSpellingDialog::IDC_NOT_IN_DICTIONARY) == "brwn")
                    ::SendMessage(::GetDlgItem(d, CSpellingDialog::IDC_CHANGE), BM_CLICK, 0, 0);
                else
                    ::SendMessage(::GetDlgItem(d, IDCANCEL), BM_CLICK, 0, 0);
            });
        const auto shown = RunSpelling(steps);
        ASSERT_GE(shown.size(), c.shown.size());
        for (std::size_t i = 0; i < c.shown.size(); ++i) EXPECT_EQ(shown[i], c.shown[i]) << i;
        if (!c.autoCorrect) {
            ASSERT_GE(changeTo.size(), 2u);
            EXPECT_EQ(changeTo[1], "brown"); // the change entry's replacement is offered
        }
        // Both modes must end with the same comment text, with "helo" left as it was because the
        // run is cancelled there.
        EXPECT_NE(DocumentText().find(c.text), std::string::npos) << DocumentText();
        CloseFrame();
        ResetSpellingEngine();
    }
}
