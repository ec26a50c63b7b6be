// Editing a nested menu list: the deep copy that leaves the caller's list
// alone, the folder chooser, the item lines, Add, Edit, Remove and the Move
// steps without a window; then the dialog itself, driven as a user would.
#include "app/shared/CXAssociation.h"
#include "app/shared/CXList.h"
#include "mainframe/dialogs/CEditMenus.h"
#include "platform/base/wstring.h"
#include "platform/com/oleauto.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/stdctrls.h"
#include "scriptobjects/data/CXCommand.h"
#include "tests/controls/ModalStep.h"
// Commands
#include "tests/scripting/objects/HostScriptRunner.h"
// Commands end

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dt = vesk::display::test;

namespace {

// Plain std::string values let the expectations below compare and print text as ordinary literals.
std::string U8(const CString& s) { return vesk::Utf16ToUtf8(s.View()); }

std::vector<std::string> U8(const std::vector<CString>& list)
{
    // Order and count are kept, so a whole chooser or item list can be compared with one literal
    // vector.
    std::vector<std::string> out;
    for (const CString& s : list) out.push_back(U8(s));
    return out;
}

// A script value standing for a command, for the lists of these tests.
class CommandValue : public CCmdTarget {
public:
    // The holder shares the command rather than copying it. It takes its own reference here and
    // drops it in the destructor, so the creator may release the command as soon as the holder
    // exists, as SetUp does with run and home.
    explicit CommandValue(CXCommand* command) : command_(command)
    {
        // GetIDispatch works only on an object that has automation enabled, and Append and both
        // hooks rely on it.
        EnableAutomation();
        command_->AddRef();
    }
    ~CommandValue() override { command_->Release(); }
    CXCommand* command_;
};

// Appends (label, value) to a list; the value's reference goes to the pair.
void Append(CXList& list, const char* label, CCmdTarget* value)
{
    // The pair is not released in this function: its creation reference is handed to the list by
    // the AddObject call at the end.
    auto* pair = new CXAssociation;
    VARIANT key;
    ::VariantInit(&key);
    V_VT(&key) = VT_BSTR;
    // The key string belongs to this function and is freed right after SetKey, while the label is
    // read back much later through KeyText.
    key.bstrVal = ::SysAllocString(vesk::Utf8ToUtf16(label).c_str());
    pair->SetKey(key);
    ::VariantClear(&key);
    // A null value leaves the pair without one. That is how the tests spell a separator (empty
    // label) or a label that stands alone, such as "Note".
    if (value) {
        VARIANT v;
        ::VariantInit(&v);
        V_VT(&v) = VT_DISPATCH;
        v.pdispVal = value->GetIDispatch(FALSE);
        pair->SetValueMember(v);
        // GetIDispatch(FALSE) adds no reference, so this gives up the one the value was created
        // with and leaves the pair as its holder. The variant v only borrows the pointer; clearing
        // it as well would release the value a second time.
        value->GetIDispatch(FALSE)->Release();
    }
    list.AddObject(pair->GetIDispatch(FALSE), false);
}

// The returned pointer is borrowed from the list, so callers must not release it. Anything that is
// not a pair, such as the plain string SetUp adds, gives null.
CXAssociation* PairAt(const CXList& list, int i)
{
    const VARIANT* v = list.GetAt(i);
    // The type tag is checked before pdispVal is read, because for a string entry that union
    // member would hold something else.
    return v && V_VT(v) == VT_DISPATCH ? dynamic_cast<CXAssociation*>(CCmdTarget::FromIDispatch(v->pdispVal)) : nullptr;
}

// The type asked for tells the kinds apart: a CXList value means a folder, a CommandValue means an
// item. Null covers a missing pair, a pair without an object value and an object of another class.
template <class T> T* ValueAt(const CXList& list, int i)
{
    CXAssociation* pair = PairAt(list, i);
    if (!pair || V_VT(&pair->Value()) != VT_DISPATCH) return nullptr;
    return dynamic_cast<T*>(CCmdTarget::FromIDispatch(pair->Value().pdispVal));
}

// A readable outline of a list: "label" for a separator or a label alone,
// "label{...}" for a folder, "label=path" for an item.
std::string Outline(const CXList& list)
{
    std::string out;
    for (int i = 0; i < list.GetCount(); ++i) {
        // The comma goes before each entry but the first, so a trailing separator still shows.
        // Tools holds Java and an empty label and therefore reads "Tools{Java{Run=/run.script},}",
        // with the comma before the brace standing for the separator.
        if (i) out += ",";
        CXAssociation* pair = PairAt(list, i);
        if (!pair) {
            out += "?";
            continue;
        }
        out += U8(pair->KeyText());
        // Folders recurse, so a difference at any depth shows up in one string comparison.
        if (auto* sub = ValueAt<CXList>(list, i)) out += "{" + Outline(*sub) + "}";
        else if (auto* command = ValueAt<CommandValue>(list, i)) out += "=" + U8(command->command_->m_strPath);
    }
    return out;
}

// Each test gets a fresh source list and a pair of hooks that let CEditMenus translate between
// script values and commands without a script engine.
class CEditMenusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedCommandOfValue_ = CEditMenus::s_commandOfValue;
        savedValueOfCommand_ = CEditMenus::s_valueOfCommand;
        // Gives null for a value that is not a CommandValue. Otherwise the caller receives a
        // reference of its own, separate from the one the holder releases in its destructor.
        CEditMenus::s_commandOfValue = [](IDispatch* value) -> CXCommand* {
            auto* holder = dynamic_cast<CommandValue*>(CCmdTarget::FromIDispatch(value));
            if (!holder) return nullptr;
            holder->command_->AddRef();
            return holder->command_;
        };
        // Hands over the creation reference of the new holder. Values in an accepted result are
        // therefore CommandValue objects, which is what lets Outline and ValueAt read them.
        CEditMenus::s_valueOfCommand = [](CXCommand* command) -> IDispatch* {
            return (new CommandValue(command))->GetIDispatch(FALSE);
        };
        // Favorites: Home=/h.script, Tools{Java{Run=/run.script}, (separator)}, Note
        source_ = new CXList;
        auto* tools = new CXList;
        auto* java = new CXList;
        auto* run = new CXCommand;
        run->m_strPath = u"/run.script";
        Append(*java, "Run", new CommandValue(run));
        // The holder took its own reference in its constructor, so the command lives on in the
        // list.
        run->Release();
        Append(*tools, "Java", java);
        Append(*tools, "", nullptr);
        auto* home = new CXCommand;
        home->m_strPath = u"/h.script";
        home->m_strDescription = u"Home page";
        home->m_bRunAsync = true;
        Append(*source_, "Home", new CommandValue(home));
        home->Release();
        // Tools is already filled at this point. Append drops the local reference, and from here
        // on the pair in source_ keeps the whole subtree alive.
        Append(*source_, "Tools", tools);
        Append(*source_, "Note", nullptr);
        // Not a pair: not copied.
        source_->AddString(u"stray");
        // Proves the starting point before a test relies on it. The final "?" is the stray string;
        // the same literal is compared again after edits to show that the source did not change.
        ASSERT_EQ(Outline(*source_), "Home=/h.script,Tools{Java{Run=/run.script},},Note,?");
    }
    void TearDown() override
    {
        // A step still armed after a failed test is dropped first, so that it cannot act while the
        // queue is pumped or on the next test's dialog.
        modal_step::Disarm();
        dt::PumpUntilIdle();
        source_->GetIDispatch(FALSE)->Release();
        CEditMenus::s_commandOfValue = savedCommandOfValue_;
        CEditMenus::s_valueOfCommand = savedValueOfCommand_;
    }
    std::function<CXCommand*(IDispatch*)> savedCommandOfValue_;
    std::function<IDispatch*(CXCommand*)> savedValueOfCommand_;
    // Holds the creation reference from SetUp until TearDown; the dialogs under test are only lent
    // the list.
    CXList* source_ = nullptr;
    CWinApp app_{u"CEditMenusTest"};
};

// The dialog with the item dialog answered by the test.
class ScriptedEditMenus : public CEditMenus {
public:
    // Plays the user in the item dialog: it fills in the fields and returns the button. Left
    // empty, the item dialog counts as cancelled.
    std::function<INT_PTR(CEditMenuItem&)> answer;

protected:
    // Replaces the nested modal dialog, so Add and Edit return at once and the driving callback
    // can go straight on to its next step.
    INT_PTR RunItemDialog(CEditMenuItem& dialog) override { return answer ? answer(dialog) : IDCANCEL; }
};

// The probe for modal_step::WhenUp: null until the foreground window carries exactly this title.
// With no foreground window the title stays empty and cannot match.
HWND EditMenusDialog()
{
    const HWND dialog = ::GetForegroundWindow();
    char16_t title[32] = {};
    if (dialog) ::GetWindowText(dialog, title, 32);
    return std::u16string(title) == u"Edit Menus" ? dialog : nullptr;
}

// The combo flag picks the message family, since the chooser is a combo box and the item list a
// list box, and each answers only its own messages.
std::vector<std::string> ListLines(HWND dialog, int id, bool combo)
{
    std::vector<std::string> out;
    const int n = static_cast<int>(::SendDlgItemMessage(dialog, id, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        // Neither message takes a buffer size, so a line has to fit in 256 characters with its
        // terminator. A separator line of 115 dashes does.
        char16_t text[256] = {};
        ::SendDlgItemMessage(dialog, id, combo ? CB_GETLBTEXT : LB_GETTEXT, static_cast<WPARAM>(i),
                             reinterpret_cast<LPARAM>(text));
        out.push_back(vesk::Utf16ToUtf8(text));
    }
    return out;
}

// Sends the notification a button would send. SendMessage returns only after the handler has run,
// so the lists can be read right afterwards. The enabled state is not consulted here; tests check
// it through Enabled.
void Click(HWND dialog, int id)
{
    ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}

// LB_SETCURSEL changes the selection without notifying the parent, so LBN_SELCHANGE is sent by
// hand; otherwise the dialog would not learn of the new selection.
void SelectLine(HWND dialog, int line)
{
    ::SendDlgItemMessage(dialog, CEditMenus::IDC_ITEMS, LB_SETCURSEL, static_cast<WPARAM>(line), 0);
    ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(CEditMenus::IDC_ITEMS, LBN_SELCHANGE),
                  reinterpret_cast<LPARAM>(::GetDlgItem(dialog, CEditMenus::IDC_ITEMS)));
}

// A control that does not exist counts as disabled.
bool Enabled(HWND dialog, int id) { return ::IsWindowEnabled(::GetDlgItem(dialog, id)) != FALSE; }

// Commands
// A script edits its menu list through the Host: OK gives an edited copy
// whose items are Command objects, Cancel nothing; the script's own list
// and commands stay as they were.
class ModifyMenusMember : public HostScriptRunner {
protected:
    void TearDown() override
    {
        // Runs before the base class takes its host down, so no armed step or queued message
        // outlives it.
        modal_step::Disarm();
        dt::PumpUntilIdle();
        HostScriptRunner::TearDown();
    }
    CWinApp app_{u"ModifyMenusMember"};
};

TEST_F(ModifyMenusMember, OkGivesAnEditedCopyAndCancelNothing)
{
    Write("tool.script", "!!script\nfunction DoCommand() {}\n!!/script\n");
    // Builds three entries: an item with a command, a separator and an empty folder. That is the
    // count of 3 expected in both answers.
    const std::string make =
        "var c = newCommand('tool', 'tool', 'Runs the tool', true);"
        "var l = newList(); l.addTail(newAssociation('Tool', c)); l.addTail(newAssociation('', null));"
        "var sub = newList(); l.addTail(newAssociation('More', sub));";
    // For OK, "false" in the answer is e.value == c: the result carries a new command with the
    // same description and async flag, not the script's own object. For Cancel, modifyMenus gives
    // undefined, and String(undefined) + 3 reads "undefined3".
    const struct Case {
        UINT button;
        std::string body;
        std::string answer;
    } cases[] = {
        {IDOK,
         make + "var r = modifyMenus(l, 'Mine');"
                "var e = r.getNext(r.getHeadPosition());"
                "return [r.count, e.key, e.value.type, e.value.description, e.value.runAsync, e.value == c,"
                "        l.count, c.description].join();",
         "3,Tool,Command,Runs the tool,true,false,3,Runs the tool"},
        {IDCANCEL, make + "return String(modifyMenus(l)) + l.count;", "undefined3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        std::string title;
        // Has to be armed before Run, because the script call blocks in the modal dialog until
        // this callback sends the button.
        modal_step::WhenUp(EditMenusDialog, [&](HWND dialog) {
            // The chooser's first line is the name the script gave.
            title = ListLines(dialog, CEditMenus::IDC_MENU, true).front();
            ::SendMessage(dialog, WM_COMMAND, c.button, 0);
        });
        EXPECT_EQ(Run("menus.script", Js(c.body)), c.answer);
        // The Cancel case passes no name, and the chooser then shows "Favorites".
        EXPECT_EQ(title, c.button == IDOK ? "Mine" : "Favorites");
        modal_step::Disarm();
    }
}
// Commands end

} // namespace

TEST_F(CEditMenusTest, TheCopyShowsFoldersDepthFirstAndCancelLeavesTheSourceAndGivesNothing)
{
    CEditMenus menus;
    menus.SetSource(source_, u"");
    EXPECT_EQ(U8(menus.ChooserLines()), (std::vector<std::string>{"Favorites", "Favorites:Tools", "Favorites:Tools:Java"}));
    // Three lines from four source entries: the stray string is left out of the copy.
    EXPECT_EQ(U8(menus.ItemLines()), (std::vector<std::string>{"Home", "Tools", "Note"}));
    menus.SetCurrent(menus.FolderAt(1));
    // A separator has no label of its own and is shown as a line of 115 dashes.
    EXPECT_EQ(U8(menus.ItemLines()), (std::vector<std::string>{"Java", std::string(115, '-')}));
    EXPECT_EQ(menus.ChooserLineOf(menus.Current()), 1);
    // The chooser has three lines, 0 to 2, so index 3 is the first one past the end.
    EXPECT_EQ(menus.FolderAt(3), nullptr);

    // Edits, then Cancel: no result, the caller's list as it was.
    menus.SetCurrent(nullptr);
    menus.RemoveEntry(1);
    menus.AddEntry(CEditMenuItem::kFolder, u"New", u"", u"", false);
    menus.EditEntry(0, u"House", u"/x.script", u"", false);
    menus.Drop();
    EXPECT_EQ(menus.TakeResult(), nullptr);
    EXPECT_EQ(Outline(*source_), "Home=/h.script,Tools{Java{Run=/run.script},},Note,?");

    // The copy is deep: editing it never reaches the source's commands.
    CEditMenus again;
    again.SetSource(source_, u"Mine");
    EXPECT_EQ(U8(again.ChooserLines()).front(), "Mine");
    again.EditEntry(0, u"Home", u"/other.script", u"d", false);
    // Accept is what makes a result available. After Drop, as above, TakeResult gives null.
    again.Accept();
    // The caller owns the list it takes and has to release it, as the end of this test does.
    CXList* result = again.TakeResult();
    ASSERT_NE(result, nullptr);
    // Only the edited path differs from the source, and the "?" is gone because the stray string
    // was never copied.
    EXPECT_EQ(Outline(*result), "Home=/other.script,Tools{Java{Run=/run.script},},Note");
    EXPECT_EQ(Outline(*source_), "Home=/h.script,Tools{Java{Run=/run.script},},Note,?");
    auto* copied = ValueAt<CommandValue>(*result, 0);
    ASSERT_NE(copied, nullptr);
    EXPECT_TRUE(copied->command_->m_strName.IsEmpty());
    EXPECT_EQ(U8(copied->command_->m_strDescription), "d");
    result->GetIDispatch(FALSE)->Release();
}

TEST_F(CEditMenusTest, AnItemsKeyComesFromTheLabelItWasMadeWithAndNotFromLaterEdits)
{
    CEditMenus menus;
    menus.SetSource(source_, u"Favorites");
    // The label is typed with a backslash and a "t", as a user would. For an item that pair
    // becomes a real tab, and the text after it, "Ctrl+O", becomes the key. ItemLines turns the
    // tab back into the typed form.
    const int open = menus.AddEntry(CEditMenuItem::kItem, u"Open\\tCtrl+O", u"/open.script", u"Opens", true);
    // A reference, so the checks after EditEntry see the changed entry without fetching it again.
    // It is not used once further entries are added below.
    const CEditMenus::Entry& entry = menus.Root()[static_cast<size_t>(open)];
    EXPECT_EQ(U8(entry.label), "Open\tCtrl+O");
    ASSERT_NE(entry.command, nullptr);
    EXPECT_EQ(U8(entry.command->m_strKeyText), "Ctrl+O");
    EXPECT_EQ(entry.command->m_nModifiers, 2);
    EXPECT_EQ(entry.command->m_nVirtualKey, static_cast<UINT>('O'));
    EXPECT_TRUE(entry.command->m_bRunAsync);
    EXPECT_EQ(U8(menus.ItemLines().back()), "Open\\tCtrl+O");

    menus.EditEntry(open, u"Open it\\tCtrl+P", u"/open2.script", u"", false);
    EXPECT_EQ(U8(entry.label), "Open it\tCtrl+P");
    // The label now says Ctrl+P but the key stays Ctrl+O: EditEntry updates label, path and async
    // flag and leaves the key alone.
    EXPECT_EQ(U8(entry.command->m_strKeyText), "Ctrl+O");
    EXPECT_EQ(U8(entry.command->m_strPath), "/open2.script");
    EXPECT_FALSE(entry.command->m_bRunAsync);

    // A folder keeps "\t" as typed; a separator has no label and stays one.
    const int folder = menus.AddEntry(CEditMenuItem::kFolder, u"A\\tB", u"", u"", false);
    const int separator = menus.AddEntry(CEditMenuItem::kSeparator, u"ignored", u"/p", u"", false);
    EXPECT_EQ(U8(menus.Root()[static_cast<size_t>(folder)].label), "A\\tB");
    EXPECT_TRUE(menus.Root()[static_cast<size_t>(separator)].label.IsEmpty());
    // Even an explicit new label does not turn a separator into something else.
    menus.EditEntry(separator, u"Named", u"", u"", false);
    EXPECT_TRUE(menus.Root()[static_cast<size_t>(separator)].label.IsEmpty());
    EXPECT_EQ(menus.Root()[static_cast<size_t>(separator)].Kind(), CEditMenuItem::kSeparator);
}

TEST_F(CEditMenusTest, MoveSwapsNeighboursTheButtonsFollowTheSelectionAndRemovingAFolderTakesItsLines)
{
    struct Buttons {
        int selected, count;
        CEditMenus::ButtonStates states; // edit, remove, up, down
    };
    // Edit and Remove need a valid selection, Up a line above it and Down a line below it. With 2
    // of 3 the last line is selected, so only Down is off; with 0 of 1 there is no neighbour
    // either way; -1 and 3 of 3 are both outside the list and turn everything off.
    const Buttons table[] = {
        {-1, 3, {false, false, false, false}}, {0, 3, {true, true, false, true}}, {1, 3, {true, true, true, true}},
        {2, 3, {true, true, true, false}},     {0, 1, {true, true, false, false}}, {3, 3, {false, false, false, false}},
    };
    for (const Buttons& b : table) EXPECT_EQ(CEditMenus::ButtonsFor(b.selected, b.count), b.states) << b.selected;

    CEditMenus menus;
    menus.SetSource(source_, u"Favorites");
    // The second argument is the step: 1 swaps with the line below, -1 with the line above. The
    // return value tells whether a swap took place.
    EXPECT_TRUE(menus.MoveEntry(0, 1));
    EXPECT_EQ(U8(menus.ItemLines()), (std::vector<std::string>{"Tools", "Home", "Note"}));
    EXPECT_TRUE(menus.MoveEntry(2, -1));
    EXPECT_EQ(U8(menus.ItemLines()), (std::vector<std::string>{"Tools", "Note", "Home"}));
    // At either end there is no neighbour, so the move is refused.
    EXPECT_FALSE(menus.MoveEntry(0, -1));
    EXPECT_FALSE(menus.MoveEntry(2, 1));
    // The moved folder is still the chooser's, under the same name.
    EXPECT_EQ(U8(menus.ChooserLines()), (std::vector<std::string>{"Favorites", "Favorites:Tools", "Favorites:Tools:Java"}));
    // Tools is at index 0 after the moves. Removing it also takes the chooser line of Java, which
    // was nested in it.
    menus.RemoveEntry(0);
    EXPECT_EQ(U8(menus.ChooserLines()), (std::vector<std::string>{"Favorites"}));
    EXPECT_EQ(U8(menus.ItemLines()), (std::vector<std::string>{"Note", "Home"}));
}

TEST_F(CEditMenusTest, TheDialogAddsMovesAndOpensFoldersAsTheUserDoesAndOkGivesTheEditedCopy)
{
    ScriptedEditMenus menus;
    menus.SetSource(source_, u"Favorites");
    menus.answer = [](CEditMenuItem& item) {
        item.m_kind = CEditMenuItem::kItem;
        item.m_strLabel = u"Open\\tCtrl+O";
        item.m_strPath = u"/open.script";
        return IDOK;
    };
    // The callback only records what it sees, and the checks follow once DoModal has returned. The
    // callback must get as far as sending IDOK, or the modal loop would keep running.
    std::vector<std::string> chooser, lines, afterAdd, afterMove, inFolder;
    bool nothingSelected = false, lastSelected = false, firstSelected = false;
    modal_step::WhenUp(EditMenusDialog, [&](HWND dialog) {
        chooser = ListLines(dialog, CEditMenus::IDC_MENU, true);
        lines = ListLines(dialog, CEditMenus::IDC_ITEMS, false);
        // The dialog opens without a selection, so all four buttons that act on a line are off.
        nothingSelected = !Enabled(dialog, CEditMenus::IDC_EDIT) && !Enabled(dialog, CEditMenus::IDC_REMOVE) &&
                          !Enabled(dialog, CEditMenus::IDC_MOVE_UP) && !Enabled(dialog, CEditMenus::IDC_MOVE_DOWN);
        Click(dialog, CEditMenus::IDC_ADD);
        afterAdd = ListLines(dialog, CEditMenus::IDC_ITEMS, false);
        // The new line is selected: the last one, so only Move Down is off.
        lastSelected = Enabled(dialog, CEditMenus::IDC_MOVE_UP) && !Enabled(dialog, CEditMenus::IDC_MOVE_DOWN) &&
                       Enabled(dialog, CEditMenus::IDC_EDIT);
        // The new line starts at index 3, and each click carries the selection along with it, so
        // three clicks bring it to 0.
        Click(dialog, CEditMenus::IDC_MOVE_UP);
        Click(dialog, CEditMenus::IDC_MOVE_UP);
        Click(dialog, CEditMenus::IDC_MOVE_UP);
        afterMove = ListLines(dialog, CEditMenus::IDC_ITEMS, false);
        firstSelected = !Enabled(dialog, CEditMenus::IDC_MOVE_UP) && Enabled(dialog, CEditMenus::IDC_MOVE_DOWN);
        ::RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        // Only writes a picture; nothing here compares it.
        dt::SaveWindowPng(dialog, modal_step::SnapshotPath("edit_menus_dialog.png"));
        // A double click on the Tools line opens that folder.
        SelectLine(dialog, 2);
        ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(CEditMenus::IDC_ITEMS, LBN_DBLCLK),
                      reinterpret_cast<LPARAM>(::GetDlgItem(dialog, CEditMenus::IDC_ITEMS)));
        inFolder = ListLines(dialog, CEditMenus::IDC_ITEMS, false);
        ::SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    ASSERT_EQ(menus.DoModal(), IDOK);
    EXPECT_EQ(chooser, (std::vector<std::string>{"Favorites", "Favorites:Tools", "Favorites:Tools:Java"}));
    EXPECT_EQ(lines, (std::vector<std::string>{"Home", "Tools", "Note"}));
    EXPECT_TRUE(nothingSelected);
    EXPECT_EQ(afterAdd, (std::vector<std::string>{"Home", "Tools", "Note", "Open\\tCtrl+O"}));
    EXPECT_TRUE(lastSelected);
    EXPECT_EQ(afterMove, (std::vector<std::string>{"Open\\tCtrl+O", "Home", "Tools", "Note"}));
    EXPECT_TRUE(firstSelected);
    EXPECT_EQ(inFolder, (std::vector<std::string>{"Java", std::string(115, '-')}));
    CXList* result = menus.TakeResult();
    ASSERT_NE(result, nullptr);
    // OK was pressed while the Tools folder was open, yet the result is the whole tree from the
    // top. The label holds a real tab here, unlike the line shown in the dialog.
    EXPECT_EQ(Outline(*result), "Open\tCtrl+O=/open.script,Home=/h.script,Tools{Java{Run=/run.script},},Note");
    result->GetIDispatch(FALSE)->Release();
    EXPECT_EQ(Outline(*source_), "Home=/h.script,Tools{Java{Run=/run.script},},Note,?");
}

TEST_F(CEditMenusTest, TheDialogCancelledAfterEditsGivesNoResult)
{
    ScriptedEditMenus menus;
    menus.SetSource(source_, u"Favorites");
    modal_step::WhenUp(EditMenusDialog, [&](HWND dialog) {
        SelectLine(dialog, 0);
        // Takes Home off the working copy, so there is a real edit for Cancel to discard.
        Click(dialog, CEditMenus::IDC_REMOVE);
        ::SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    ASSERT_EQ(menus.DoModal(), IDCANCEL);
    EXPECT_EQ(menus.TakeResult(), nullptr);
    EXPECT_EQ(Outline(*source_), "Home=/h.script,Tools{Java{Run=/run.script},},Note,?");
}
