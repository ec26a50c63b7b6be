// The menu item dialog: which fields each kind opens with, the kind buttons
// that exclude each other, the label check at OK, and "..." filling the path.
#include "mainframe/MainFrameMessages.h"
#include "mainframe/dialogs/CEditMenuItem.h"
#include "platform/mfc/CDocument.h"
#include "platform/mfc/afxmsg.h"
#include "platform/base/wstring.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/stdctrls.h"
#include "tests/controls/ModalStep.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dt = vesk::display::test;

namespace {

// The title is the only mark the dialog is known by. It stays empty when no window is in front, so
// the answer is then null.
HWND DialogTitled(const char16_t* wanted)
{
    const HWND dialog = ::GetForegroundWindow();
    char16_t title[64] = {};
    if (dialog) ::GetWindowText(dialog, title, 64);
    return std::u16string(title) == wanted ? dialog : nullptr;
}

HWND ItemDialog() { return DialogTitled(u"Menu Item"); }

std::string Text(HWND dialog, int id)
{
    char16_t text[256] = {};
    ::GetDlgItemText(dialog, id, text, 256);
    return vesk::Utf16ToUtf8(text);
}

void SetText(HWND dialog, int id, const char* text)
{
    ::SetDlgItemText(dialog, id, vesk::Utf8ToUtf16(text).c_str());
}

bool Enabled(HWND dialog, int id) { return ::IsWindowEnabled(::GetDlgItem(dialog, id)) != FALSE; }
bool Checked(HWND dialog, int id) { return ::IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

// The notification goes to the dialog and the button itself is not pressed, so a change of the
// checked kind has to come from the dialog's own handling.
void Click(HWND dialog, int id)
{
    ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}

// What the dialog shows: the checked kind, then per field whether it is
// enabled and what it holds.
struct Shown {
    // Zero or a negative number when not exactly one kind button is checked, see Read.
    int kind; // the checked kind button
    // Read from the item button alone, which stands for all three.
    bool kindsEnabled;
    bool label, path, description, async, browse;
    std::string labelText, pathText, descriptionText;
    bool asyncChecked;
    // Compares field by field, so one expected value covers the whole state of the dialog.
    bool operator==(const Shown&) const = default;
};

// Lets a failed comparison print the fields instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Shown& s)
{
    return out << s.kind << " kinds " << s.kindsEnabled << " enabled " << s.label << s.path << s.description << s.async
               << s.browse << " [" << s.labelText << "|" << s.pathText << "|" << s.descriptionText << "] "
               << s.asyncChecked;
}

Shown Read(HWND d)
{
    using C = CEditMenuItem;
    const int kind = Checked(d, C::IDC_KIND_ITEM) ? C::IDC_KIND_ITEM
                     : Checked(d, C::IDC_KIND_FOLDER) ? C::IDC_KIND_FOLDER
                     : Checked(d, C::IDC_KIND_SEPARATOR) ? C::IDC_KIND_SEPARATOR
                                                         : 0;
    const int others = Checked(d, C::IDC_KIND_ITEM) + Checked(d, C::IDC_KIND_FOLDER) + Checked(d, C::IDC_KIND_SEPARATOR);
    // A state with several buttons checked becomes a negative count, which equals no control id:
    // item and folder together give -2, none at all gives 0. Such a state therefore fails any
    // comparison with a proper kind.
    return {others == 1 ? kind : -others,
            Enabled(d, C::IDC_KIND_ITEM),
            Enabled(d, C::IDC_LABEL),
            Enabled(d, C::IDC_PATH),
            Enabled(d, C::IDC_DESCRIPTION),
            Enabled(d, C::IDC_RUN_ASYNC),
            Enabled(d, C::IDC_BROWSE),
            Text(d, C::IDC_LABEL),
            Text(d, C::IDC_PATH),
            Text(d, C::IDC_DESCRIPTION),
            Checked(d, C::IDC_RUN_ASYNC)};
}

// A main window that answers which document is active.
class ActiveDocumentWindow : public CWnd {
public:
    CDocument* active = nullptr;
    // The pointer travels as the message result, and null means that no document is active.
    LRESULT OnGetActiveDocument(WPARAM, LPARAM) { return reinterpret_cast<LRESULT>(active); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ActiveDocumentWindow, CWnd)
    ON_MESSAGE(UM_GET_ACTIVE_DOCUMENT, OnGetActiveDocument)
END_MESSAGE_MAP()

class CEditMenuItemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Takes the place of real message boxes, which would wait for a user. The texts are kept
        // in boxes_ for the test to compare.
        AfxSetMessageBoxHandler([this](HWND, LPCTSTR text, LPCTSTR, UINT) {
            boxes_.push_back(vesk::Utf16ToUtf8(text));
            return IDOK;
        });
    }
    void TearDown() override
    {
        modal_step::Disarm();
        dt::PumpUntilIdle();
        // The handler holds a pointer to this fixture and must be gone before the fixture is.
        AfxSetMessageBoxHandler({});
        CEditMenuItem::s_pfnChooseScript = saved_;
    }
    std::vector<std::string> boxes_;
    // Filled when the fixture is constructed, before a test body can put its own chooser in place,
    // so TearDown restores the program's one.
    bool (*saved_)(HWND, LPCTSTR, CString&) = CEditMenuItem::s_pfnChooseScript;
    CWinApp app_{u"CEditMenuItemTest"};
};

} // namespace

TEST_F(CEditMenuItemTest, EachKindOpensWithItsFieldsAndAnEntryFixesTheKind)
{
    using C = CEditMenuItem;
    struct Case {
        bool editing;
        C::Kind kind;
        Shown shown;
    };
    // A folder opens without path, description and asynchronous flag, and a separator without the
    // label too, although the loop gives all edited entries the same values. The second column of
    // each expected state is false when editing: an existing entry cannot change its kind.
    const Case cases[] = {
        {false, C::kItem, {C::IDC_KIND_ITEM, true, true, true, true, true, true, "", "", "", false}},
        {true, C::kItem, {C::IDC_KIND_ITEM, false, true, true, true, true, true, "Run\\tCtrl+R", "/r.script", "Runs", true}},
        {true, C::kFolder, {C::IDC_KIND_FOLDER, false, true, false, false, false, false, "Run\\tCtrl+R", "", "", false}},
        {true, C::kSeparator, {C::IDC_KIND_SEPARATOR, false, false, false, false, false, false, "", "", "", false}},
    };
    for (const Case& c : cases) {
        C item;
        item.m_bEditing = c.editing;
        item.m_kind = c.kind;
        if (c.editing) {
            // The label holds a backslash and a t as two characters, not a tab.
            item.m_strLabel = u"Run\\tCtrl+R";
            item.m_strPath = u"/r.script";
            item.m_strDescription = u"Runs";
            item.m_bRunAsync = true;
        }
        Shown shown{};
        HWND focus = nullptr, label = nullptr;
        // Everything is read while the dialog is up, since its windows are gone once DoModal
        // returns.
        modal_step::WhenUp(ItemDialog, [&](HWND dialog) {
            shown = Read(dialog);
            focus = ::GetFocus();
            label = ::GetDlgItem(dialog, C::IDC_LABEL);
            if (c.editing && c.kind == C::kItem)
                dt::SaveWindowPng(dialog, modal_step::SnapshotPath("edit_menu_item_dialog.png"));
            ::SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
        });
        ASSERT_EQ(item.DoModal(), IDCANCEL);
        EXPECT_EQ(shown, c.shown) << c.kind << " " << c.editing;
        // Only where the label is enabled: a disabled field cannot take the focus, as with the
        // separator.
        if (c.shown.label) EXPECT_EQ(focus, label);
    }
}

TEST_F(CEditMenuItemTest, TheKindButtonsExcludeEachOtherAndTheLabelMustShowACharacter)
{
    using C = CEditMenuItem;
    C item;
    std::vector<Shown> seen;
    std::vector<bool> openAfterBlankOk;
    modal_step::WhenUp(ItemDialog, [&](HWND dialog) {
        SetText(dialog, C::IDC_LABEL, "Tools");
        SetText(dialog, C::IDC_PATH, "/t.script");
        // The item comes last, so the refusal of a blank label below is first tried on an item.
        for (int id : {C::IDC_KIND_FOLDER, C::IDC_KIND_SEPARATOR, C::IDC_KIND_ITEM}) {
            Click(dialog, id);
            seen.push_back(Read(dialog));
        }
        // A label of blanks is refused for an item and a folder.
        SetText(dialog, C::IDC_LABEL, "  \t ");
        Click(dialog, IDOK);
        // A refused OK leaves the dialog up. The window is tested for existence first, as an
        // accepted OK would have ended the dialog.
        openAfterBlankOk.push_back(::IsWindow(dialog) && ::IsWindowVisible(dialog));
        Click(dialog, C::IDC_KIND_FOLDER);
        Click(dialog, IDOK);
        openAfterBlankOk.push_back(::IsWindow(dialog) && ::IsWindowVisible(dialog));
        // A separator needs none.
        Click(dialog, C::IDC_KIND_SEPARATOR);
        Click(dialog, IDOK);
    });
    ASSERT_EQ(item.DoModal(), IDOK);
    ASSERT_EQ(seen.size(), 3u);
    // The path is disabled for a folder but keeps its text, so going back to an item finds
    // "/t.script" again in the third state.
    EXPECT_EQ(seen[0], (Shown{C::IDC_KIND_FOLDER, true, true, false, false, false, false, "Tools", "/t.script", "", false}));
    EXPECT_EQ(seen[1].kind, C::IDC_KIND_SEPARATOR);
    EXPECT_FALSE(seen[1].label || seen[1].path || seen[1].description || seen[1].async || seen[1].browse);
    EXPECT_EQ(seen[2], (Shown{C::IDC_KIND_ITEM, true, true, true, true, true, true, "Tools", "/t.script", "", false}));
    EXPECT_EQ(openAfterBlankOk, (std::vector<bool>{true, true}));
    // Two boxes for three clicks on OK: the separator is accepted without a complaint.
    EXPECT_EQ(boxes_, (std::vector<std::string>{"Error: The menu label is not valid",
                                                "Error: The menu label is not valid"}));
    EXPECT_EQ(item.m_kind, C::kSeparator);
    // The blanks were still in the label field at OK, yet a separator returns an empty label.
    EXPECT_TRUE(item.m_strLabel.IsEmpty());
}

TEST_F(CEditMenuItemTest, BrowseFillsThePathWithTheChosenScriptAndOkReturnsTheFields)
{
    using C = CEditMenuItem;
    // Static, because the chooser is a plain function pointer and a lambda that captures a local
    // would not convert to one.
    static CString offered;
    C::s_pfnChooseScript = [](HWND, LPCTSTR folder, CString& path) {
        offered = folder;
        path = u"/tools/Pick.script";
        return true;
    };
    C item;
    modal_step::WhenUp(ItemDialog, [&](HWND dialog) {
        SetText(dialog, C::IDC_LABEL, "Pick\\tF5");
        // The click is handled before it returns, so the chosen path is in its field before OK is
        // pressed.
        Click(dialog, C::IDC_BROWSE);
        // The check box is then pressed with BM_CLICK, which makes the control change its own
        // state; the bare notification from Click would not do that.
        SetText(dialog, C::IDC_DESCRIPTION, "Picks");
        ::SendDlgItemMessage(dialog, C::IDC_RUN_ASYNC, BM_CLICK, 0, 0);
        Click(dialog, IDOK);
    });
    ASSERT_EQ(item.DoModal(), IDOK);
    EXPECT_EQ(item.m_kind, C::kItem);
    EXPECT_EQ(vesk::Utf16ToUtf8(item.m_strLabel.View()), "Pick\\tF5");
    EXPECT_EQ(vesk::Utf16ToUtf8(item.m_strPath.View()), "/tools/Pick.script");
    EXPECT_EQ(vesk::Utf16ToUtf8(item.m_strDescription.View()), "Picks");
    EXPECT_TRUE(item.m_bRunAsync);
}

TEST_F(CEditMenuItemTest, AnEmptyPathStartsAsTheActiveDocumentsPath)
{
    using C = CEditMenuItem;
    // A real window is needed, because the active document is asked for by a message to the
    // application's main window.
    ActiveDocumentWindow main;
    ASSERT_TRUE(main.CreateEx(0, u"Static", u"main", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr));
    CDocument document;
    // FALSE keeps the path out of the recent file list.
    document.SetPathName(u"/work/Active.java", FALSE);
    main.active = &document;
    app_.m_pMainWnd = &main;
    struct Case {
        bool editing;
        C::Kind kind;
        const char16_t* path;
        std::string shown;
    };
    // The active document's path fills in only for an empty path, for new and existing items
    // alike; a path already set is kept.
    const Case cases[] = {
        {false, C::kItem, u"", "/work/Active.java"},
        {true, C::kItem, u"/kept.script", "/kept.script"},
        {true, C::kItem, u"", "/work/Active.java"},
    };
    for (const Case& c : cases) {
        C item;
        item.m_bEditing = c.editing;
        item.m_kind = c.kind;
        item.m_strLabel = u"Label";
        item.m_strPath = c.path;
        std::string shown;
        modal_step::WhenUp(ItemDialog, [&](HWND dialog) {
            shown = Text(dialog, C::IDC_PATH);
            ::SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
        });
        ASSERT_EQ(item.DoModal(), IDCANCEL);
        EXPECT_EQ(shown, c.shown) << c.editing;
    }
    // Without an active document the path stays empty.
    main.active = nullptr;
    C item;
    // Starts as a text the dialog would not show, so that a step that never ran is not taken for
    // an empty path.
    std::string shown = "unset";
    modal_step::WhenUp(ItemDialog, [&](HWND dialog) {
        shown = Text(dialog, C::IDC_PATH);
        ::SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    ASSERT_EQ(item.DoModal(), IDCANCEL);
    EXPECT_EQ(shown, "");
    // The application object outlives this local window, so its pointer is cleared before the
    // window goes.
    app_.m_pMainWnd = nullptr;
    main.DestroyWindow();
}
