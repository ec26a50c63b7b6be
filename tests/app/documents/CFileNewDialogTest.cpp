/*
 * Drives the modal New dialog from inside its own message loop and checks what it lists, returns
 * and stores. Each fixture test gets a temporary tree with its own settings file, data, install
 * and docs folders, a set of file types and some template files. Run arms a step, opens the
 * dialog, lets the step read or press controls, then copies the choice into the fixture; the step
 * must end the dialog or DoModal doesn't return. Usage counts, check states and the last choice
 * outlive one dialog, so later runs in a test build on earlier ones.
 */
#include "app/shell/AppFolders.h"
#include "app/templates/CEditorMultiDocTemplate.h"
#include "app/documents/CExpressDocManager.h"
#include "app/documents/CFileNewDialog.h"
#include "app/templates/CUserMultiDocTemplate.h"
#include "app/shared/CXMapFile.h"

#include "platform/base/utf.h"
#include "platform/com/oleauto.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CDocument.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/commctrl/commctrl.h"
#include "platform/win/winuser.h"

#include "tests/platform/base/TempTree.h"
#include "tests/controls/ModalStep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace dt = vesk::display::test;
using Rows = std::vector<std::string>;

class NewTestApp : public CWinApp {};

// A file type as the New dialog sees it.
class TypeTemplate : public CUserMultiDocTemplate {
public:
    TypeTemplate(const char16_t* docStrings, bool text)
        : CUserMultiDocTemplate(0, RUNTIME_CLASS(CDocument), nullptr, nullptr), text_(text)
    {
        // The fields are separated by line breaks; the third, such as Java file, is the name used
        // in the rows, the handler folders and the usage counts.
        m_strDocStrings = docStrings;
    }
    BOOL IsTextType() const override { return text_; }
    bool text_;
};

// Finds the dialog by its title alone and gives null until it is up, which is what the armed step
// waits for.
HWND NewDialog() { return ::FindWindow(nullptr, u"New"); }

HWND List(HWND dialog) { return ::GetDlgItem(dialog, CFileNewDialog::IDC_LIST); }

Rows RowsOf(HWND dialog)
{
    Rows rows;
    const HWND list = List(dialog);
    const auto count = ::SendMessage(list, LVM_GETITEMCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        // The zeroed buffer takes up to 299 characters and the terminator; a longer row would be
        // cut and then match nothing.
        char16_t text[300] = {};
        LVITEM item{};
        item.pszText = text;
        item.cchTextMax = 300;
        ::SendMessage(list, LVM_GETITEMTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        rows.push_back(vesk::Utf16ToUtf8(text));
    }
    return rows;
}

std::string SelectedRow(HWND dialog)
{
    // Starting from -1 makes the search include row 0.
    const auto row = ::SendMessage(List(dialog), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED);
    if (row < 0) return "(none)";
    return RowsOf(dialog)[static_cast<size_t>(row)];
}

int RowIndex(HWND dialog, const std::string& text)
{
    const Rows rows = RowsOf(dialog);
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i] == text) return static_cast<int>(i);
    // A nonfatal failure, so the step goes on to the press that closes the dialog instead of
    // leaving it open.
    ADD_FAILURE() << "no row " << text;
    return -1;
}

void Select(HWND dialog, const std::string& text)
{
    LVITEM state{};
    // The mask names the bits to change; both are set, so the row is chosen and also has the
    // focus.
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    ::SendMessage(List(dialog), LVM_SETITEMSTATE, static_cast<WPARAM>(RowIndex(dialog, text)),
                  reinterpret_cast<LPARAM>(&state));
}

// BM_CLICK is sent, not posted, so the dialog has handled the command when this returns and the
// caller can read the result at once.
void Press(HWND dialog, int id) { ::SendDlgItemMessage(dialog, id, BM_CLICK, 0, 0); }

bool Checked(HWND dialog, int id) { return ::IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

// Owns the app object, the types and the paths the dialog reads. registered_ and custom_ are plain
// views handed to the dialog; owned_ holds the types made in SetUp, the custom one last, so
// Type(1) is the Java type and Type(5) the project type.
class FileNewDialogTest : public TempTree {
protected:
    void SetUp() override
    {
        TempTree::SetUp();
        app_ = std::make_unique<NewTestApp>();
        // The profile name is a malloc-style string, so the old one is freed and a heap copy put
        // in its place; from here on settings are read from and written to the temporary tree.
        free(const_cast<LPTSTR>(app_->m_pszProfileName));
        app_->m_pszProfileName = _wcsdup(P("settings.ini").c_str());
        MakeDir("data");
        g_dataPath = P("data").c_str();
        g_installPath = P("inst").c_str();
        g_docsPath = P("docs").c_str();
        CXMapFile::SetHooks({});
        g_lastNewFileChoice.Empty();
        // Message boxes are recorded and answered with OK, so an unexpected one can't block the
        // test; TearDown then fails if there was one.
        AfxSetMessageBoxHandler([this](HWND, LPCTSTR text, LPCTSTR, UINT) {
            messages_.push_back(vesk::Utf16ToUtf8(text));
            return IDOK;
        });

        for (auto [strings, text] : {std::pair{u"\nText\nText file\nText files\n.txt\n", true},
                                     {u"\nJava\nJava file\nJava sources\n.java\n", true},
                                     {u"\nHTML\nHTML file\nHTML files\n.html\n", true},
                                     {u"\nJavaScript\nJavaScript file\nScripts\n.js\n", true},
                                     {u"\nScript\nScript file\nScript files\n.script\n", true},
                                     {u"\nProject\nProject file\nProjects\n.pxv\n", false}})
            owned_.push_back(std::make_unique<TypeTemplate>(strings, text));
        // The same object is listed in custom_ and owned by owned_. It goes in last, which lets
        // the loop below leave it out of registered_ by stopping one short.
        custom_.push_back(new TypeTemplate(u"\nNotes\n3D notes\nNotes\n.notes\n", true));
        owned_.emplace_back(static_cast<TypeTemplate*>(custom_[0]));
        for (size_t i = 0; i + 1 < owned_.size(); ++i) registered_.push_back(owned_[i].get());

        // Two roots feed the Java type, one under inst and one under data. The names cover both
        // script extensions, an upper-case extension, a text file that must not be listed, a plain
        // subfolder and an Examples folder.
        const std::string java = "inst/Tools/EventHandlers/Java file/Templates/";
        MakeFile(java + "Applet.script");
        MakeFile(java + "Form.dscript");
        MakeFile(java + "notes.txt");
        MakeFile(java + "Sub/Frame.SCRIPT");
        MakeFile(java + "Examples/Demo.script");
        MakeFile("data/FileHandlers/Java file/Templates/Mine.script");
        dt::PumpUntilIdle();
    }
    void TearDown() override
    {
        // Steps capture locals of the test body, which are gone by now, so a leftover step must
        // not run while messages are pumped.
        modal_step::Disarm();
        dt::PumpUntilIdle();
        // Flushed while g_dataPath still names this test's folder and before the tree is removed.
        FlushMapFiles();
        g_lastNewFileChoice.Empty();
        g_dataPath.Empty();
        g_installPath.Empty();
        g_docsPath.Empty();
        owned_.clear();
        AfxSetMessageBoxHandler({});
        // The streamed text is evaluated only when the check fails, so front() isn't reached on an
        // empty list.
        EXPECT_TRUE(messages_.empty()) << messages_.front();
        app_.reset();
        TempTree::TearDown();
    }

    // Runs the dialog with `step` acting once it is up; the result of DoModal.
    int Run(std::function<void(HWND)> step)
    {
        modal_step::WhenUp(NewDialog, std::move(step));
        CFileNewDialog dialog(registered_, custom_);
        const int result = static_cast<int>(dialog.DoModal());
        // A dialog with nothing to list ends before the step runs, so the step is disarmed here
        // rather than left to fire in the next dialog.
        modal_step::Disarm();
        // The results are copied because the dialog object dies with this call.
        chosen_ = dialog.m_pChosenTemplate;
        chosenText_ = vesk::Utf16ToUtf8(dialog.m_strChosenText.GetString());
        chosenPath_ = vesk::Utf16ToUtf8(dialog.m_strChosenPath.GetString());
        return result;
    }
    // The rows shown with the current settings; the dialog is cancelled.
    Rows ShownRows(int* result = nullptr)
    {
        Rows rows;
        const int r = Run([&](HWND dialog) {
            rows = RowsOf(dialog);
            Press(dialog, IDCANCEL);
        });
        if (result) *result = r;
        return rows;
    }
    // Chooses a row and presses New.
    void Choose(const std::string& row)
    {
        ASSERT_EQ(Run([&](HWND dialog) {
                      Select(dialog, row);
                      Press(dialog, IDOK);
                  }),
                  IDOK);
    }
    // Writes the check states that the dialog reads on opening, so it has to be called before Run.
    void SetFilters(int text, int templates, int examples, int pseudo, int common)
    {
        app_->WriteProfileInt(CFileNewDialog::kSection, u"ShowTextFiles", text);
        app_->WriteProfileInt(CFileNewDialog::kSection, u"ShowTemplateFiles", templates);
        app_->WriteProfileInt(CFileNewDialog::kSection, u"ShowExampleTypes", examples);
        app_->WriteProfileInt(CFileNewDialog::kSection, u"ShowPseudoTypes", pseudo);
        app_->WriteProfileInt(CFileNewDialog::kSection, u"ShowCommonTypes", common);
    }
    // Gives -1 when the type has no entry or its value is not a VT_I4 number, which keeps a
    // missing count apart from 0.
    int Count(const char16_t* type)
    {
        CXMapFile* counts = OpenMapFile(CFileNewDialog::kUsageMap);
        VARIANT value;
        ::VariantInit(&value);
        int count = -1;
        if (counts->GetValue(type, value) && V_VT(&value) == VT_I4) count = V_I4(&value);
        ::VariantClear(&value);
        counts->Release();
        return count;
    }
    // Takes a VARIANT so that a test can also store a value that is no number.
    void SetCount(const char16_t* type, const VARIANT& value)
    {
        CXMapFile* counts = OpenMapFile(CFileNewDialog::kUsageMap);
        counts->SetVariant(type, value);
        counts->Release();
    }
    TypeTemplate* Type(size_t i) const { return owned_[i].get(); }

    std::unique_ptr<NewTestApp> app_;
    std::vector<std::unique_ptr<TypeTemplate>> owned_;
    std::vector<CDocTemplate*> registered_;
    std::vector<CDocTemplate*> custom_;
    CDocTemplate* chosen_ = nullptr;
    std::string chosenText_, chosenPath_;
    std::vector<std::string> messages_;
};

// Registered types come in order, each followed by its files, with the custom type last. Within a
// folder, subfolders are walked in name order among the files, hence Applet, Examples, Form, Sub;
// the install folder precedes the data folder, so Mine is the last of the Java rows.
const Rows kAllRows = {"Text file",
                       "Java file",
                       "Java file - Applet",
                       "Java file/Examples - Demo",
                       "Java file - Form",
                       "Java file/Sub - Frame",
                       "Java file - Mine",
                       "HTML file",
                       "JavaScript file",
                       "Script file",
                       "3D notes"};

TEST_F(FileNewDialogTest, ListsEachTypeWithItsTemplateFilesAndReturnsTheChoice)
{
    Rows rows;
    std::string selected;
    bool listHasFocus = false;
    // Starts as the opposite of what is expected, so a step that never ran can't pass.
    bool imageShown = true;
    const int result = Run([&](HWND dialog) {
        rows = RowsOf(dialog);
        selected = SelectedRow(dialog);
        listHasFocus = ::GetFocus() == List(dialog);
        imageShown = ::IsWindowVisible(::GetDlgItem(dialog, CFileNewDialog::IDC_IMAGE));
        EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(dialog, CFileNewDialog::IDC_HELP_BUTTON))); // no help topic
        EXPECT_TRUE(dt::SaveWindowPng(dialog, modal_step::SnapshotPath("file_new_dialog.png")));
        Select(dialog, "Java file/Sub - Frame");
        Press(dialog, IDOK);
    });
    ASSERT_EQ(result, IDOK);
    // The project type is not text and not yet common; only script files count as templates.
    EXPECT_EQ(rows, kAllRows);
    EXPECT_EQ(selected, "Text file");
    EXPECT_TRUE(listHasFocus);
    EXPECT_FALSE(imageShown);
    EXPECT_EQ(chosen_, Type(1));
    EXPECT_EQ(chosenText_, "Java file/Sub - Frame");
    EXPECT_EQ(chosenPath_, N("inst/Tools/EventHandlers/Java file/Templates/Sub/Frame.SCRIPT"));
    EXPECT_EQ(vesk::Utf16ToUtf8(g_lastNewFileChoice.GetString()), "Java file/Sub - Frame");
    // The first use seeded the common types; the choice counted once more.
    EXPECT_EQ(Count(u"Java file"), 2);
    EXPECT_EQ(Count(u"HTML file"), 1);
    EXPECT_EQ(Count(u"Text file"), -1);

    // A double click on a row chooses it.
    ASSERT_EQ(Run([&](HWND dialog) {
                  // LVM_GETITEMRECT reads the wanted part from the left field and then overwrites
                  // the rectangle.
                  RECT rc{LVIR_BOUNDS, 0, 0, 0};
                  ::SendMessage(List(dialog), LVM_GETITEMRECT, static_cast<WPARAM>(RowIndex(dialog, "HTML file")),
                                reinterpret_cast<LPARAM>(&rc));
                  dt::DoubleClick(List(dialog), POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
              }),
              IDOK);
    EXPECT_EQ(chosen_, Type(2));
    EXPECT_EQ(chosenPath_, "");
}

TEST_F(FileNewDialogTest, TheCheckBoxesChooseWhatIsListed)
{
    struct Case {
        const char* name;
        int text, templates, examples, pseudo, common;
        Rows rows; // empty: nothing to list, the dialog ends with -1
    };
    const Case cases[] = {
        {"text types only", 1, 0, 0, 0, 0,
         {"Text file", "Java file", "HTML file", "JavaScript file", "Script file"}},
        {"templates but no examples", 1, 1, 0, 0, 0,
         {"Text file", "Java file", "Java file - Applet", "Java file - Form", "Java file/Sub - Frame",
          "Java file - Mine", "HTML file", "JavaScript file", "Script file"}},
        {"examples but no templates", 1, 0, 1, 0, 0,
         {"Text file", "Java file", "Java file/Examples - Demo", "HTML file", "JavaScript file", "Script file"}},
        // With Text, Templates and Pseudo off the common types are shown.
        {"examples alone", 0, 0, 1, 0, 0,
         {"Java file", "Java file/Examples - Demo", "HTML file", "JavaScript file", "Script file"}},
        {"pseudo types", 0, 0, 0, 1, 0, {"3D notes"}},
        {"templates of no listed type", 0, 1, 0, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetFilters(c.text, c.templates, c.examples, c.pseudo, c.common);
        int result = 0;
        const Rows rows = ShownRows(&result);
        EXPECT_EQ(rows, c.rows);
        // With nothing to list DoModal gives -1 before the step can cancel it, so rows stays empty
        // as well.
        EXPECT_EQ(result, c.rows.empty() ? -1 : IDCANCEL);
    }

    // A disabled type is never listed, whatever the check boxes.
    SetFilters(1, 1, 1, 1, 1);
    CExpressDocManager::SetFileTypeEnabled(u"Java file", false);
    CExpressDocManager::SetFileTypeEnabled(u"3D notes", false);
    EXPECT_EQ(ShownRows(), (Rows{"Text file", "HTML file", "JavaScript file", "Script file"}));

    // Turning the last box off turns Common on and refills the list.
    SetFilters(0, 0, 0, 1, 0);
    CExpressDocManager::SetFileTypeEnabled(u"Java file", true);
    CExpressDocManager::SetFileTypeEnabled(u"3D notes", true);
    Rows after;
    bool common = false;
    Run([&](HWND dialog) {
        Press(dialog, CFileNewDialog::IDC_PSEUDO);
        common = Checked(dialog, CFileNewDialog::IDC_COMMON);
        after = RowsOf(dialog);
        Press(dialog, IDCANCEL);
    });
    EXPECT_TRUE(common);
    EXPECT_EQ(after, (Rows{"Java file", "HTML file", "JavaScript file", "Script file"}));
}

TEST_F(FileNewDialogTest, AnEditorTypeListsTheTemplatesOfItsOwnHandlerFolder)
{
    // The type's handler folder is named otherwise than the type.
    CEditorMultiDocTemplate widget(0, nullptr, nullptr, nullptr, u"Widget", u"Widget file", u"Widgets", u".wdg", TRUE,
                                   u"Widgets");
    // The fixture doesn't own this template: it lives on the test's stack, and TearDown frees only
    // owned_.
    registered_.push_back(&widget);
    MakeFile("inst/Tools/EventHandlers/Widgets/Templates/Gear.script");
    MakeFile("data/FileHandlers/Widgets/Templates/Cog.dscript");
    MakeFile("inst/Tools/EventHandlers/Widget file/Templates/Wrong.script");
    SetFilters(1, 1, 0, 0, 0);
    const Rows rows = ShownRows();
    const auto at = std::find(rows.begin(), rows.end(), "Widget file");
    ASSERT_NE(at, rows.end());
    // Widget was registered last and Pseudo is off, so its rows run to the end of the list. Wrong
    // is absent because its folder bears the type's name instead of the handler folder's.
    EXPECT_EQ(Rows(at, rows.end()), (Rows{"Widget file", "Widget file - Gear", "Widget file - Cog"}));
}

TEST_F(FileNewDialogTest, AFolderLinkBackUpDoesNotListForEver)
{
    // The target is relative to Sub, so Back leads to Templates again and the walk could go
    // Sub/Back/Sub/Back without end.
    std::filesystem::create_directory_symlink("..", N("inst/Tools/EventHandlers/Java file/Templates/Sub/Back"));
    int result = 0;
    const Rows rows = ShownRows(&result);
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_NE(std::find(rows.begin(), rows.end(), "Java file/Sub/Back - Applet"), rows.end());
    EXPECT_LT(rows.size(), 100u);
}

TEST_F(FileNewDialogTest, ChoicesCountAndTheMostUsedTypesAreCommon)
{
    SetFilters(0, 0, 0, 0, 1);
    EXPECT_EQ(ShownRows(), (Rows{"Java file", "HTML file", "JavaScript file", "Script file"}));
    Choose("Java file");
    Choose("Java file");
    Choose("HTML file");
    EXPECT_EQ(Count(u"Java file"), 3);
    // Counts 3, 2, 1, 1: the most used third (and ties with it) stay common.
    EXPECT_EQ(ShownRows(), (Rows{"Java file", "HTML file"}));

    // A type that is not text is listed once it is common; a value that is
    // no number counts as nothing.
    VARIANT count;
    ::VariantInit(&count);
    V_VT(&count) = VT_I4;
    V_I4(&count) = 9;
    SetCount(u"Project file", count);
    VARIANT junk;
    ::VariantInit(&junk);
    V_VT(&junk) = VT_BSTR;
    V_BSTR(&junk) = ::SysAllocString(u"many");
    SetCount(u"Old file", junk);
    ::VariantClear(&junk);
    // The text value still takes a place as 0: the six counts are 9, 3, 2, 1, 1, 0 and the one at
    // index 6 / 3 = 2 is 2, so HTML file stays. Five counts would put the threshold at 3 and drop
    // it.
    EXPECT_EQ(ShownRows(), (Rows{"Java file", "HTML file", "Project file"}));
    Choose("Project file");
    EXPECT_EQ(chosen_, Type(5));
    EXPECT_EQ(Count(u"Project file"), 10);
    // A count at its limit stays there.
    V_I4(&count) = INT_MAX;
    SetCount(u"Project file", count);
    Choose("Project file");
    EXPECT_EQ(Count(u"Project file"), INT_MAX);
}

TEST(FileNewDialogRules, TheCommonThresholdIsTheCountAtTheTopThird)
{
    // The threshold is the count at index n / 3 in falling order: 3, 1, 2 sorts to 3, 2, 1 and
    // index 1 gives 2; six counts use index 2, which holds 4. No counts at all give 1.
    const std::pair<std::vector<int>, int> cases[] = {
        {{}, 1}, {{5}, 5}, {{1, 5}, 5}, {{3, 1, 2}, 2}, {{1, 1, 1, 1}, 1}, {{6, 5, 4, 3, 2, 1}, 4},
    };
    for (const auto& [counts, threshold] : cases) EXPECT_EQ(CFileNewDialog::CommonThreshold(counts), threshold);
}

TEST(FileNewDialogRules, AnExamplesFolderEndsInExamples)
{
    // What follows the first mention of examples may be nothing or one separator of either kind;
    // case doesn't matter.
    const std::pair<const char16_t*, bool> cases[] = {
        {u"/t/Templates/Examples", true}, {u"/t/Templates/examples/", true}, {u"C:\\t\\EXAMPLES\\", true},
        {u"/t/examples//", false},        {u"/t/examples/more", false},      {u"/t/Templates", false},
        {u"/examples/t/examples", false}, // only the first mention counts
    };
    for (const auto& [folder, examples] : cases)
        EXPECT_EQ(CFileNewDialog::IsExamplesFolder(folder), examples) << vesk::Utf16ToUtf8(folder);
}

TEST_F(FileNewDialogTest, ThePreviousChoiceIsSelectedAgain)
{
    // The list is kAllRows here, so row number 2, counted from 0, is Applet. The whole text is
    // matched before a number is read from it, or 3D notes would land on row 3.
    const std::pair<const char16_t*, const char*> cases[] = {
        {u"HTML file", "HTML file"},
        {u"Java file - Form", "Java file - Form"},
        {u"Java file - Gone", "Java file"},     // a template file that went: its type
        {u"Java file/Sub - Gone", "Java file"}, // cut at '/' first
        {u"2", "Java file - Applet"},           // a row number
        {u"3D notes", "3D notes"},              // a text that begins with a digit
        {u"99", "Text file"},                   // past the end: the first row
        {u"Nothing like it", "Text file"},
    };
    for (const auto& [last, row] : cases) {
        g_lastNewFileChoice = last;
        std::string selected;
        Run([&](HWND dialog) {
            selected = SelectedRow(dialog);
            Press(dialog, IDCANCEL);
        });
        EXPECT_EQ(selected, row) << vesk::Utf16ToUtf8(last);
    }
}

TEST_F(FileNewDialogTest, CheckStatesPlacementAndLastChoiceSurviveReopening)
{
    RECT firstWindow{}, grownWindow{}, firstList{};
    ASSERT_EQ(Run([&](HWND dialog) {
                  ::GetWindowRect(dialog, &firstWindow);
                  ::GetWindowRect(List(dialog), &firstList);
                  Press(dialog, CFileNewDialog::IDC_TEMPLATES);
                  Press(dialog, CFileNewDialog::IDC_EXAMPLES); // not kept: always read as set
                  // With both kinds of files hidden, no row stands between the two types.
                  EXPECT_EQ(RowIndex(dialog, "Java file") + 1, RowIndex(dialog, "HTML file"));
                  Select(dialog, "HTML file");
                  ::SetWindowPos(dialog, nullptr, firstWindow.left + 10, firstWindow.top + 10,
                                 firstWindow.right - firstWindow.left + 120, firstWindow.bottom - firstWindow.top + 80,
                                 SWP_NOZORDER);
                  ::GetWindowRect(dialog, &grownWindow);
                  Press(dialog, IDOK);
              }),
              IDOK);

    RECT window{}, list{};
    std::string selected;
    bool text = false, templates = true, examples = false;
    Run([&](HWND dialog) {
        ::GetWindowRect(dialog, &window);
        ::GetWindowRect(List(dialog), &list);
        selected = SelectedRow(dialog);
        text = Checked(dialog, CFileNewDialog::IDC_TEXT);
        templates = Checked(dialog, CFileNewDialog::IDC_TEMPLATES);
        examples = Checked(dialog, CFileNewDialog::IDC_EXAMPLES);
        EXPECT_TRUE(dt::SaveWindowPng(dialog, modal_step::SnapshotPath("file_new_dialog_resized.png")));
        // Cancel keeps nothing of what changed.
        Press(dialog, CFileNewDialog::IDC_TEXT);
        Select(dialog, "Script file");
        Press(dialog, IDCANCEL);
    });
    EXPECT_EQ(selected, "HTML file");
    EXPECT_TRUE(text);
    EXPECT_FALSE(templates);
    EXPECT_TRUE(examples);
    EXPECT_EQ(window.right - window.left, grownWindow.right - grownWindow.left);
    EXPECT_EQ(window.bottom - window.top, grownWindow.bottom - grownWindow.top);
    EXPECT_EQ(window.left, grownWindow.left);
    // The restored size laid the list out again.
    EXPECT_EQ(list.right - list.left, firstList.right - firstList.left + 120);
    EXPECT_EQ(list.bottom - list.top, firstList.bottom - firstList.top + 80);

    EXPECT_EQ(app_->GetProfileInt(CFileNewDialog::kSection, u"ShowTextFiles", -1), 1);
    EXPECT_EQ(vesk::Utf16ToUtf8(g_lastNewFileChoice.GetString()), "HTML file");
    // One from the seeding and one from the choice; Script file below was only selected before
    // Cancel, so it keeps its seeded 1.
    EXPECT_EQ(Count(u"HTML file"), 2);
    EXPECT_EQ(Count(u"Script file"), 1);
}

TEST_F(FileNewDialogTest, TypesEndsTheDialogAndKeepsItsPlacement)
{
    // The help button is shown only when this topic file exists; the first test has none and finds
    // it hidden.
    MakeFile("docs/Ide/Help Topics/newDialog.html");
    bool help = false;
    EXPECT_EQ(Run([&](HWND dialog) {
                  help = ::IsWindowVisible(::GetDlgItem(dialog, CFileNewDialog::IDC_HELP_BUTTON));
                  Press(dialog, CFileNewDialog::IDC_TYPES);
              }),
              -1);
    EXPECT_TRUE(help);
    EXPECT_EQ(chosen_, nullptr);
    LPBYTE data = nullptr;
    UINT bytes = 0;
    EXPECT_TRUE(app_->GetProfileBinary(CFileNewDialog::kSection, u"WindowPlacement", &data, &bytes));
    // The size of a WINDOWPLACEMENT: three 4-byte fields, two points and a rectangle, 12 + 16 +
    // 16.
    EXPECT_EQ(bytes, 44u);
    // The buffer from GetProfileBinary belongs to the caller.
    delete[] data;
    // The check states are written only by New.
    EXPECT_EQ(app_->GetProfileInt(CFileNewDialog::kSection, u"ShowTextFiles", -1), -1);
}

TEST_F(FileNewDialogTest, FileNewRunsTheChosenTemplateFile)
{
    auto* manager = new CExpressDocManager;
    // release() passes the registered types to the manager, which deletes its templates when it is
    // deleted; the custom type stays with owned_, so no type is freed twice.
    for (auto& type : owned_)
        if (type.get() != custom_[0]) manager->AddDocTemplate(type.release());
    std::vector<std::string> runs;
    CExpressDocManager::Host host;
    host.runNewDocumentScript = [&](const CString& script, const CString& extension, const CString& name) {
        runs.push_back(vesk::Utf16ToUtf8((script + u"|" + extension + u"|" + name).GetString()));
        return true;
    };
    CExpressDocManager::SetHost(host);
    modal_step::WhenUp(NewDialog, [](HWND dialog) {
        Select(dialog, "Java file/Sub - Frame");
        Press(dialog, IDOK);
    });
    manager->OnFileNew();
    ASSERT_EQ(runs.size(), 1u);
    // The name handed over keeps the subfolder below Templates and drops the extension.
    EXPECT_EQ(runs[0], N("inst/Tools/EventHandlers/Java file/Templates/Sub/Frame.SCRIPT") + "|.java|Sub/Frame");

    // Cancelled: nothing runs.
    modal_step::WhenUp(NewDialog, [](HWND dialog) { Press(dialog, IDCANCEL); });
    manager->OnFileNew();
    EXPECT_EQ(runs.size(), 1u);
    // The hook refers to runs, a local of this test, so it must not outlive it.
    CExpressDocManager::SetHost({});
    delete manager;
}

} // namespace
