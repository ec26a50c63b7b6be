// The Edit Tool Properties dialog over registered build types: the types
// tree (a title with "\" below its parent, hidden types left out), the type
// shown first, an error type that cannot be updated, a value edited as the
// rows do and stored by Update at the tool level (and nothing else), the
// dialog reopening on that type with the stored value, and Reset going back
// to the definition without storing.
#include "projects/CEditToolProperties.h"

#include "controls/CPropTree.h"
#include "controls/CPropTreeItem.h"
#include "projects/CBuildUnitTypeList.h"
#include "projects/DefaultSolutionMap.h"
#include "scripting/CBuildUnitType.h"
#include "scripting/objects/BuildTypeRegistration.h"
#include "scripting/objects/MapFileCache.h"
#include "scriptobjects/data/CXProperty.h"
#include "scriptobjects/data/CXPropertyBridge.h"
#include "scriptobjects/data/CXPropertyTree.h"

#include "app/shared/CXMapFile.h"
#include "app/shared/ScriptParams.h"
#include "app/shell/AppFolders.h"
#include "platform/base/utf.h"
#include "platform/com/objbase.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/commctrl/commctrl.h"
#include "tests/controls/ModalStep.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
namespace dt = vesk::display::test;

namespace {

// Finds the dialog under test for modal_step::WhenUp. rfind at position 0 is a prefix test, so the
// plain caption and the longer solution level one, "Edit Tool Properties - Changes will
// affect...", are both accepted.
HWND Dialog()
{
    const HWND dialog = ::GetForegroundWindow();
    // Holds 31 characters and the terminator, so a long caption is cut; the 20 characters of the
    // prefix still fit. With no foreground window it stays empty, the prefix test fails and the
    // answer is null.
    char16_t text[32] = {};
    if (dialog) ::GetWindowText(dialog, text, 32);
    return std::u16string(text).rfind(u"Edit Tool Properties", 0) == 0 ? dialog : nullptr;
}

// Answers null for a null row, a row without a script object and an object that is no CXProperty,
// so the result of RowOf can be passed in unchecked.
CXProperty* PropertyOf(CPropTreeItem* row)
{
    IDispatch* object = row ? row->GetScriptObject() : nullptr;
    return object ? dynamic_cast<CXProperty*>(CCmdTarget::FromIDispatch(object)) : nullptr;
}

// The row whose property has the keypath, or null.
CPropTreeItem* RowOf(CPropTree* tree, const CString& keypath)
{
    // EnumItems takes a plain function and an LPARAM, so the keypath searched for and the row
    // found travel together in this struct.
    struct Find {
        CString keypath;
        CPropTreeItem* found = nullptr;
        static BOOL Callback(CPropTree*, CPropTreeItem* item, LPARAM data)
        {
            auto* f = reinterpret_cast<Find*>(data);
            // Rows without a CXProperty are passed over. The callback answers TRUE until a row
            // matches and FALSE from then on.
            if (CXProperty* p = PropertyOf(item); p && p->GetKeypath() == f->keypath) f->found = item;
            return f->found ? FALSE : TRUE;
        }
    } find{keypath};
    // find lives on the stack and is read right after the call, so the enumeration has to be
    // finished when EnumItems returns.
    tree->EnumItems(tree->GetRootItem(), &Find::Callback, reinterpret_cast<LPARAM>(&find));
    return find.found;
}

std::u16string ValueText(CXProperty* property)
{
    if (!property) return u"<none>";
    // The caller owns the VARIANT that GetValue answers. The text is copied out before
    // VariantClear frees what the variant holds.
    VARIANT v = property->GetValue();
    std::u16string text = StringFromVariant(v, u"");
    VariantClear(&v);
    return text;
}

// The tests share process-wide state: the data path, the list of build types, the last tool title
// and the cached map files. SetUp gives each test a fresh start and TearDown clears up in an order
// that matters.
class EditToolPropertiesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoInitialize(nullptr);
        // The process id in the folder name keeps test processes that run at the same time out of
        // each other's files.
        dir = fs::temp_directory_path() / ("vesk_tool_properties_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        // The data path is global, so the old one is kept for TearDown. It must point to the
        // temporary folder before the types below are registered, because registering stores their
        // defaults.
        saved = g_dataPath;
        g_dataPath = CString(vesk::Utf8ToUtf16(dir.string()).c_str());
        CXPropertyBridge::InstallForProgram();
        INITCOMMONCONTROLSEX icc{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
        ::InitCommonControlsEx(&icc);
        // An updated type's title outlives its dialog in this global. Left over from another test,
        // it would make the dialog open on that type instead of the first one.
        g_lastToolTitle.Empty();
        GetBuildUnitTypes().RemoveAll();
        // The order counts: "Java\Applet" is registered before "Java", so the tree has no parent
        // for it yet. The first test relies on this, the second registers both the other way
        // round.
        Register(u"Applet Maker", u"Java\\Applet", u"applet", CBuildUnitType::kBuildable);
        Register(u"Java", u"Java", u"java", CBuildUnitType::kBuildable);
        Register(u"Hidden", u"Hidden", u"hidden", CEditToolProperties::kHiddenAtToolLevel);
        VARIANT none;
        VariantInit(&none);
        // The error type goes straight into the list instead of through Register, so it gets none
        // of the standard items of a source build.
        GetBuildUnitTypes().Add(new CBuildUnitType(u"Error[Gone]", u"", u"", u"", u"", u"", u"gone",
                                                   u"No such type.", u"", nullptr, 0, u"1.1", none));
    }
    void TearDown() override
    {
        // The pending step is disarmed before messages are pumped, so that it cannot run against a
        // test that is over. The cached map files are let go while the data path still names the
        // temporary folder and the folder still exists.
        modal_step::Disarm();
        dt::PumpUntilIdle();
        GetBuildUnitTypes().RemoveAll();
        MapFileCache::SaveAndRelease();
        g_dataPath = saved;
        // With an error code, remove_all reports a failed delete without throwing out of TearDown.
        std::error_code ec;
        fs::remove_all(dir, ec);
        CoUninitialize();
    }
    // A type registered as a script registers it: the standard items of a
    // source build, their defaults stored at the tool level.
    void Register(const char16_t* description, const char16_t* title, const char16_t* key, DWORD flags)
    {
        // The title is what the types tree shows and the description what the dialog shows beside
        // it. The key becomes the first part of the keypaths, as in "applet\tool\sourceFileTypes".
        BuildTypeRequest request;
        request.name = title;
        request.fileTypes = u"*.java";
        request.text3 = u"*.class";
        request.text4 = u"*.jar";
        request.packageType = key;
        request.description = description;
        request.flags = flags | CXPropertyTree::SOURCE_BUILD;
        // The tree that comes back carries a reference the tests have no use for, so it is
        // released at once; null is tolerated.
        if (CXPropertyTree* tree = RegisterBuildType(request)) tree->ExternalRelease();
    }
    fs::path dir;
    CString saved;
    // As a member, the application object exists before SetUp runs and until after TearDown.
    CWinApp app_{u"EditToolPropertiesTest"};
};

TEST_F(EditToolPropertiesTest, TypesTreeFirstTypeAndErrorTypes)
{
    std::vector<std::u16string> roots, below;
    std::u16string shown, description;
    // The two flags for the error type start as TRUE, the opposite of what is expected, so a step
    // that never ran cannot pass for a disabled button or tree.
    BOOL updateEnabled = TRUE, errorUpdate = TRUE, errorTree = TRUE;
    CEditToolProperties dialog;
    // DoModal blocks until the dialog closes, so the step is set up first and runs inside it. It
    // must end by sending a closing command; what it saw goes into the locals and is checked
    // afterwards.
    modal_step::WhenUp(Dialog, [&](HWND d) {
        CTreeCtrl& types = dialog.GetTypesTree();
        for (HTREEITEM at = types.GetRootItem(); at; at = types.GetNextSiblingItem(at)) {
            roots.push_back(types.GetItemText(at).GetString());
            for (HTREEITEM child = types.GetChildItem(at); child; child = types.GetNextSiblingItem(child))
                below.push_back(types.GetItemText(child).GetString());
        }
        shown = dialog.GetShownType() ? dialog.GetShownType()->m_name.GetString() : u"<none>";
        char16_t text[128] = {};
        ::GetDlgItemText(d, CEditToolProperties::IDC_DESCRIPTION, text, 128);
        description = text;
        updateEnabled = ::IsWindowEnabled(::GetDlgItem(d, IDOK));
        // Choosing the error type: nothing to update, nothing to edit.
        for (HTREEITEM at = types.GetRootItem(); at; at = types.GetNextSiblingItem(at))
            if (types.GetItemText(at) == CString(u"Error[Gone]")) types.SelectItem(at);
        // Lets the messages that follow the selection run before the button and the property tree
        // are asked for their state.
        dt::PumpUntilIdle();
        errorUpdate = ::IsWindowEnabled(::GetDlgItem(d, IDOK));
        errorTree = dialog.GetPropertyTree()->IsWindowEnabled();
        ::SendMessage(d, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // "Java\Applet" came first but its parent is registered after it: a root of its own.
    EXPECT_EQ(roots, (std::vector<std::u16string>{u"Java\\Applet", u"Java", u"Error[Gone]"}));
    EXPECT_TRUE(below.empty());
    EXPECT_EQ(shown, u"Java\\Applet");
    EXPECT_EQ(description, u"Applet Maker");
    EXPECT_TRUE(updateEnabled);
    EXPECT_FALSE(errorUpdate);
    EXPECT_FALSE(errorTree);
}

TEST_F(EditToolPropertiesTest, UpdateStoresAnEditedValueAndTheDialogReopensOnItsType)
{
    // Registered after its parent, the applet type hangs below it.
    GetBuildUnitTypes().RemoveAll();
    // Parent first this time, the reverse of SetUp, so that the applet type finds "Java" in the
    // tree and becomes its child.
    Register(u"Java", u"Java", u"java", CBuildUnitType::kBuildable);
    Register(u"Applet Maker", u"Java\\Applet", u"applet", CBuildUnitType::kBuildable);
    // A keypath is made of the type's key, the level and the item: here the source file types of
    // "applet" at the tool level.
    const CString keypath = u"applet\\tool\\sourceFileTypes";
    {
        // The block ends the first dialog's life before the stored values are checked and a second
        // dialog opens.
        CEditToolProperties dialog;
        bool nested = false;
        modal_step::WhenUp(Dialog, [&](HWND d) {
            CTreeCtrl& types = dialog.GetTypesTree();
            // Without nesting the first root has no child, applet is null and nested stays false.
            HTREEITEM applet = types.GetChildItem(types.GetRootItem());
            nested = applet && types.GetItemText(applet) == CString(u"Java\\Applet");
            types.SelectItem(applet);
            dt::PumpUntilIdle();
            // What a row does with what the user typed.
            CXProperty* shown = PropertyOf(RowOf(dialog.GetPropertyTree(), keypath));
            ASSERT_NE(shown, nullptr);
            VARIANT typed;
            VariantInit(&typed);
            SetVariantString(typed, u"*.java;*.jav");
            // The value goes in with the tree's own editor cookie, the way a row passes it on, and
            // not by writing to the property directly.
            shown->SetValueFromEditor(typed, dialog.GetPropertyTree()->GetEditorCookie(), nullptr);
            VariantClear(&typed);
            ::SendMessage(d, WM_COMMAND, IDOK, 0);
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_TRUE(nested);
    }
    EXPECT_EQ(std::u16string(g_lastToolTitle.GetString()), u"Java\\Applet");
    CXMapFile* map = GetDefaultSolutionMap();
    ASSERT_NE(map, nullptr);
    VARIANT stored;
    VariantInit(&stored);
    ASSERT_TRUE(map->GetValue(keypath, stored));
    // The property is reached through the variant, so the checks on it come before VariantClear
    // gives up the variant's hold on it.
    auto* property = dynamic_cast<CXProperty*>(VariantToObject(stored, RUNTIME_CLASS(CXProperty)));
    ASSERT_NE(property, nullptr);
    EXPECT_EQ(ValueText(property), u"*.java;*.jav");
    EXPECT_EQ(property->GetOwnerMember(), CXProperty::kTool);
    VariantClear(&stored);
    // What the user left alone keeps the default stored at registration.
    VARIANT other;
    VariantInit(&other);
    ASSERT_TRUE(map->GetValue(u"applet\\tool\\extraFileTypes", other));
    auto* untouched = dynamic_cast<CXProperty*>(VariantToObject(other, RUNTIME_CLASS(CXProperty)));
    ASSERT_NE(untouched, nullptr);
    EXPECT_FALSE(untouched->HasOption(CXProperty::USER_SET));
    VariantClear(&other);
    // Each GetDefaultSolutionMap in these tests is paired with a Release; the map is fetched
    // afresh after the next dialog.
    map->Release();

    // Reopened: the type last updated, with the stored value; Reset goes back
    // to the definition and Cancel stores nothing.
    std::u16string shownType, reopened, reset;
    CEditToolProperties again;
    modal_step::WhenUp(Dialog, [&](HWND d) {
        shownType = again.GetShownType() ? again.GetShownType()->m_name.GetString() : u"<none>";
        reopened = ValueText(PropertyOf(RowOf(again.GetPropertyTree(), keypath)));
        ::SendMessage(d, WM_COMMAND, CEditToolProperties::IDC_RESET, 0);
        // The row is looked up again after Reset, so the test does not depend on the earlier row
        // or property still being the one shown.
        reset = ValueText(PropertyOf(RowOf(again.GetPropertyTree(), keypath)));
        ::SendMessage(d, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(again.DoModal(), IDCANCEL);
    EXPECT_EQ(shownType, u"Java\\Applet");
    EXPECT_EQ(reopened, u"*.java;*.jav");
    EXPECT_EQ(reset, u"*.java");
    map = GetDefaultSolutionMap();
    VariantInit(&stored);
    ASSERT_TRUE(map->GetValue(keypath, stored));
    EXPECT_EQ(ValueText(dynamic_cast<CXProperty*>(VariantToObject(stored, RUNTIME_CLASS(CXProperty)))), u"*.java;*.jav");
    VariantClear(&stored);
    map->Release();
}

TEST_F(EditToolPropertiesTest, TheSolutionLevelWithoutASolutionStoresNothing)
{
    const CString keypath = u"java\\tool\\sourceFileTypes";
    std::u16string caption, description;
    CEditToolProperties dialog;
    // Has to be set before DoModal, since it decides the caption and the level at which Update
    // stores.
    dialog.m_toolLevel = false;
    modal_step::WhenUp(Dialog, [&](HWND d) {
        char16_t text[128] = {};
        ::GetWindowText(d, text, 128);
        caption = text;
        CTreeCtrl& types = dialog.GetTypesTree();
        // "Java" is not the type shown first, as "Java\Applet" was registered before it, so it is
        // searched for by its text.
        for (HTREEITEM at = types.GetRootItem(); at; at = types.GetNextSiblingItem(at))
            if (types.GetItemText(at) == CString(u"Java")) types.SelectItem(at);
        dt::PumpUntilIdle();
        CXProperty* shown = PropertyOf(RowOf(dialog.GetPropertyTree(), keypath));
        ASSERT_NE(shown, nullptr);
        VARIANT typed;
        VariantInit(&typed);
        SetVariantString(typed, u"*.jav");
        shown->SetValueFromEditor(typed, dialog.GetPropertyTree()->GetEditorCookie(), nullptr);
        VariantClear(&typed);
        ::SendMessage(d, WM_COMMAND, IDOK, 0);
    });
    // Update still closes the dialog with IDOK although there is no solution to take the value.
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(caption, u"Edit Tool Properties - Changes will affect all inherited solution and build properties");
    CXMapFile* map = GetDefaultSolutionMap();
    ASSERT_NE(map, nullptr);
    VARIANT stored;
    VariantInit(&stored);
    // The keypath names the tool level, where registration stored "*.java". Finding that instead
    // of the typed "*.jav" shows that the edit did not slip through to the tool level.
    ASSERT_TRUE(map->GetValue(keypath, stored));
    EXPECT_EQ(ValueText(dynamic_cast<CXProperty*>(VariantToObject(stored, RUNTIME_CLASS(CXProperty)))), u"*.java");
    VariantClear(&stored);
    map->Release();
}

} // namespace
