// Script toolbars as the main window makes, fills, shows and ends them, the
// button objects it makes for scripts, and the menus it hands out.
#include "app/documents/CExpressDocManager.h"
#include "app/shell/CStopCommand.h"
#include "app/templates/CEditorMultiDocTemplate.h"
#include "controls/CProgressDialog.h"
#include "framework/toolbar/COXCoolToolBar.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CMemFile.h"
#include "mainframe/MainFrameMessages.h"
#include "mainframe/ScriptRequestRecords.h"
#include "platform/com/oleauto.h"
#include "platform/mfc/CMiniDockFrameWnd.h"
#include "platform/win/commctrl/toolbar.h"
#include "platform/win/sysparams.h"
#include "platform/com/DispatchTable.h"
#include "scriptobjects/data/CXCommand.h"
#include "scriptobjects/ui/CXToolBar.h"
#include "scriptobjects/ui/CXToolBarButton.h"
#include "scriptobjects/ui/CXToolBarComboBoxButton.h"
#include "scriptobjects/ui/CXToolBarEditButton.h"
#include "scriptobjects/ui/CXToolBarIconButton.h"
#include "scriptobjects/ui/CXToolBarIconRadioButton.h"
#include "scriptobjects/ui/CXToolBarLabelButton.h"
#include "scriptobjects/ui/CXToolBarMenu.h"
#include "scriptobjects/ui/CXToolBarTextButton.h"
#include "tests/mainframe/StartedMainFrameFixture.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <typeinfo>

namespace dt = vesk::display::test;

namespace {

// Fixture for the tests below. They reach the frame through window messages, as a caller outside
// it would: pointers travel in LPARAM or WPARAM and results come back as an LRESULT that has to be
// cast to the right type by hand.
class CMainFrameToolbarsTest : public StartedMainFrameFixture {
protected:
    void SetUp() override
    {
        // The base class has to run first, since Frame() is what supplies the window handle that
        // Send relies on.
        StartedMainFrameFixture::SetUp();
        hwnd_ = Frame()->m_hWnd;
    }
    LRESULT Send(UINT message, WPARAM w = 0, LPARAM l = 0) { return ::SendMessage(hwnd_, message, w, l); }
    // Makes a script bar, or returns null when the frame refuses, as it does while closing. The
    // request can live on the stack because SendMessage returns after the handler is done with it.
    // The bar belongs to the test until UM_DESTROY_SCRIPT_TOOLBAR or the end of a CXToolBar object
    // made on it ends it.
    COXCoolToolBar* NewBar(int placement, const CString& name = u"Script Bar")
    {
        ScriptToolBarRequest request;
        request.placement = placement;
        request.name = name;
        return reinterpret_cast<COXCoolToolBar*>(Send(UM_CREATE_SCRIPT_TOOLBAR, 0, reinterpret_cast<LPARAM>(&request)));
    }
    // A new button object of the kind, held by the test with its one reference.
    CXToolBarButton* NewButton(LPCTSTR kind)
    {
        // The answer is an interface pointer carried as an integer. FromIDispatch finds the object
        // behind it without adding a reference, so the one reference that came with the answer is
        // still the one to give back, through ExternalRelease or Release.
        auto* dispatch = reinterpret_cast<IDispatch*>(Send(UM_NEW_TOOLBAR_BUTTON, 0, reinterpret_cast<LPARAM>(kind)));
        return dynamic_cast<CXToolBarButton*>(CCmdTarget::FromIDispatch(dispatch));
    }
    HWND hwnd_ = nullptr;
};

} // namespace

TEST_F(CMainFrameToolbarsTest, EachKindOfToolbarIsPlacedAsItsKindSays)
{
    struct Case {
        int placement;
        bool floating;
        bool mayDock;
    };
    // 1 docks; 2 floats for good; every other value, the nonsense 99 too,
    // floats free to dock.
    const Case cases[] = {{1, false, true}, {2, true, false}, {3, true, true}, {0, true, true}, {99, true, true}};
    for (const Case& c : cases) {
        COXCoolToolBar* bar = NewBar(c.placement);
        ASSERT_NE(bar, nullptr) << c.placement;
        ASSERT_TRUE(::IsWindow(bar->m_hWnd)) << c.placement;
        EXPECT_EQ(bar->IsFloating() != 0, c.floating) << c.placement;
        // The docking style is checked apart from the floating state because the two vary
        // independently: kind 2 and kind 3 both float, but kind 3 keeps its alignment bits and
        // could be docked later.
        EXPECT_EQ((bar->m_dwDockStyle & CBRS_ALIGN_ANY) != 0, c.mayDock) << c.placement;
        EXPECT_TRUE(::GetWindowLong(bar->m_hWnd, GWL_STYLE) & TBSTYLE_FLAT) << c.placement;
        CString text;
        bar->GetWindowText(text);
        EXPECT_EQ(text, u"Script Bar");
        if (c.floating) {
            // A new floating bar starts at the screen's corner, whatever its kind. The next test
            // builds on this: that corner position is what makes the first show move the bar.
            CRect r;
            bar->GetParentFrame()->GetWindowRect(&r);
            EXPECT_EQ(r.TopLeft(), CPoint(0, 0)) << c.placement;
        } else {
            EXPECT_EQ(bar->GetParentFrame(), Frame()) << c.placement;
        }
        // Both handles are copied out now because the bar object must not be touched once the
        // destroy message has been sent. For the docked case the second handle is the main window
        // itself, which has to survive.
        const HWND window = bar->m_hWnd;
        const HWND frame = bar->GetParentFrame()->m_hWnd;
        EXPECT_EQ(Send(UM_DESTROY_SCRIPT_TOOLBAR, 0, reinterpret_cast<LPARAM>(bar)), 0);
        EXPECT_FALSE(::IsWindow(window)) << c.placement;
        // A floating frame left empty goes with its bar.
        EXPECT_EQ(::IsWindow(frame) != 0, !c.floating) << c.placement;
    }
}

TEST_F(CMainFrameToolbarsTest, ABarLeftAtTheScreensCornerIsShownOverTheMainWindow)
{
    COXCoolToolBar* bar = NewBar(3);
    ASSERT_NE(bar, nullptr);
    dt::PumpUntilIdle();
    // Whether a new bar starts out visible is left open here, so it is hidden if need be. From
    // there the show below is a real change from hidden to visible.
    if (bar->IsWindowVisible()) EXPECT_EQ(Send(UM_HIDE_TOOLBAR, 0, reinterpret_cast<LPARAM>(bar)), 0);
    EXPECT_FALSE(bar->IsWindowVisible());
    EXPECT_EQ(Send(UM_HIDE_TOOLBAR, 0, reinterpret_cast<LPARAM>(bar)), 0) << "hidden already";

    // Showing answers 1 when the bar was hidden and 0 when there was nothing to do, while hiding
    // answers 0 in both cases.
    EXPECT_EQ(Send(UM_SHOW_TOOLBAR, 0, reinterpret_cast<LPARAM>(bar)), 1);
    EXPECT_TRUE(bar->IsWindowVisible());
    CRect floating, main;
    bar->GetParentFrame()->GetWindowRect(&floating);
    Frame()->GetWindowRect(&main);
    // One pixel of slack allows for integer halving. With a main window from 0 to 800 and a bar
    // 101 wide, the left edge is 699 / 2 = 349, the bar ends at 450 and its centre is 399, against
    // 400 for the main window.
    EXPECT_LE(std::abs(floating.CenterPoint().x - main.CenterPoint().x), 1);
    EXPECT_LE(std::abs(floating.CenterPoint().y - main.CenterPoint().y), 1);
    EXPECT_EQ(Send(UM_SHOW_TOOLBAR, 0, reinterpret_cast<LPARAM>(bar)), 0) << "visible already";

    // A bar on the screen stays where it is.
    bar->GetParentFrame()->SetWindowPos(nullptr, 40, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    Send(UM_HIDE_TOOLBAR, 0, reinterpret_cast<LPARAM>(bar));
    EXPECT_EQ(Send(UM_SHOW_TOOLBAR, 0, reinterpret_cast<LPARAM>(bar)), 1);
    bar->GetParentFrame()->GetWindowRect(&floating);
    EXPECT_EQ(floating.TopLeft(), CPoint(40, 50));
    Send(UM_DESTROY_SCRIPT_TOOLBAR, 0, reinterpret_cast<LPARAM>(bar));
}

TEST_F(CMainFrameToolbarsTest, ButtonObjectsOfEveryKindNameAndTheCallersOneReleaseEndsThem)
{
    struct Case {
        LPCTSTR kind;
        const std::type_info* type; // null: no object
        bool separator;
    };
    // The rows also fix the matching rules: case does not matter, but the hyphen does, so "icon
    // radio" with a space gets no object. A separator is a label button with its flag set, and the
    // two icon kinds "icon-radio" and "icon-push" share one class.
    const Case cases[] = {
        {u"ComboBox", &typeid(CXToolBarComboBoxButton), false},
        {u"combobox", &typeid(CXToolBarComboBoxButton), false},
        {u"EDIT", &typeid(CXToolBarEditButton), false},
        {u"separator", &typeid(CXToolBarLabelButton), true},
        {u"label", &typeid(CXToolBarLabelButton), false},
        {u"text", &typeid(CXToolBarTextButton), false},
        {u"icon", &typeid(CXToolBarIconButton), false},
        {u"Menu", &typeid(CXToolBarMenu), false},
        {u"icon-radio", &typeid(CXToolBarIconRadioButton), false},
        {u"icon-push", &typeid(CXToolBarIconRadioButton), false},
        {u"slider", nullptr, false},
        {u"", nullptr, false},
        {u"icon radio", nullptr, false},
    };
    for (const Case& c : cases) {
        auto* dispatch = reinterpret_cast<IDispatch*>(Send(UM_NEW_TOOLBAR_BUTTON, 0, reinterpret_cast<LPARAM>(c.kind)));
        if (!c.type) {
            EXPECT_EQ(dispatch, nullptr);
            continue;
        }
        ASSERT_NE(dispatch, nullptr);
        auto* button = dynamic_cast<CXToolBarButton*>(CCmdTarget::FromIDispatch(dispatch));
        ASSERT_NE(button, nullptr);
        // typeid on the dereferenced pointer gives the object's actual class, so a class derived
        // from the expected one would fail here, where a dynamic_cast would let it through.
        EXPECT_EQ(typeid(*button), *c.type);
        EXPECT_EQ(button->m_separator, c.separator);
        // Exactly one reference came with it: the caller's one release
        // is the last one (the sanitizer sees the object go).
        EXPECT_EQ(dispatch->AddRef(), 2u);
        // This gives back the reference added just above, which was taken to read the count. The
        // next release is the caller's own, and after it neither dispatch nor button may be used.
        EXPECT_EQ(dispatch->Release(), 1u);
        EXPECT_EQ(dispatch->Release(), 0u);
    }
}

TEST_F(CMainFrameToolbarsTest, ButtonsArePlacedByKindAndSetAtAnIndexOrPastTheEnd)
{
    COXCoolToolBar* bar = NewBar(3);
    ASSERT_NE(bar, nullptr);
    // The toolbar object is the script's side of the bar. The append and set messages take it in
    // WPARAM rather than the bar, and its end closes the bar, so this test sends no destroy
    // message.
    auto* toolbar = new CXToolBar(u"Script Bar", bar, u"");
    const auto append = [&](CXToolBarButton* b) {
        return Send(UM_APPEND_TOOLBAR_BUTTON, reinterpret_cast<WPARAM>(toolbar), reinterpret_cast<LPARAM>(b));
    };
    const auto count = [&] { return static_cast<int>(::SendMessage(bar->m_hWnd, TB_BUTTONCOUNT, 0, 0)); };

    CXToolBarButton* combo = NewButton(u"combobox");
    // Text and width are set before the button is appended, because its window is made from them
    // at that moment. The width of 120 is checked again below on the bar's placeholder entry.
    combo->m_text = u"first";
    combo->m_width = 120;
    CXToolBarButton* label = NewButton(u"label");
    label->m_text = u"Name:";
    CXToolBarButton* separator = NewButton(u"separator");
    CXToolBarButton* icon = NewButton(u"icon");
    icon->m_scriptPath = u"/Tools/run.script";
    CXToolBarButton* edit = NewButton(u"edit");
    edit->m_text = u"typed";

    struct Case {
        const char* what;
        CXToolBarButton* button;
        LRESULT low, high; // the answer's range
        int entries;       // on the bar afterwards
    };
    // The rows depend on their order, since ids are handed out and entries added as they go. The
    // separator and the icon use up no window id: after 256 and 257 the next button with a window,
    // the edit field further down, gets 258. A null button answers -1 and leaves the count at 4.
    const Case cases[] = {
        {"a combo box takes the first window id", combo, 256, 256, 1},
        {"a label the next", label, 257, 257, 2},
        {"a separator stays a gap", separator, 0, 0, 3},
        {"an icon gets a script command", icon, 20000, 24999, 4},
        {"nothing is no button", nullptr, -1, -1, 4},
    };
    for (const Case& c : cases) {
        const LRESULT r = append(c.button);
        EXPECT_GE(r, c.low) << c.what;
        EXPECT_LE(r, c.high) << c.what;
        EXPECT_EQ(count(), c.entries) << c.what;
    }
    ASSERT_TRUE(combo->HasWindow());
    EXPECT_EQ(::GetParent(combo->Window()->m_hWnd), bar->m_hWnd);
    EXPECT_EQ(::GetDlgCtrlID(combo->Window()->m_hWnd), 256);
    // The combo box's edit field is the program's combo edit, told what Enter runs.
    auto* comboButton = static_cast<CXToolBarComboBoxButton*>(combo);
    comboButton->SetScriptHandler(u"/Tools/find.script");
    comboButton->SetOnReturnHandler(u"OnFind");
    // The reference is to an object inside the button, not to its window, so it stays good when
    // the button's window is destroyed and made anew further down. The handle it holds is what
    // changes.
    CComboBoxEdit& inner = comboButton->InnerEdit();
    ASSERT_NE(inner.m_hWnd, nullptr);
    EXPECT_EQ(::GetParent(inner.m_hWnd), combo->Window()->m_hWnd);
    EXPECT_EQ(inner.m_strScriptPath, u"/Tools/find.script");
    EXPECT_EQ(inner.m_strFunction, u"OnFind");
    CString text;
    label->Window()->GetWindowText(text);
    EXPECT_EQ(text, u"Name:");
    EXPECT_FALSE(separator->HasWindow());
    // Entries count from zero in the order they were appended: combo box 0, label 1, separator 2,
    // icon 3.
    EXPECT_EQ(icon->m_commandId, bar->GetItemID(3));
    CRect placeholder;
    bar->GetItemRect(0, &placeholder);
    EXPECT_EQ(placeholder.Width(), 120) << "the placeholder is as wide as its window";

    // At an index: the entry is rebuilt for the new button, whose old
    // window goes first; at the count it is appended.
    const HWND comboWindow = combo->Window()->m_hWnd;
    // Index 0 is the combo box's entry. The edit button takes it over, so the count stays at 4
    // although a new window id is used.
    SetToolBarButtonRequest atFirst{edit, 0};
    EXPECT_EQ(Send(UM_SET_TOOLBAR_BUTTON, reinterpret_cast<WPARAM>(toolbar), reinterpret_cast<LPARAM>(&atFirst)), 258);
    EXPECT_EQ(count(), 4);
    ASSERT_TRUE(edit->HasWindow());
    edit->Window()->GetWindowText(text);
    EXPECT_EQ(text, u"typed");
    // The bar has 4 entries with indexes 0 to 3, so index 4 is one past the last and adds a fifth.
    // The combo box does not get its old id 256 back but the next one, 259.
    SetToolBarButtonRequest again{combo, 4};
    EXPECT_EQ(Send(UM_SET_TOOLBAR_BUTTON, reinterpret_cast<WPARAM>(toolbar), reinterpret_cast<LPARAM>(&again)), 259);
    EXPECT_EQ(count(), 5) << "an index equal to the count appends";
    EXPECT_FALSE(::IsWindow(comboWindow)) << "the button's earlier window was destroyed";
    EXPECT_TRUE(combo->HasWindow());
    // The new window's edit field takes over, with what Enter runs.
    ASSERT_NE(inner.m_hWnd, nullptr);
    EXPECT_EQ(::GetParent(inner.m_hWnd), combo->Window()->m_hWnd);
    EXPECT_EQ(inner.m_strFunction, u"OnFind");

    // The toolbar object has to take hold of each button before the test lets go of its own
    // reference. The other way round that release would be the last one, and KeepButton would be
    // given a dead object. The comma operator guarantees the order.
    for (CXToolBarButton* b : {combo, label, separator, icon, edit}) toolbar->KeepButton(b), b->ExternalRelease();
    // The toolbar object's end takes the buttons and the bar with it.
    const HWND window = bar->m_hWnd;
    toolbar->ExternalRelease();
    EXPECT_FALSE(::IsWindow(window));
}

TEST_F(CMainFrameToolbarsTest, WhileClosingADestroyedBarWaitsInTheList)
{
    COXCoolToolBar* bar = NewBar(2);
    ASSERT_NE(bar, nullptr);
    // This flag is global, so it is put back before any assertion that can leave the test early.
    // Otherwise later tests would run as if the program were closing.
    g_bShuttingDown = 1;
    EXPECT_EQ(NewBar(2), nullptr) << "no bar is made while closing";
    EXPECT_EQ(Send(UM_DESTROY_SCRIPT_TOOLBAR, 0, reinterpret_cast<LPARAM>(bar)), 0);
    // The same bar is sent a second time on purpose: the pending list must hold it once, or
    // whoever works through the list would destroy it twice.
    Send(UM_DESTROY_SCRIPT_TOOLBAR, 0, reinterpret_cast<LPARAM>(bar));
    g_bShuttingDown = 0;
    EXPECT_TRUE(::IsWindow(bar->m_hWnd));
    ASSERT_EQ(Frame()->m_toolbarsToDelete.GetCount(), 1) << "listed once";
    // The list holds a plain pointer to the bar. It is emptied before the bar is really destroyed,
    // so that no entry is left pointing at an object that is gone.
    Frame()->m_toolbarsToDelete.RemoveAll();
    Send(UM_DESTROY_SCRIPT_TOOLBAR, 0, reinterpret_cast<LPARAM>(bar));
}

TEST_F(CMainFrameToolbarsTest, TheMainMenuIsAScriptMenuButNoContextMenu)
{
    // FromHandlePermanent finds the wrapper object already tied to the handle and does not make a
    // temporary one, so the pointer really is the running frame and the cast to its class holds.
    auto* frame = static_cast<CMainFrame*>(CWnd::FromHandlePermanent(hwnd_));
    ASSERT_NE(frame, nullptr);
    const LRESULT menu = reinterpret_cast<LRESULT>(frame->GetMenu()->GetSafeHmenu());
    ASSERT_NE(menu, 0);
    for (LPCTSTR name : {u".main", u".MAIN", u".Main"}) {
        // The two messages differ on purpose: the main menu is found by name, in any case, through
        // the script menu message, while the menu handle message answers 0 for the same name.
        EXPECT_EQ(Send(UM_GET_SCRIPT_MENU, 0, reinterpret_cast<LPARAM>(name)), menu);
        EXPECT_EQ(Send(UM_GET_MENU_HANDLE, 0, reinterpret_cast<LPARAM>(name)), 0);
    }
    EXPECT_EQ(Send(UM_GET_MENU_HANDLE, 0, reinterpret_cast<LPARAM>(u"")), 0);
}

// A document type's menu is a script menu too: by an extension of the type,
// or without a name by the type's place in the document manager's order.
TEST_F(CMainFrameToolbarsTest, ADocumentTypesMenuIsFoundByExtensionOrPlace)
{
    auto* manager = dynamic_cast<CExpressDocManager*>(app_->m_pDocManager);
    ASSERT_NE(manager, nullptr);
    CEditorMultiDocTemplate* type = app_->m_pTextTemplate;
    ASSERT_NE(type, nullptr);
    CString extension;
    ASSERT_TRUE(type->GetDocString(extension, CDocTemplate::filterExt));
    // Several types could claim one extension. The rows below expect this type's menu, so it is
    // first made sure that the extension leads to this type and not to an earlier one.
    ASSERT_EQ(manager->FindTemplateForExtension(extension), type);
    // Counts the types ahead of this one. The break leaves the loop before the increment, so a
    // type found first has place 0 and one found third has place 2.
    int place = 0;
    for (POSITION pos = manager->GetFirstDocTemplatePosition(); pos; ++place)
        if (manager->GetNextDocTemplate(pos) == type) break;
    // The type gets a menu made by the test, so that the expected handle is known and cannot be
    // mistaken for another. The original is put back at the end, because the type goes on living
    // after this test.
    const HMENU kept = type->m_hMenuShared;
    HMENU menu = ::CreateMenu();
    type->m_hMenuShared = menu;
    const LRESULT expected = reinterpret_cast<LRESULT>(menu);
    // The unknown extension comes with the type's correct place and still answers 0: a name that
    // is given decides alone, with no falling back to the place. The place counts when the name is
    // null or empty.
    const struct {
        const char* what;
        WPARAM index;
        LPCTSTR name;
        LRESULT menu;
    } cases[] = {
        {"extension", 0, extension, expected},
        {"place", WPARAM(place), nullptr, expected},
        {"empty name: place", WPARAM(place), u"", expected},
        {"unknown extension", WPARAM(place), u".nosuchtype", 0},
        {"place past the last type", 10000, nullptr, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Send(UM_GET_SCRIPT_MENU, c.index, reinterpret_cast<LPARAM>(c.name)), c.menu) << c.what;
    // A type whose menu is not made yet has it made from its resource.
    type->m_hMenuShared = nullptr;
    const LRESULT made = Send(UM_GET_SCRIPT_MENU, 0, reinterpret_cast<LPARAM>(LPCTSTR(extension)));
    EXPECT_TRUE(::IsMenu(reinterpret_cast<HMENU>(made)));
    // The new menu is also stored in the type, as the shared handle. That is why the test, having
    // destroyed it, must put the kept handle back rather than leave the type with a dead one.
    EXPECT_EQ(reinterpret_cast<HMENU>(made), type->m_hMenuShared);
    if (made) ::DestroyMenu(reinterpret_cast<HMENU>(made));
    type->m_hMenuShared = kept;
    ::DestroyMenu(menu);
}

TEST_F(CMainFrameToolbarsTest, AProgressDialogIsMadeWithItsWindowHiddenUnderTheMainWindow)
{
    // The caller owns the dialog that comes back and ends it with delete, which takes the window
    // along.
    auto* dialog = reinterpret_cast<CProgressDialog*>(Send(UM_CREATE_PROGRESS_DIALOG));
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(::IsWindow(dialog->m_hWnd));
    EXPECT_FALSE(::IsWindowVisible(dialog->m_hWnd));
    // GW_OWNER asks for the owner, not the parent: the dialog is a window of its own that belongs
    // to the main window, not a child inside it.
    EXPECT_EQ(::GetWindow(dialog->m_hWnd, GW_OWNER), Frame()->m_hWnd);
    const HWND window = dialog->m_hWnd;
    delete dialog;
    EXPECT_FALSE(::IsWindow(window));
}

TEST_F(CMainFrameToolbarsTest, TheStopMenuIsEnabledWhileAnOperationCanBeStopped)
{
    const auto enabled = [&](UINT id) {
        CTestCmdUI probe;
        probe.m_nID = id;
        // The probe is routed through the frame like a real menu item. With TRUE, an id for which
        // no handler is found is disabled, so a 0 can mean either a handler that says no or no
        // handler at all.
        probe.DoUpdate(Frame(), TRUE);
        return probe.m_bEnabled ? 1 : 0;
    };
    struct Case {
        UINT id;
        int idle, busy; // enabled without and with a stop entry
    };
    const Case cases[] = {
        {29001, 1, 1}, {29003, 1, 1}, {29400, 1, 1}, {29800, 1, 1}, {29901, 1, 1},
        {29951, 0, 1}, {29975, 0, 1}, {30000, 0, 1},
    };
    // The idle state has to be checked before the stop entry exists, since constructing the entry
    // is what registers it. The ids up to 29901 stay enabled throughout, while 29951, 29975 and
    // 30000 follow the entry.
    for (const Case& c : cases) EXPECT_EQ(enabled(c.id), c.idle) << c.id;
    CStopCommand running(u"running", u"running"); // registers itself
    ASSERT_TRUE(CStopCommand::IsRegistered(&running));
    for (const Case& c : cases) EXPECT_EQ(enabled(c.id), c.busy) << c.id;
}

TEST_F(CMainFrameToolbarsTest, ASmartKeyGoesToTheTextTypesItsPatternNames)
{
    auto* manager = dynamic_cast<CExpressDocManager*>(app_->m_pDocManager);
    ASSERT_NE(manager, nullptr);
    std::vector<std::pair<CEditorMultiDocTemplate*, CString>> types; // with their filter extensions
    for (POSITION pos = manager->GetFirstDocTemplatePosition(); pos;) {
        // Templates of other classes give null here and are passed over by the condition below, as
        // are types that are not text or whose filter extension is missing or no longer than two
        // characters.
        auto* type = dynamic_cast<CEditorMultiDocTemplate*>(manager->GetNextDocTemplate(pos));
        CString extension;
        if (type && type->IsTextType() && type->GetDocString(extension, CDocTemplate::filterExt) &&
            extension.GetLength() > 2)
            types.emplace_back(type, extension);
    }
    // With a single text type, "its type" and "every text type" would both mean one binding, and
    // the rows below could not tell them apart.
    ASSERT_GE(types.size(), 2u);
    const CString first = types[0].second; // e.g. ".java"
    struct Case {
        const char* what;
        CString pattern;
        LRESULT answer;
        int bound; // -1: every text type; else how many
    };
    // The question mark takes the place of the dot, so ".java" is tried as "?java". The answer
    // says whether any type matched, 1 or 0, and not how many, which is why the bindings are
    // counted separately.
    const Case cases[] = {
        {"an empty pattern: every text type", u"", 1, -1},
        {"a plain extension: its type", first, 1, 1},
        {"a wildcard matching that extension only", u"?" + first.Mid(1), 1, 1},
        {"a star: every type", u"*", 1, -1},
        {"an extension no type has", u".no-such-type", 0, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SmartKeyRegistration r;
        r.pattern = c.pattern;
        // Each row registers a key of its own, key0, key1 and so on. Bindings from earlier rows
        // stay on the types, and a shared key would let them count for later rows.
        r.key.Format(u"key%d", n++);
        r.scriptPath = u"/Tools/keys.script";
        EXPECT_EQ(Send(UM_MATCH_DOCUMENT_TEMPLATES, 0, reinterpret_cast<LPARAM>(&r)), c.answer) << c.what;
        int bound = 0;
        for (const auto& [type, extension] : types) bound += type->HasSmartKey(r.key) ? 1 : 0;
        EXPECT_EQ(bound, c.bound < 0 ? static_cast<int>(types.size()) : c.bound) << c.what;
        // Where one type is expected, the count alone would accept the wrong one. The extension in
        // the patterns came from the first entry, so that type must be the one bound.
        if (c.bound == 1) EXPECT_TRUE(types[0].first->HasSmartKey(r.key)) << c.what;
    }
}

TEST_F(CMainFrameToolbarsTest, AWindowPlacementFieldIsWrittenAndReadPastWhole)
{
    CMemFile file;
    {
        // The inner block matters: the archive passes its buffered bytes on to the file when it is
        // destroyed, so the length below is complete only after the block has ended.
        CArchive out(&file, CArchive::store);
        // The numbers 5 and 77 frame the field. If the reader took too few or too many bytes, the
        // second one would not come back as 77.
        out << 5;
        EXPECT_EQ(Send(UM_SERIALIZE_WINDOW_PLACEMENT, 0, reinterpret_cast<LPARAM>(&out)), 0);
        out << 77;
    }
    EXPECT_EQ(file.GetLength(), 4u + 64u + 4u) << "an all-zero window state record";
    file.SeekToBegin();
    CArchive in(&file, CArchive::load);
    int before = 0, after = 0;
    in >> before;
    // The same message serves for writing and for reading, and the archive's own direction decides
    // which it is. The file must therefore be rewound before the loading archive is made.
    EXPECT_EQ(Send(UM_SERIALIZE_WINDOW_PLACEMENT, 0, reinterpret_cast<LPARAM>(&in)), 0);
    in >> after;
    EXPECT_EQ(before, 5);
    EXPECT_EQ(after, 77) << "the reader is left right behind the field";
}

TEST_F(CMainFrameToolbarsTest, TheMainToolbarsUpdateDisablesButtonsNobodyServes)
{
    CToolBar* bar = dynamic_cast<CToolBar*>(Frame()->GetControlBar(AFX_IDW_TOOLBAR));
    std::unique_ptr<CToolBar> own;
    // The frame may have no main toolbar at this point. The test then creates one as the frame's
    // child and has to destroy it itself at the end.
    if (!bar) {
        own = std::make_unique<CToolBar>();
        ASSERT_TRUE(own->Create(Frame()));
        bar = own.get();
    }
    // The count before adding is the index of the first new button, which the clean-up needs in
    // order to leave the toolbar's other buttons alone.
    const int first = static_cast<int>(::SendMessage(bar->m_hWnd, TB_BUTTONCOUNT, 0, 0));
    // Next Error is the frame's own command; the other has no handler anywhere.
    const UINT served = CMainFrame::kCmdNextError, orphan = 31999;
    TBBUTTON buttons[2] = {};
    for (int i = 0; i < 2; ++i) {
        buttons[i].idCommand = static_cast<int>(i ? orphan : served);
        // Both buttons start in the state opposite to the expected one, so an update that did
        // nothing would fail both checks.
        buttons[i].fsState = i ? TBSTATE_ENABLED : 0; // the wrong way round to begin with
        buttons[i].iBitmap = I_IMAGENONE;
    }
    ASSERT_TRUE(::SendMessage(bar->m_hWnd, TB_ADDBUTTONS, 2, reinterpret_cast<LPARAM>(buttons)));
    // The message is posted, not sent, so it waits in the queue until the pump below has run.
    // Checking the buttons before that would show the old states.
    ASSERT_TRUE(::PostMessage(hwnd_, UM_UPDATE_MAIN_TOOLBAR, 0, 0));
    dt::PumpUntilIdle();
    const auto enabled = [&](UINT id) { return ::SendMessage(bar->m_hWnd, TB_ISBUTTONENABLED, id, 0) != 0; };
    EXPECT_TRUE(enabled(served));
    EXPECT_FALSE(enabled(orphan));
    // Both rounds delete at the same index, because removing the first button moves the second one
    // down into its place.
    for (int i = 0; i < 2; ++i) ::SendMessage(bar->m_hWnd, TB_DELETEBUTTON, static_cast<WPARAM>(first), 0);
    if (own) own->DestroyWindow();
}

// A script binds the main toolbar's Java buttons by name: the button runs
// the script through a command of the main table, and the name still finds
// its button once the button carries that command instead of its own.
TEST_F(CMainFrameToolbarsTest, TheMainToolbarsNamedButtonsAreBoundToScripts)
{
    COXCoolToolBar* bar = NewBar(0, u"Main Copy");
    ASSERT_NE(bar, nullptr);
    // The order of these ids sets the positions that the checks below expect: "run" stands for
    // 32915 and so belongs at index 1, and the last button is at index 4.
    const UINT builtIn[] = {32910, 32915, 40010, 40091, 32916};
    TBBUTTON buttons[5] = {};
    for (int i = 0; i < 5; ++i) {
        buttons[i].idCommand = static_cast<int>(builtIn[i]);
        buttons[i].fsState = TBSTATE_ENABLED;
        buttons[i].iBitmap = I_IMAGENONE;
    }
    ASSERT_TRUE(::SendMessage(bar->m_hWnd, TB_ADDBUTTONS, 5, reinterpret_cast<LPARAM>(buttons)));
    // The process id in the name keeps test runs going on at the same time from sharing, and
    // deleting, each other's scripts.
    const auto dir = std::filesystem::temp_directory_path() / ("vesk-setbutton-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto run = dir / "Run.script", debug = dir / "Debug.script";
    // The stream is a temporary that closes at the end of the statement, so the script is fully on
    // disk before a button is bound to it.
    std::ofstream(run) << "!!script\nfunction DoCommand() {}\n!!/script\n";
    std::ofstream(debug) << "!!script\nfunction DoCommand() {}\n!!/script\n";
    // Each value made here owns a string and must go through VariantClear. The values from number
    // own nothing, which is why past and index are absent from the clearing loop at the end.
    const auto text = [](const std::string& s) {
        VARIANT v;
        v.vt = VT_BSTR;
        v.bstrVal = SysAllocString(std::u16string(s.begin(), s.end()).c_str());
        return v;
    };
    const auto number = [](int n) {
        VARIANT v;
        v.vt = VT_I4;
        v.lVal = n;
        return v;
    };
    VARIANT none;
    VariantInit(&none);
    auto* toolbar = new CXToolBar(u"Main", bar, u"");
    // The message answers with a pointer to the base class, so the integer is cast to exactly that
    // type first and only then narrowed with dynamic_cast. Going straight to CXCommand would skip
    // the check and could give a wrong address.
    const auto commandOf = [&](long id) {
        return dynamic_cast<CXCommand*>(reinterpret_cast<CTemplateCommand*>(
            Send(UM_GET_COMMAND_BY_ID, reinterpret_cast<WPARAM>(u".main"), static_cast<LPARAM>(id))));
    };

    VARIANT name = text("run"), path = text(run.string()), prompt = text("Runs the class"), tip = text("Run it");
    const long id = toolbar->SetButton(name, path, prompt, tip, none);
    EXPECT_GE(id, 20000);
    EXPECT_LT(id, 29000);
    EXPECT_EQ(::SendMessage(bar->m_hWnd, TB_COMMANDTOINDEX, static_cast<WPARAM>(id), 0), 1) << "Run's own place";
    CXCommand* command = commandOf(id);
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->m_strToolTip, u"Run it");
    EXPECT_EQ(command->m_strDescription, u"Runs the class");

    // Run's place is kept though its button carries the script's command now.
    VARIANT again = text("Run"), other = text(debug.string());
    const long second = toolbar->SetButton(again, other, prompt, tip, none);
    EXPECT_GE(second, 20000);
    EXPECT_NE(second, id) << "another script, another command";
    EXPECT_EQ(::SendMessage(bar->m_hWnd, TB_COMMANDTOINDEX, static_cast<WPARAM>(second), 0), 1);

    // What finds no button, or no script, binds nothing; an index past the
    // buttons is the script's error.
    VARIANT unknown = text("Compile"), missing = text((dir / "Missing.script").string()), past = number(5),
            index = number(4);
    EXPECT_EQ(toolbar->SetButton(unknown, path, prompt, tip, none), -1);
    EXPECT_EQ(toolbar->SetButton(name, missing, prompt, tip, none), -1);
    // The bar has five buttons, so 5 is the first index that is out of range and 4, used next, is
    // the last valid one. A bad index throws, whereas an unknown name or a missing script just
    // answers -1.
    EXPECT_THROW(toolbar->SetButton(past, path, prompt, tip, none), DispatchException);
    const long byIndex = toolbar->SetButton(index, path, prompt, tip, none);
    EXPECT_EQ(::SendMessage(bar->m_hWnd, TB_COMMANDTOINDEX, static_cast<WPARAM>(byIndex), 0), 4);

    for (VARIANT* v : {&name, &path, &prompt, &tip, &again, &other, &unknown, &missing}) VariantClear(v);
    // The toolbar object is named "Main", and the end of such an object leaves the bar standing,
    // so the bar is destroyed separately afterwards.
    toolbar->ExternalRelease();
    Send(UM_DESTROY_SCRIPT_TOOLBAR, 0, reinterpret_cast<LPARAM>(bar));
    std::filesystem::remove_all(dir);
}

// A toolbar position keeps the command it was bound to: binding it again
// only changes the tool tip. Another toolbar object, even on the same bar,
// has commands of its own; text buttons appended with a script get theirs.
TEST_F(CMainFrameToolbarsTest, AButtonsCommandComesFromTheMainTableOncePerToolbarAndPosition)
{
    COXCoolToolBar* bar = NewBar(3);
    ASSERT_NE(bar, nullptr);
    const auto dir = std::filesystem::temp_directory_path() / ("vesk-bind-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto script = dir / "Go.script";
    std::ofstream(script) << "!!script\nfunction DoCommand() {}\n!!/script\n";
    const auto text = [](const std::u16string& s) {
        VARIANT v;
        v.vt = VT_BSTR;
        v.bstrVal = SysAllocString(s.c_str());
        return v;
    };
    const std::u16string path(script.u16string());
    VARIANT none;
    VariantInit(&none);
    auto* first = new CXToolBar(u"Bound", bar, u"");
    const auto commandOf = [&](long id) {
        return dynamic_cast<CXCommand*>(reinterpret_cast<CTemplateCommand*>(
            Send(UM_GET_COMMAND_BY_ID, reinterpret_cast<WPARAM>(u".main"), static_cast<LPARAM>(id))));
    };

    // Text buttons running the script: one command each.
    VARIANT go = text(u"Go"), stop = text(u"Stop"), file = text(path), prompt = text(u"Goes"), tip = text(u"Go now");
    const long goId = first->AppendButton(go, file, prompt, tip, none, none);
    // Same script, prompt and tip as the first button, yet a different id: the command goes with
    // the position on the toolbar and not with the script it runs.
    const long stopId = first->AppendButton(stop, file, prompt, tip, none, none);
    EXPECT_GE(goId, 20000);
    EXPECT_LE(goId, 24999);
    EXPECT_NE(stopId, goId);
    EXPECT_EQ(first->GetCount(), 2);
    VARIANT label = first->GetButtonText(1);
    EXPECT_EQ(std::u16string(label.bstrVal), u"Stop");
    VariantClear(&label);
    // A script that cannot be found adds no button.
    VARIANT missing = text((dir / "Missing.script").u16string());
    EXPECT_EQ(first->AppendButton(go, missing, prompt, tip, none, none), -1);
    EXPECT_EQ(first->GetCount(), 2);

    // Bound again: the same command, only the tool tip new.
    const int again = first->GetButtonCommand(0, path.c_str(), u"Other prompt", u"Other tip", false, none);
    EXPECT_EQ(again, goId);
    CXCommand* command = commandOf(goId);
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->m_strToolTip, u"Other tip");
    EXPECT_EQ(command->m_strDescription, u"Goes");

    // Another toolbar object at the same place of the same bar: its own
    // command. (Named "Main", its end leaves the bar to the first.)
    auto* second = new CXToolBar(u"Main", bar, u"");
    const int secondId = second->GetButtonCommand(0, path.c_str(), u"Goes", u"Go now", false, none);
    EXPECT_GE(secondId, 20000);
    EXPECT_NE(secondId, goId);
    EXPECT_NE(secondId, stopId);

    for (VARIANT* v : {&go, &stop, &file, &prompt, &tip, &missing}) VariantClear(v);
    // The second object goes first because it leaves the bar alone. The end of the first one takes
    // the bar with it, and the second would then be holding a bar that is gone.
    second->ExternalRelease();
    first->ExternalRelease();
    std::filesystem::remove_all(dir);
}

// Menu bar
TEST_F(CMainFrameToolbarsTest, TheMenuBarIsNoToolbarThatScriptsHideOrShow)
{
    auto* frame = static_cast<CMainFrame*>(CWnd::FromHandlePermanent(hwnd_));
    ASSERT_NE(frame, nullptr);
    COXMenuBar* bar = frame->GetMenuBar();
    ASSERT_TRUE(bar && ::IsWindow(bar->m_hWnd));
    // Without this check a menu bar that was hidden from the start would not be told apart from
    // one that the message below had hidden.
    ASSERT_TRUE(bar->IsWindowVisible());
    // The answer 0 proves little by itself, as hiding a real toolbar answers 0 as well. What
    // counts is that the bar is still visible afterwards.
    EXPECT_EQ(Send(UM_HIDE_TOOLBAR, 0, reinterpret_cast<LPARAM>(bar)), 0);
    EXPECT_TRUE(bar->IsWindowVisible()) << "a script hid the menu bar";
    // The main toolbar beside it still goes and comes.
    CControlBar* toolbar = frame->GetControlBar(AFX_IDW_TOOLBAR);
    ASSERT_NE(toolbar, nullptr);
    // The counterpart to the menu bar: it shows that the message does work on this frame, so the
    // menu bar stayed because it is treated differently and not because hiding has no effect.
    Send(UM_HIDE_TOOLBAR, 0, reinterpret_cast<LPARAM>(toolbar));
    EXPECT_FALSE(toolbar->IsWindowVisible());
    Send(UM_SHOW_TOOLBAR, 0, reinterpret_cast<LPARAM>(toolbar));
    EXPECT_TRUE(toolbar->IsWindowVisible());
}
