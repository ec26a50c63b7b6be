// The window list as the user meets it in the running program: its rows
// (names numbered per window of a document, "*" for unsaved ones, paths),
// its buttons by selection, Activate, Save and Close on real editor
// windows, and its placement kept across openings.
#include "app/shared/AppServices.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shell/CTheApp.h"
#include "editor/document/CSourceDoc.h"
#include "editor/view/CSourceEdit.h"
#include "editor/view/EditorViewClasses.h"
#include "mainframe/CMainFrame.h"
#include "mainframe/frames/CPadFrame.h"
#include "mainframe/dialogs/CWindowsDialog.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CDocTemplate.h"
#include "platform/mfc/CMDIChildWnd.h"
#include "platform/mfc/afxres.h"
#include "platform/win/commctrl/commctrl.h"
#include "platform/win/keyboard.h"
#include "tests/app/AppInstallFixture.h"
#include "tests/mainframe/StartedMainFrameFixture.h"
#include "tests/controls/ModalStep.h"

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace dt = vesk::display::test;

namespace {

std::string U8(const CString& s) { return vesk::Utf16ToUtf8(s.View()); }

// Looks for the title among all top-level windows, so unlike a foreground check it also finds the
// dialog when another window is in front.
HWND WindowList() { return ::FindWindow(nullptr, u"Windows"); }
HWND List(HWND dialog) { return ::GetDlgItem(dialog, CWindowsDialog::IDC_LIST); }

// The defaulted comparison lets whole vectors of rows be checked at once, in order, by name and
// path.
struct Row {
    std::string name, path;
    bool operator==(const Row&) const = default;
};

// Column 0 gives the name with its number and "*", column 1 the path. The values are copied out,
// so they can be checked after the dialog has closed.
std::vector<Row> RowsOf(HWND dialog)
{
    std::vector<Row> rows;
    const HWND list = List(dialog);
    const int n = static_cast<int>(::SendMessage(list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        Row row;
        for (int column = 0; column < 2; ++column) {
            char16_t text[600] = {};
            LVITEM item{};
            item.iSubItem = column;
            item.pszText = text;
            item.cchTextMax = 600;
            ::SendMessage(list, LVM_GETITEMTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
            (column == 0 ? row.name : row.path) = vesk::Utf16ToUtf8(text);
        }
        rows.push_back(row);
    }
    return rows;
}

// LVM_GETNEXTITEM looks after the given row, so the walk starts at -1 to include row 0 and ends
// when it returns -1. The rows come in ascending order.
std::vector<int> Selected(HWND dialog)
{
    std::vector<int> rows;
    int row = -1;
    while ((row = static_cast<int>(
                ::SendMessage(List(dialog), LVM_GETNEXTITEM, static_cast<WPARAM>(row), LVNI_SELECTED))) >= 0)
        rows.push_back(row);
    return rows;
}

// First takes the selection off all rows, which the index -1 stands for, then adds the wanted
// ones. An empty vector leaves nothing selected. The focus moves along and stays on the last row
// given.
void SelectOnly(HWND dialog, std::vector<int> rows)
{
    LVITEM clear{};
    clear.stateMask = LVIS_SELECTED;
    ::SendMessage(List(dialog), LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&clear));
    for (int row : rows) {
        LVITEM state{};
        state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        state.state = LVIS_SELECTED | LVIS_FOCUSED;
        ::SendMessage(List(dialog), LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
    }
}

// Clicks the control itself, and the button then sends its command to the dialog as it does for a
// user.
void Press(HWND dialog, int id) { ::SendDlgItemMessage(dialog, id, BM_CLICK, 0, 0); }
bool Enabled(HWND dialog, int id) { return ::IsWindowEnabled(::GetDlgItem(dialog, id)) != FALSE; }

class WindowsDialogTest : public StartedMainFrameFixture {
protected:
    void SetUp() override
    {
        StartedMainFrameFixture::SetUp();
        // Each question is recorded and answered with answer_, which is read when the question
        // comes. A step can thus change the answer while the dialog is open.
        AppServices::SetMessageBoxHandler([this](const CString& text, UINT) {
            prompts_.push_back(U8(text));
            return answer_;
        });
    }
    void TearDown() override
    {
        modal_step::Disarm();
        AppInstallFixture::TearDown();
        // Taken away only after the application has gone down, so a question about unsaved
        // documents during the shutdown is still answered and does not wait for a user.
        AppServices::SetMessageBoxHandler({});
    }
    // Writes the file below "work/" and opens it as the application does, then pumps so its window
    // is ready. A null result means that no source document was opened, so callers assert on it.
    CSourceDoc* Open(const std::string& name, const std::string& text)
    {
        MakeFile("work/" + name, text);
        auto* doc = dynamic_cast<CSourceDoc*>(app_->OpenDocumentFileEx(P("work/" + name).c_str(), TRUE, TRUE, 0));
        dt::PumpUntilIdle();
        return doc;
    }
    // A second window of the active document, made as Window/New Window does.
    void NewWindow()
    {
        // Acts on the active document, so a test has to call this before it opens another one.
        Frame()->SendMessage(WM_COMMAND, ID_WINDOW_NEW);
        dt::PumpUntilIdle();
    }
    CView* ActiveView()
    {
        CMDIChildWnd* child = Frame()->MDIGetActive();
        return child ? child->GetActiveView() : nullptr;
    }
    CView* FirstView(CDocument* doc)
    {
        POSITION pos = doc->GetFirstViewPosition();
        return pos ? doc->GetNextView(pos) : nullptr;
    }
    // Runs the list with `step` acting once it is up; the result of DoModal.
    int Run(std::function<void(HWND)> step)
    {
        modal_step::WhenUp(WindowList, std::move(step));
        CWindowsDialog dialog(Frame());
        const int result = static_cast<int>(dialog.DoModal());
        // Drops the step if the dialog ended without using it, so it cannot act on a list opened
        // later.
        modal_step::Disarm();
        dt::PumpUntilIdle();
        return result;
    }
    std::string Disk(const std::string& name)
    {
        // Binary mode keeps the line ends as they are on disk. A file that cannot be opened reads
        // as "".
        std::ifstream in(N("work/" + name), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Sends the character straight to the view, so the view need not have the focus. In a document
    // just opened it lands at the start, which the checks for a leading "x" rely on.
    void Type(CView* view, char16_t c)
    {
        view->SendMessage(WM_CHAR, c, 1);
        dt::PumpUntilIdle();
    }

    std::vector<std::string> prompts_;
    // No is the default, so closing a modified document discards its changes unless a test says
    // otherwise.
    int answer_ = IDNO;
};

} // namespace

TEST_F(WindowsDialogTest, RowsNumberTheWindowsOfADocumentAndMarkUnsavedOnes)
{
    CSourceDoc* a = Open("a.java", "class A {}\n");
    ASSERT_TRUE(a);
    // Comes before b.txt is opened, while a.java is still the active document, and so gives a.java
    // its second window.
    NewWindow();
    CSourceDoc* b = Open("b.txt", "b\n");
    ASSERT_TRUE(b);
    Type(FirstView(b), u'x');
    ASSERT_TRUE(b->IsModified());

    // The counting that the frames' titles use.
    std::vector<CView*> views;
    // GetNextView returns the view at pos and moves pos on; it becomes null after the last one.
    for (POSITION pos = a->GetFirstViewPosition(); pos;) views.push_back(a->GetNextView(pos));
    ASSERT_EQ(views.size(), 2u);
    EXPECT_EQ(CWindowsDialog::CountViewFrameIndex(views[0]), 1);
    EXPECT_EQ(CWindowsDialog::CountViewFrameIndex(views[1]), 2);
    EXPECT_EQ(CWindowsDialog::CountDocumentFrames(a), 2);
    EXPECT_EQ(CWindowsDialog::CountDocumentFrames(b), 1);

    CView* active = ActiveView();
    std::vector<Row> rows;
    std::vector<int> selected;
    Run([&](HWND dialog) {
        rows = RowsOf(dialog);
        selected = Selected(dialog);
        Press(dialog, IDCANCEL);
    });
    const std::string pathA = U8(a->GetPathName()), pathB = U8(b->GetPathName());
    // The first window carries no number and the second gets "(2)"; both show the same path. b.txt
    // has one window and thus no number, but the typed character adds "*".
    const std::vector<Row> expected = {{"a.java", pathA}, {"a.java(2)", pathA}, {"b.txt*", pathB}};
    EXPECT_EQ(rows, expected);
    // The active window's row comes selected.
    ASSERT_EQ(selected.size(), 1u);
    // The selected row is compared by its name and not by a fixed index, using the same naming
    // that the rows use.
    EXPECT_EQ(rows[static_cast<size_t>(selected[0])].name, U8(CWindowsDialog::DisplayName(active)));
}

TEST_F(WindowsDialogTest, ButtonsFollowTheSelectionAndActivateNeedsExactlyOneRow)
{
    ASSERT_TRUE(Open("a.java", "class A {}\n"));
    ASSERT_TRUE(Open("b.java", "class B {}\n"));
    ASSERT_TRUE(Open("c.java", "class C {}\n"));
    // Save and Close work on any number of rows above zero, Activate on exactly one: with rows 0
    // and 2 selected it is off while the other two stay on.
    const struct {
        std::vector<int> rows;
        bool activate, save, close;
    } cases[] = {
        {{}, false, false, false},
        {{1}, true, true, true},
        {{0, 2}, false, true, true},
    };
    Run([&](HWND dialog) {
        for (const auto& c : cases) {
            SelectOnly(dialog, c.rows);
            EXPECT_EQ(Enabled(dialog, CWindowsDialog::IDC_ACTIVATE), c.activate) << c.rows.size();
            EXPECT_EQ(Enabled(dialog, CWindowsDialog::IDC_SAVE), c.save) << c.rows.size();
            EXPECT_EQ(Enabled(dialog, CWindowsDialog::IDC_CLOSE), c.close) << c.rows.size();
        }
        Press(dialog, IDCANCEL);
    });

    // Enter with two rows selected only ends the dialog: c.java stays active.
    CView* before = ActiveView();
    EXPECT_EQ(Run([&](HWND dialog) {
                  SelectOnly(dialog, {0, 1});
                  ::SendMessage(dialog, WM_COMMAND, IDOK, 0);
              }),
              IDOK);
    EXPECT_EQ(ActiveView(), before);

    // One row: its window comes to the front.
    std::string chosen;
    EXPECT_EQ(Run([&](HWND dialog) {
                  SelectOnly(dialog, {0});
                  // Read before the press, because Activate ends the dialog and its list with it.
                  chosen = RowsOf(dialog)[0].name;
                  Press(dialog, CWindowsDialog::IDC_ACTIVATE);
              }),
              IDOK);
    ASSERT_TRUE(ActiveView());
    EXPECT_EQ(U8(CWindowsDialog::DisplayName(ActiveView())), chosen);
    // c.java was opened last and is active, so choosing row 0 must change the active view. Without
    // this check a dialog that did nothing might go unnoticed.
    EXPECT_NE(ActiveView(), before);
}

TEST_F(WindowsDialogTest, SaveWritesTheModifiedDocumentsAndRowsShowWhatIsLeftUnsaved)
{
    CSourceDoc* a = Open("a.java", "class A {}\n");
    CSourceDoc* b = Open("b.java", "class B {}\n");
    ASSERT_TRUE(a && b);
    // Both documents are changed while they can still be edited; b is locked only afterwards, so
    // it is modified but cannot be saved.
    Type(FirstView(a), u'x');
    Type(FirstView(b), u'y');
    // b cannot be written: its row keeps the mark.
    b->SetEditable(FALSE);
    std::vector<Row> after;
    Run([&](HWND dialog) {
        SelectOnly(dialog, {0, 1});
        Press(dialog, CWindowsDialog::IDC_SAVE);
        // Save leaves the dialog open, so the rows are read from the same list and show whether
        // the marks were refreshed.
        after = RowsOf(dialog);
        Press(dialog, IDCANCEL);
    });
    EXPECT_EQ(Disk("a.java").substr(0, 1), "x");
    EXPECT_FALSE(a->IsModified());
    // The document that could not be saved must leave its file untouched, without the typed "y".
    EXPECT_EQ(Disk("b.java"), "class B {}\n");
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0].name, "a.java");
    EXPECT_EQ(after[1].name, "b.java*");
    EXPECT_EQ(after[0].path, U8(a->GetPathName()));
}

TEST_F(WindowsDialogTest, CloseSavesFirstAndAWindowThatCouldNotBeSavedStopsTheWalk)
{
    CSourceDoc* a = Open("a.java", "class A {}\n");
    CSourceDoc* b = Open("b.java", "class B {}\n");
    CSourceDoc* c = Open("c.java", "class C {}\n");
    ASSERT_TRUE(a && b && c);
    Type(FirstView(a), u'x');
    Type(FirstView(b), u'y');
    b->SetEditable(FALSE);
    std::vector<Row> after;
    std::vector<int> selected;
    Run([&](HWND dialog) {
        // All three rows are selected so that the failing one stands in the middle: a before it
        // must be closed, c after it must not be reached.
        SelectOnly(dialog, {0, 1, 2});
        Press(dialog, CWindowsDialog::IDC_CLOSE);
        after = RowsOf(dialog);
        selected = Selected(dialog);
        Press(dialog, IDCANCEL);
    });
    // a was saved, then closed; b could not be saved and stays, with c.
    EXPECT_EQ(Disk("a.java").substr(0, 1), "x");
    const std::vector<Row> expected = {{"b.java*", U8(b->GetPathName())}, {"c.java", U8(c->GetPathName())}};
    EXPECT_EQ(after, expected);
    // The first remembered row is selected; the windows left keep their selection.
    EXPECT_EQ(selected, (std::vector<int>{0, 1}));
    EXPECT_EQ(CWindowsDialog::CountDocumentFrames(b), 1);
    EXPECT_EQ(CWindowsDialog::CountDocumentFrames(c), 1);
    // A failed save ends the walk without asking about the changes. The text after << is evaluated
    // only when the check fails, so front() is not called on an empty vector.
    EXPECT_TRUE(prompts_.empty()) << prompts_.front();
}

TEST_F(WindowsDialogTest, AnUntitledDocumentIsClosedWithoutASave)
{
    CSourceDoc* a = Open("a.java", "class A {}\n");
    ASSERT_TRUE(a);
    // A null path makes the template create a new document, which has no file and no path to save
    // to.
    auto* untitled = dynamic_cast<CSourceDoc*>(a->GetDocTemplate()->OpenDocumentFile(nullptr, TRUE));
    ASSERT_TRUE(untitled);
    dt::PumpUntilIdle();
    Type(FirstView(untitled), u'z');
    std::vector<Row> before, kept, after;
    Run([&](HWND dialog) {
        before = RowsOf(dialog);
        // Cancelled at the frame's question: the window and its row stay.
        answer_ = IDCANCEL;
        // Row 1 is the untitled document, as the empty path checked below confirms.
        SelectOnly(dialog, {1});
        Press(dialog, CWindowsDialog::IDC_CLOSE);
        kept = RowsOf(dialog);
        // Forgets the question that was cancelled, so the count of one below stands for the second
        // Close alone.
        prompts_.clear();
        answer_ = IDNO;
        // Selected again, so the second attempt does not depend on what the cancelled one left
        // selected.
        SelectOnly(dialog, {1});
        Press(dialog, CWindowsDialog::IDC_CLOSE);
        after = RowsOf(dialog);
        Press(dialog, IDCANCEL);
    });
    EXPECT_EQ(kept, before);
    ASSERT_EQ(before.size(), 2u);
    EXPECT_EQ(before[1].name.back(), '*');
    EXPECT_EQ(before[1].path, "");
    // The frame asked about the changes (answered No) and closed; nothing
    // was written and no file dialog came.
    EXPECT_EQ(after, std::vector<Row>{before[0]});
    ASSERT_EQ(prompts_.size(), 1u);
    EXPECT_EQ(prompts_[0].rfind("Save changes to ", 0), 0u) << prompts_[0];
    // The question names the document without its modified mark.
    EXPECT_EQ(prompts_[0], "Save changes to " + before[1].name.substr(0, before[1].name.size() - 1) + "?");
    EXPECT_EQ(CWindowsDialog::CountDocumentFrames(a), 1);
}

TEST_F(WindowsDialogTest, CancelKeepsThePlacementForTheNextOpening)
{
    ASSERT_TRUE(Open("a.java", "class A {}\n"));
    RECT moved{};
    Run([&](HWND dialog) {
        ::SetWindowPos(dialog, nullptr, 40, 50, 700, 420, SWP_NOZORDER);
        ::GetWindowRect(dialog, &moved);
        Press(dialog, IDCANCEL);
    });
    RECT reopened{};
    std::vector<Row> rows;
    Run([&](HWND dialog) {
        ::GetWindowRect(dialog, &reopened);
        // The path column takes the width the list gained.
        RECT client;
        ::GetClientRect(List(dialog), &client);
        const int file = static_cast<int>(::SendMessage(List(dialog), LVM_GETCOLUMNWIDTH, 0, 0));
        const int path = static_cast<int>(::SendMessage(List(dialog), LVM_GETCOLUMNWIDTH, 1, 0));
        // The two columns together must fill the list's client area exactly, which shows that the
        // stored size was applied to the columns and not only to the frame.
        EXPECT_EQ(file + path, client.right);
        dt::SaveWindowPng(dialog, modal_step::SnapshotPath("window-list.png"));
        Press(dialog, IDCANCEL);
    });
    EXPECT_EQ(reopened.left, moved.left);
    EXPECT_EQ(reopened.top, moved.top);
    EXPECT_EQ(moved.right - moved.left, 700);
    EXPECT_EQ(reopened.right - reopened.left, 700);
    EXPECT_EQ(reopened.bottom - reopened.top, 420);
}

TEST_F(WindowsDialogTest, KeysTypedAnywhereInTheDialogSearchTheListAndADoubleClickActivates)
{
    ASSERT_TRUE(Open("alpha.java", "class Alpha {}\n"));
    ASSERT_TRUE(Open("beta.java", "class Beta {}\n"));
    ASSERT_TRUE(Open("gamma.java", "class Gamma {}\n"));
    CView* gamma = ActiveView();
    // The steps run one after another, each once the keys before it were read.
    std::vector<std::function<void(HWND)>> steps;
    size_t next = 0;
    // Arms itself for the following step before it runs the present one, so the pressed keys can
    // be handled in between. With four steps, the calls at 0, 1 and 2 arm again and the call at 3
    // does not, as its double click ends the dialog.
    std::function<void(HWND)> runNext = [&](HWND dialog) {
        const size_t at = next++;
        if (at + 1 < steps.size()) modal_step::WhenUp(WindowList, runNext);
        steps[at](dialog);
    };
    std::vector<int> afterB, afterBz, afterG;
    bool activateAfterG = false;
    steps = {
        [&](HWND dialog) {
            // The keys go to the Cancel button: the dialog hands them to the list.
            ::SetFocus(::GetDlgItem(dialog, IDCANCEL));
            // The key is only queued here; its effect on the selection is read at the start of the
            // next step.
            dt::Press('B');
        },
        [&](HWND dialog) {
            afterB = Selected(dialog);
            dt::Press('Z'); // nothing begins with "bz": the selection stays
        },
        [&](HWND dialog) {
            afterBz = Selected(dialog);
            // Home comes between the letters, so that "G" starts a new search and does not
            // lengthen the "bz" typed before.
            dt::Press(VK_HOME);
            dt::Press('G');
        },
        [&](HWND dialog) {
            afterG = Selected(dialog);
            activateAfterG = Enabled(dialog, CWindowsDialog::IDC_ACTIVATE);
            // A double click on the first row: its window comes to the front.
            RECT row{};
            // LVM_GETITEMRECT takes the kind of rectangle wanted in `left` and then overwrites the
            // structure with the result, here the bounds of the whole row.
            row.left = LVIR_BOUNDS;
            ::SendMessage(List(dialog), LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
            // Aims at the middle of the row, in the list's own client coordinates, as the
            // rectangle came from the list.
            dt::DoubleClick(List(dialog), POINT{(row.left + row.right) / 2, (row.top + row.bottom) / 2});
        },
    };
    EXPECT_EQ(Run(runNext), IDOK);
    // The rows are alpha (0), beta (1) and gamma (2). "B" selects 1, the "Z" that matches nothing
    // leaves 1, and "G" selects 2.
    EXPECT_EQ(afterB, std::vector<int>{1});
    EXPECT_EQ(afterBz, std::vector<int>{1});
    EXPECT_EQ(afterG, std::vector<int>{2});
    EXPECT_TRUE(activateAfterG);
    ASSERT_TRUE(ActiveView());
    EXPECT_EQ(U8(CWindowsDialog::DisplayName(ActiveView())), "alpha.java");
    // gamma.java was active when the list opened, so the double click on alpha.java's row must
    // have changed the active window.
    EXPECT_NE(ActiveView(), gamma);
    // The dialog let go of the keys.
    EXPECT_EQ(app_->m_hKeyFilterWnd, nullptr);
}
