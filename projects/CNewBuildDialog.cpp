/*
 * Runs the dialog that creates a build or edits one, in the open solution or a new one. The
 * existing build is the one being edited, null for a new build; the working build is a separate
 * object that Apply fills from the rows and ApplyToSolution puts in its place. Picking a type
 * leads through OnNotify and OnTypeChanged to ShowType, which redraws rows, caption and buttons.
 * m_selecting keeps selections made by code from re-entering that path; m_initialising keeps it
 * from refusing or replacing builds during set-up. OnOK makes a new solution first, because
 * ApplyToSolution needs an open one.
 */
#include "projects/CNewBuildDialog.h"

#include "controls/CPropTree.h"
#include "controls/CPropTreeItem.h"
#include "projects/CBuildUnitTypeList.h"
#include "projects/CSolutionDoc.h"
#include "projects/CXBuild.h"
#include "projects/DefaultSolutionMap.h"
#include "projects/PropertyRows.h"
#include "scripting/CBuildUnitType.h"
#include "scripting/HostScriptData.h"
#include "scriptobjects/data/CXProperty.h"
#include "scriptobjects/data/CXPropertyTree.h"
#include "scriptobjects/data/CXPropertyTreeItem.h"

#include "app/shared/CXMapFile.h"
#include "app/shared/EventScripts.h"
#include "app/shared/FolderPrompts.h"
#include "app/shared/NamedFolders.h"
#include "app/shared/PathRoutines.h"
#include "app/shell/AppFolders.h"
#include "app/shell/AppSettings.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shared/ScriptParams.h"
#include "mainframe/MainFrameMessages.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/base/handle.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/commctrl/commctrl.h"
#include "platform/win/controls/stdctrls.h"

bool CNewBuildDialog::s_createDirectories = false;

IMPLEMENT_DYNAMIC(CNewBuildDialog, CDialog)

BEGIN_MESSAGE_MAP(CNewBuildDialog, CDialog)
    ON_WM_SHOWWINDOW()
    ON_WM_DESTROY()
    ON_MESSAGE(UM_NEWBUILD_SELECT_ITEM, OnSelectItem)
    ON_MESSAGE(UM_CHILD_CLICKED, OnChildClicked)
    ON_BN_CLICKED(IDC_RESET, OnReset)
    ON_BN_CLICKED(IDC_ADVANCED, OnAdvanced)
    ON_BN_CLICKED(IDC_EDIT_FILES, OnEditFiles)
    ON_BN_CLICKED(IDC_MORE_INFO, OnMoreInfo)
    ON_BN_CLICKED(IDC_HELP_BUTTON, OnHelpButton)
    ON_BN_CLICKED(IDC_BROWSE, OnBrowse)
    ON_BN_CLICKED(IDC_ADD_TO_SOLUTION, OnAddToSolution)
    ON_BN_CLICKED(IDC_NEW_SOLUTION, OnNewSolution)
    ON_CBN_DROPDOWN(IDC_BUILDS, OnBuildsDropDown)
    ON_CBN_SELCHANGE(IDC_BUILDS, OnBuildsChange)
END_MESSAGE_MAP()

namespace {

// Built once and kept in a static, because the constructors hand its address to InitModalIndirect
// and the dialog is created from it later.
const DLGTEMPLATE& NewBuildTemplate()
{
    static const DLGTEMPLATE dialog = [] {
        DLGTEMPLATE t;
        t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
        t.cx = 400;
        t.cy = 296;
        t.title = u"New Build";
        using D = CNewBuildDialog;
        const DWORD button = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
        const DWORD edit = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
        t.items = {
            {u"Static", u"Build types:", 0xFFFF, 7, 7, 130, 8, WS_VISIBLE | SS_LEFT},
            {WC_TREEVIEW, u"", D::IDC_TYPES, 7, 18, 130, 150,
             WS_VISIBLE | WS_TABSTOP | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                 TVS_SHOWSELALWAYS},
            {u"Static", u"Properties:", 0xFFFF, 144, 7, 120, 8, WS_VISIBLE | SS_LEFT},
            // Replaced at start by the property tree, in the same place.
            {u"Static", u"", D::IDC_PROPERTIES, 144, 18, 249, 150, WS_VISIBLE | SS_LEFT},
            {u"Edit", u"", D::IDC_DESCRIPTION, 7, 172, 386, 28,
             WS_VISIBLE | WS_BORDER | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL},
            {u"Static", u"Name:", 0xFFFF, 7, 208, 30, 8, WS_VISIBLE | SS_LEFT},
            {u"ComboBox", u"", D::IDC_BUILDS, 40, 206, 150, 100,
             WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST},
            // Drawn below the controls it frames and passing their clicks on.
            {u"Button", u"Solution", 0xFFFF, 7, 222, 386, 46, WS_VISIBLE | BS_GROUPBOX, WS_EX_TRANSPARENT},
            {u"Button", u"Add to solution", D::IDC_ADD_TO_SOLUTION, 14, 233, 70, 10,
             WS_VISIBLE | WS_TABSTOP | BS_RADIOBUTTON},
            {u"Button", u"New solution", D::IDC_NEW_SOLUTION, 90, 233, 70, 10,
             WS_VISIBLE | WS_TABSTOP | BS_RADIOBUTTON},
            {u"Button", u"Create directories", D::IDC_CREATE_DIRECTORIES, 182, 233, 90, 10,
             WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX},
            {u"Static", u"Name:", 0xFFFF, 14, 250, 24, 8, WS_VISIBLE | SS_LEFT},
            {u"Edit", u"", D::IDC_SOLUTION_NAME, 40, 248, 100, 13, edit},
            {u"Static", u"Location:", 0xFFFF, 148, 250, 32, 8, WS_VISIBLE | SS_LEFT},
            {u"Edit", u"", D::IDC_LOCATION, 182, 248, 185, 13, edit},
            {u"Button", u"...", D::IDC_BROWSE, 370, 248, 17, 13, button},
            {u"Button", u"Create", IDOK, 7, 275, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
            {u"Button", u"Cancel", IDCANCEL, 63, 275, 50, 14, button},
            {u"Button", u"Advanced...", D::IDC_ADVANCED, 119, 275, 50, 14, button},
            {u"Button", u"Reset", D::IDC_RESET, 175, 275, 50, 14, button},
            {u"Button", u"Edit Files...", D::IDC_EDIT_FILES, 231, 275, 50, 14, button},
            {u"Button", u"More Info...", D::IDC_MORE_INFO, 287, 275, 50, 14, button},
            {u"Button", u"Help", D::IDC_HELP_BUTTON, 343, 275, 50, 14, button},
        };
        return t;
    }();
    return dialog;
}

// Opens the solution at the path as a new one (the template makes it, runs
// its event scripts and closes what was open); whether it is open now.
bool OpenNewSolution(const CString& path)
{
    // The template makes a new solution only where no file is: the empty
    // file only proved that the place takes one.
    ::DeleteFile(path);
    // A named copy, so that the characters behind the pointer in the message live until the call
    // returns.
    const std::u16string text(path.GetString());
    SendToMainFrame(UM_NEW_SOLUTION, 0, reinterpret_cast<LPARAM>(text.c_str()));
    return g_currentSolution != nullptr;
}

// The open solution's "solution\createDirectories" in step with the box; the
// solution is marked modified only when the value changed.
void StoreCreateDirectories(bool create)
{
    CSolutionDoc* solution = g_currentSolution;
    // Without an open solution, or with a read-only one, the choice is kept only in
    // s_createDirectories.
    if (!solution || solution->IsReadOnly()) return;
    static constexpr const char16_t* kKey = u"solution\\createDirectories";
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BOOL;
    value.boolVal = create ? VARIANT_TRUE : VARIANT_FALSE;
    if (CXProperty* property = solution->FindProperty(kKey)) {
        VARIANT held = property->GetValue();
        VARIANT asBool;
        VariantInit(&asBool);
        // The held value is converted before comparing, so one stored as the number 1 equals a
        // checked box and the solution is not marked modified. A value that cannot be converted
        // counts as different and is overwritten.
        const bool same = VariantChangeType(&asBool, &held, 0, VT_BOOL) == S_OK && (asBool.boolVal != 0) == create;
        VariantClear(&held);
        if (same) return;
        property->SetValue(value);
    } else {
        auto* created = new CXProperty(kKey, value, u"", u"", CXProperty::kSolution, CXProperty::IS_BOOLEAN, u"");
        solution->StoreProperty(created, kKey);
        // Gives back the creator's reference once the property has been stored.
        created->ExternalRelease();
    }
    solution->SetModifiedFlag(TRUE);
}

// Tells the placeholder types by title: the first five letters of "Error[Demo]" match in any case.
bool IsErrorTitle(const CString& title) { return title.Left(5).CompareNoCase(u"ERROR") == 0; }

bool IsSeparator(TCHAR c) { return c == u'/' || c == u'\\'; }

// The folder of a solution file, in named-folder form.
CString FolderOfSolution()
{
    CString folder = g_currentSolution ? g_currentSolution->GetPathName() : CString();
    // Falls back to the projects folder when no solution is open, when it has no path yet, or when
    // the path holds no separator to cut at.
    if (folder.IsEmpty() || !TruncateAtLastSeparator(folder)) return ToNamedPath(g_myProjectsPath);
    return ToNamedPath(folder);
}

} // namespace

CNewBuildDialog::CNewBuildDialog(bool newSolution, CWnd* parent)
{
    // Without an open solution there is nothing to add to, so the caller's wish is overridden and
    // a new solution is made.
    m_newSolutionMode = g_currentSolution ? newSolution : true;
    InitModalIndirect(&NewBuildTemplate(), parent);
}

CNewBuildDialog::CNewBuildDialog(CXBuild* build, CWnd* parent)
{
    if (build) {
        // The dialog holds its own reference to the build for as long as it edits it; the
        // destructor, OnBuildsChange or ApplyToSolution gives it back.
        build->AddRef();
        m_existingBuild = build;
    }
    // A null build means a new one, and this constructor then asks for a new solution even when
    // one is open.
    m_newSolutionMode = !g_currentSolution || !build;
    InitModalIndirect(&NewBuildTemplate(), parent);
}

CNewBuildDialog::~CNewBuildDialog()
{
    // Its window went with the dialog's.
    delete m_properties;
    if (m_workingBuild) m_workingBuild->Release();
    if (m_existingBuild) m_existingBuild->Release();
    // Cleared after the tree is deleted, because the lists were made for its drop-down rows.
    for (VARIANT& list : m_madeLists) VariantClear(&list);
}

// Joins location and name with exactly one separator if either brings its own or neither does:
// "@MyProjects/" and "Demo" give "@MyProjects/Demo.solution". The leading "@" then has the named
// folder expanded into a real path.
CString CNewBuildDialog::SolutionFilePath(const CString& location, const CString& name)
{
    CString path = location;
    if (!path.IsEmpty() && IsSeparator(path[path.GetLength() - 1])) path = path.Left(path.GetLength() - 1);
    if (!name.IsEmpty() && !IsSeparator(name[0])) path += u"/";
    path += name + u".solution";
    if (!path.IsEmpty() && path[0] == u'@') path = ExpandNamedPath(path, 0);
    return path;
}

// Proves that the place takes a new file by creating an empty one. Returns an empty string on
// success, otherwise the message for the user. OpenNewSolution later deletes the empty file.
CString CNewBuildDialog::CreateSolutionFile(const CString& path, bool createDirectories)
{
    if (createDirectories) {
        CString folder = path;
        // The result of making the folder is not looked at here; if it failed, creating the file
        // fails too and picks the message.
        if (TruncateAtLastSeparator(folder) && !folder.IsEmpty()) CreateDirectoryPath(folder);
    }
    // CREATE_NEW fails if the file exists, so an existing solution is never overwritten.
    HANDLE file = ::CreateFile(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        ::CloseHandle(file);
        return CString();
    }
    // Asked only after the failure, to tell a taken name from a place that cannot be written.
    if (::GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES)
        return u"The soultion file already exists. Please specify a new\nname or location for your new project.";
    if (createDirectories)
        return u"Cannot create the soultion file. Verify that the location\nis valid and that you have access "
               u"permisssion to that location.";
    return u"Cannot create the soultion file. Verify that the location\nis valid, that you have access "
           u"permisssion, and that the Create directory box is checked.";
}

BOOL CNewBuildDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_types.SubclassDlgItem(IDC_TYPES, this);
    m_description.SubclassDlgItem(IDC_DESCRIPTION, this);
    m_builds.SubclassDlgItem(IDC_BUILDS, this);
    CheckDlgButton(IDC_CREATE_DIRECTORIES, s_createDirectories ? BST_CHECKED : BST_UNCHECKED);
    // Set until the end of the set-up, so that OnTypeChanged picks a type without refusing it or
    // making a working build; that is done below.
    m_initialising = true;

    // Without any type the tree still shows why nothing can be made.
    if (GetBuildUnitTypes().Types().empty()) AddErrorBuildType(CString());

    // Filling the tree can change its selection while the property tree does not exist yet; the
    // guard makes OnTypeChanged ignore it.
    m_selecting = true;
    FillBuildTypesTree(m_types, kHiddenType, m_typeItems);
    m_selecting = false;
    // What the user types is the build's own value.
    m_properties = PropertyTreeInPlaceOf(this, IDC_PROPERTIES, CXProperty::kBuild);

    // Chooses the first type and sets m_selectedType, from which a new working build is made
    // further down.
    OnTypeChanged();
    FillSolutionSection();

    if (m_existingBuild) {
        // Editing works on a second build made from the existing one, so Cancel leaves the
        // solution's build as it was.
        ReplaceWorkingBuild(new CXBuild(m_existingBuild->GetBuildType(), m_existingBuild));
        SetDlgItemText(IDOK, u"Update");
    } else {
        ReplaceWorkingBuild(m_selectedType ? new CXBuild(m_selectedType) : nullptr);
        SetDlgItemText(IDOK, u"Create");
    }
    if (m_newSolutionMode) m_builds.EnableWindow(FALSE);
    // Shown again now that the working build exists, and with its type, which for an existing
    // build need not be the one selected in the tree.
    ShowType(m_workingBuild ? m_workingBuild->GetBuildType() : m_selectedType);
    m_initialising = false;
    return TRUE;
}

void CNewBuildDialog::OnShowWindow(BOOL show, UINT status)
{
    CDialog::OnShowWindow(show, status);
    if (!show) return;
    // The working build's type comes first, and the type last used is only a substitute when it
    // has no tree item.
    HTREEITEM item = m_workingBuild ? ItemOfType(m_workingBuild->GetBuildType()) : nullptr;
    if (!item) {
        const auto last = m_typeItems.find(g_buildUnitIndex);
        if (last != m_typeItems.end()) item = last->second;
    }
    // Posted rather than done here, so the selection is made after the handling of this message is
    // over.
    if (item) PostMessage(UM_NEWBUILD_SELECT_ITEM, 0, reinterpret_cast<LPARAM>(item));
}

LRESULT CNewBuildDialog::OnSelectItem(WPARAM, LPARAM lParam)
{
    auto item = reinterpret_cast<HTREEITEM>(lParam);
    if (!item) return 0;
    m_types.EnsureVisible(item);
    SelectTypeItem(item);
    CBuildUnitType* type = TypeOfItem(item);
    // Repeated here because the selection may have been made under the guard, where nothing is
    // redrawn.
    if (m_properties) m_properties->EnableWindow(type && type->m_settings ? TRUE : FALSE);
    return 0;
}

LRESULT CNewBuildDialog::OnChildClicked(WPARAM, LPARAM)
{
    if (!g_currentSolution)
        AfxMessageBox(u"You must have a project open with at least one\nbuild defined before you can link to a build",
                      MB_OK);
    return 0;
}

CBuildUnitType* CNewBuildDialog::TypeOfItem(HTREEITEM item) const
{
    return item ? reinterpret_cast<CBuildUnitType*>(m_types.GetItemData(item)) : nullptr;
}

// Looks the type up by its title, so it finds an item only for types that FillBuildTypesTree
// entered in m_typeItems.
HTREEITEM CNewBuildDialog::ItemOfType(CBuildUnitType* type) const
{
    if (!type) return nullptr;
    const auto it = m_typeItems.find(type->m_name);
    return it != m_typeItems.end() ? it->second : nullptr;
}

// Follows first children from the item until a type can be built. With none on the way it returns
// the last item reached, a leaf, and with a null item it returns null.
HTREEITEM CNewBuildDialog::DescendToBuildable(HTREEITEM item) const
{
    for (HTREEITEM child; item; item = child) {
        CBuildUnitType* type = TypeOfItem(item);
        if (type && (type->m_flags & CBuildUnitType::kBuildable)) break;
        child = m_types.GetChildItem(item);
        if (!child) break;
    }
    return item;
}

// Selects under the guard and then calls OnTypeChanged once itself, so the result does not depend
// on whether the tree sends a notification. If the caller already holds the guard, only the
// selection moves.
void CNewBuildDialog::SelectTypeItem(HTREEITEM item)
{
    const bool guarded = m_selecting;
    m_selecting = true;
    m_types.SelectItem(item);
    m_selecting = guarded;
    if (!guarded) OnTypeChanged();
}

// Brings the dialog in line with the tree's selection, or finds one if there is none: the existing
// build's type, then the type last used, then the first buildable type under the root.
void CNewBuildDialog::OnTypeChanged()
{
    if (m_selecting) return;
    m_selecting = true;
    HTREEITEM item = m_types.GetSelectedItem();
    CBuildUnitType* workingType = m_workingBuild ? m_workingBuild->GetBuildType() : nullptr;
    // The type of an existing build is fixed. The item is compared before descending, so choosing
    // a parent of the right type is refused as well.
    if (m_existingBuild && !m_initialising && item && TypeOfItem(item) != workingType) {
        AfxMessageBox(kTypeRefusal, MB_OK);
        // Puts the selection back while m_selecting is set, or the notification would run this
        // method again.
        m_types.SelectItem(ItemOfType(workingType));
        m_selecting = false;
        return;
    }
    if (item) {
        item = DescendToBuildable(item);
    } else {
        if (m_existingBuild) item = ItemOfType(m_existingBuild->GetBuildType());
        if (!item) {
            const auto last = m_typeItems.find(g_buildUnitIndex);
            if (last != m_typeItems.end()) item = last->second;
        }
        if (!item) item = DescendToBuildable(m_types.GetRootItem());
    }
    // The item may now be a child of the one clicked, so the tree is moved to the type that is
    // really shown.
    if (item) m_types.SelectItem(item);
    CBuildUnitType* type = TypeOfItem(item);
    // Only a new build follows the selection, and only when the type differs; choosing the same
    // type keeps the working build.
    if (!m_existingBuild && !m_initialising && type != workingType)
        ReplaceWorkingBuild(type ? new CXBuild(type) : nullptr);
    ShowType(type);
    m_selecting = false;
}

// The one place that sets m_selectedType. It must be set first, since the caption, the rows and
// the buttons are all derived from it.
void CNewBuildDialog::ShowType(CBuildUnitType* type)
{
    m_selectedType = type;
    UpdateCaption();
    m_description.SetWindowText(type ? type->m_description : CString());
    FillProperties();
    UpdateButtons();
}

// Reads the name from the rows and not from the working build, which receives the rows' values
// only in Apply. The first non-empty value whose keypath contains "\build\buildName" is taken;
// without one the name is empty.
CString CNewBuildDialog::BuildNameOfWorkingBuild()
{
    CString name;
    ForEachRow(m_properties, [&](CPropTreeItem* row) {
        CXProperty* property = PropertyOfRow(row);
        if (name.IsEmpty() && property && property->GetKeypath().Find(u"\\build\\buildName") >= 0)
            name = property->FormatValue();
    });
    return name;
}

void CNewBuildDialog::UpdateCaption()
{
    CString caption = m_existingBuild ? u"Edit Build: " : u"Create New Build: ";
    if (m_existingBuild) caption += u"\"" + m_existingBuild->GetBuildName() + u"\" ";
    if (m_selectedType) caption += m_selectedType->m_name;
    SetWindowText(caption);
}

void CNewBuildDialog::UpdateButtons()
{
    CBuildUnitType* type = m_selectedType;
    // A placeholder for a missing type can be selected and read about, but no build can be made
    // from it.
    const bool canMake = type && !IsErrorTitle(type->m_name);
    if (CWnd* ok = GetDlgItem(IDOK)) ok->EnableWindow(canMake ? TRUE : FALSE);
    m_builds.EnableWindow(!m_newSolutionMode && g_currentSolution && g_currentSolution->GetBuildCount() > 0);
    if (CWnd* files = GetDlgItem(IDC_EDIT_FILES))
        files->EnableWindow(type && (type->m_flags & CBuildUnitType::kBuildable) ? TRUE : FALSE);
    if (CWnd* more = GetDlgItem(IDC_MORE_INFO)) more->EnableWindow(type && !type->m_page.IsEmpty() ? TRUE : FALSE);
    if (CWnd* advanced = GetDlgItem(IDC_ADVANCED))
        advanced->EnableWindow(type && !type->m_advanceHandler.IsEmpty() ? TRUE : FALSE);
}

// Takes over the caller's reference and gives back the one it held; null leaves the dialog without
// a working build.
void CNewBuildDialog::ReplaceWorkingBuild(CXBuild* build)
{
    if (m_workingBuild) m_workingBuild->Release();
    m_workingBuild = build;
}

// Chooses a row's starting value: the existing build's own, or for a new build the tool-level
// default, and the definition's value if there is neither. Stored values are duplicated, so
// editing a row does not change them. Labels get null.
CXProperty* CNewBuildDialog::PropertyForDefinition(CXPropertyTreeItem& definition)
{
    if (definition.m_kind == CXPropertyTreeItem::kLabel) return nullptr;
    CXProperty* property = nullptr;
    if (m_existingBuild) {
        if (CXProperty* own = m_existingBuild->FindProperty(definition.m_keypath)) property = own->Duplicate();
    } else {
        CXMapFile* map = GetDefaultSolutionMap();
        CXProperty* stored = CXProperty::StoredIn(map, definition.m_keypath);
        // Values in the map with another owner than the tool are passed over, and the definition's
        // value is used.
        if (stored && stored->GetOwnerMember() == CXProperty::kTool) property = stored->Duplicate();
        // Released only after the stored property has been examined and duplicated.
        if (map) map->Release();
    }
    if (!property) property = CXProperty::FromDefinition(definition, CXProperty::kBuild);
    property->SetContext(m_properties);
    return property;
}

void CNewBuildDialog::FillProperties()
{
    ClearPropertyRows(m_properties);
    CXPropertyTree* definitions = m_selectedType ? m_selectedType->m_settings : nullptr;
    m_properties->EnableWindow(definitions ? TRUE : FALSE);
    if (definitions) {
        // The root definition has no row; its children start at depth 0.
        if (CXPropertyTreeItem* root = definitions->FindItem(CXPropertyTree::kRootKey))
            AddPropertyRows(definitions->GetFirstChild(root), m_properties->GetRootItem(), 0);
        m_properties->EnumItems(m_properties->GetRootItem(), &CPropTree::SelectItemsCallback, 0);
        WidenLabelColumn(m_properties);
    }
    m_properties->UpdateView();
}

void CNewBuildDialog::AddPropertyRows(CXPropertyTreeItem* first, CPropTreeItem* parent, int depth)
{
    // Links that come back on themselves (a damaged file) end the walk.
    CXPropertyTree* definitions = m_selectedType->m_settings;
    // Depths 0 to 64 get rows, so the nesting is cut after 65 levels.
    if (depth > 64) return;
    int count = 0;
    for (CXPropertyTreeItem* item = first; item && count < 10000; item = definitions->GetNextSibling(item), ++count) {
        // A hidden definition takes its whole branch with it, because its children are visited
        // only inside this block.
        if (!(item->m_options & kHiddenDefinition)) {
            CPropTreeItem* row =
                AddPropertyRow(m_properties, *item, PropertyForDefinition(*item), parent, m_madeLists);
            if (CXPropertyTreeItem* child = definitions->GetFirstChild(item)) AddPropertyRows(child, row, depth + 1);
        }
        // An item that is its own next sibling would otherwise be added until the count of 10000
        // is reached.
        if (definitions->GetNextSibling(item) == item) break;
    }
}

// Resets to the definition's value, not to the tool-level default a new build may have started
// with. Rows without a property or a definition are left alone.
void CNewBuildDialog::ResetRow(CPropTreeItem* row)
{
    CXProperty* shown = PropertyOfRow(row);
    CXPropertyTree* definitions = m_selectedType ? m_selectedType->m_settings : nullptr;
    CXPropertyTreeItem* definition = shown && definitions ? definitions->FindItem(shown->GetKeypath()) : nullptr;
    if (!definition) return;
    CXProperty* fresh = CXProperty::FromDefinition(*definition, CXProperty::kBuild);
    fresh->SetContext(m_properties);
    ReplaceRowProperty(row, fresh);
}

void CNewBuildDialog::OnReset()
{
    ForEachRow(m_properties, [&](CPropTreeItem* row) { ResetRow(row); });
    m_properties->RefreshItems();
}

// Copies the rows into the working build and validates those that ask for it. A failure does not
// stop the loop: later rows are still stored, and only the result tells. The solution itself is
// not touched.
bool CNewBuildDialog::Apply()
{
    bool valid = true;
    ForEachRow(m_properties, [&](CPropTreeItem* row) {
        CXProperty* shown = PropertyOfRow(row);
        if (!shown || !m_workingBuild) return;
        // Without this, a value still being typed would be missing from the comparison and from
        // the build.
        if (row->IsEditing()) row->CommitChanges();
        if (shown->HasOption(CXProperty::ON_VALIDATE) && !shown->Validate()) valid = false;
        CXProperty* held = m_workingBuild->FindProperty(shown->GetKeypath());
        if (held && shown->IsEqual(held)) return;
        m_workingBuild->StoreProperty(shown->GetKeypath(), shown);
    });
    return valid;
}

// Compares with the existing build rather than the working one, so changes already copied by Apply
// still count as unsaved. A new build has nothing to compare with and answers false.
bool CNewBuildDialog::AnyDiffers()
{
    if (!m_existingBuild) return false;
    bool differs = false;
    ForEachRow(m_properties, [&](CPropTreeItem* row) {
        CXProperty* shown = PropertyOfRow(row);
        if (differs || !shown) return;
        if (row->IsEditing()) row->CommitChanges();
        CXProperty* held = m_existingBuild->FindProperty(shown->GetKeypath());
        differs = !held || !shown->IsEqual(held);
    });
    return differs;
}

// Puts the working build into the solution, in place of the existing one or as an addition, and
// then starts a fresh working copy so that editing can go on. False means that there was no
// solution or build, or that a validation failed.
bool CNewBuildDialog::ApplyToSolution()
{
    if (!g_currentSolution || !m_workingBuild) return false;
    if (!Apply()) return false;
    // A read-only solution keeps its builds as they are, silently, as it
    // does every change.
    if (g_currentSolution->IsReadOnly()) return true;
    // An index of -1 stays for a new build; a replaced one passes on the position it was removed
    // from, so the order of builds is kept.
    int index = -1;
    if (m_existingBuild) {
        index = g_currentSolution->RemoveBuild(m_existingBuild);
        // The combo's entries hold plain pointers. They are moved to the new build before the old
        // one is released, so OnBuildsChange can still find its entry.
        for (int i = 0; i < m_builds.GetCount(); ++i)
            if (m_builds.GetItemDataPtr(i) == m_existingBuild) m_builds.SetItemDataPtr(i, m_workingBuild);
        m_existingBuild->Release();
        m_existingBuild = nullptr;
    }
    m_workingBuild->RefreshSettings();
    g_currentSolution->AddBuild(m_workingBuild, index);
    // The dialog's reference moves from the working to the existing build, so the pointer is
    // replaced directly here; ReplaceWorkingBuild would release it.
    m_existingBuild = m_workingBuild;
    m_workingBuild = new CXBuild(m_existingBuild->GetBuildType(), m_existingBuild);
    return true;
}

void CNewBuildDialog::OnAdvanced()
{
    if (!m_selectedType || m_selectedType->m_advanceHandler.IsEmpty() || !m_workingBuild) return;
    // The result is ignored on purpose of the call: the handler gets the rows' present values even
    // if one does not validate.
    Apply();
    m_workingBuild->RefreshSettings();
    VARIANT build;
    VariantInit(&build);
    build.vt = VT_DISPATCH;
    // FALSE asks for no extra reference, so the variant must not be cleared afterwards.
    build.pdispVal = m_workingBuild->GetIDispatch(FALSE);
    RunEventScriptBool(m_selectedType->m_advanceHandler, &build, nullptr, nullptr);
}

void CNewBuildDialog::OnEditFiles()
{
    if (!m_workingBuild) return;
    // Hands the script the values now in the rows; a failed validation does not prevent the call.
    Apply();
    m_workingBuild->RefreshSettings();
    VARIANT build, result;
    VariantInit(&build);
    VariantInit(&result);
    build.vt = VT_DISPATCH;
    build.pdispVal = m_workingBuild->GetIDispatch(FALSE);
    const CString script = ExpandNamedPath(u"@Tools II/Solution/addRemoveFiles.script", 0);
    CallScriptFunctionArgs(&build, script.GetString(), u"AddRemoveFiles", &result);
    // Only the result is cleared, since the build's pointer was taken without a reference of its
    // own.
    VariantClear(&result);
}

void CNewBuildDialog::OnMoreInfo()
{
    if (m_selectedType && !m_selectedType->m_page.IsEmpty()) ShowHelpTopic(m_selectedType->m_page);
}

void CNewBuildDialog::OnHelpButton() { ShowHelpTopic(u"build\\editBuildPropertiesDialog.html"); }

void CNewBuildDialog::OnBrowse()
{
    CString start;
    GetDlgItemText(IDC_LOCATION, start);
    if (start.IsEmpty()) start = u"@MyProjects";
    CString folder;
    if (ChooseFolder(start, u"Select a folder for your project file", folder, GetSafeHwnd()))
        SetDlgItemText(IDC_LOCATION, ToNamedPath(folder));
}

void CNewBuildDialog::OnAddToSolution()
{
    // The two buttons are plain BS_RADIOBUTTON controls, which do not switch by themselves, so
    // both states are set by hand.
    CheckDlgButton(IDC_ADD_TO_SOLUTION, BST_CHECKED);
    CheckDlgButton(IDC_NEW_SOLUTION, BST_UNCHECKED);
    for (int id : {IDC_SOLUTION_NAME, IDC_LOCATION, IDC_BROWSE, IDC_CREATE_DIRECTORIES})
        if (CWnd* control = GetDlgItem(id)) control->EnableWindow(FALSE);
    CString title = u"Untitled";
    if (g_currentSolution) {
        // The file's name without ".solution".
        title = g_currentSolution->GetPathName();
        // The later of the two separators counts. With neither, both searches give -1 and Mid(0)
        // keeps the whole name.
        const int slash = std::max(title.ReverseFind(u'/'), title.ReverseFind(u'\\'));
        title = title.Mid(slash + 1);
        const int dot = title.ReverseFind(u'.');
        // "C:/work/Demo.solution" has become "Demo.solution" with the dot at 4, which leaves
        // "Demo". A dot at 0 is not cut, or the title would be empty.
        if (dot > 0) title = title.Left(dot);
    }
    SetDlgItemText(IDC_SOLUTION_NAME, title);
    SetDlgItemText(IDC_LOCATION, FolderOfSolution());
}

void CNewBuildDialog::OnNewSolution()
{
    CheckDlgButton(IDC_NEW_SOLUTION, BST_CHECKED);
    CheckDlgButton(IDC_ADD_TO_SOLUTION, BST_UNCHECKED);
    for (int id : {IDC_SOLUTION_NAME, IDC_LOCATION, IDC_BROWSE, IDC_CREATE_DIRECTORIES})
        if (CWnd* control = GetDlgItem(id)) control->EnableWindow(TRUE);
}

// Editing a build fixes the choice to the open solution and new-solution mode fixes it to a new
// one, so both radio buttons are disabled. Otherwise the user may switch between them.
void CNewBuildDialog::FillSolutionSection()
{
    if (m_existingBuild) {
        OnAddToSolution();
        for (int id : {IDC_ADD_TO_SOLUTION, IDC_NEW_SOLUTION})
            if (CWnd* control = GetDlgItem(id)) control->EnableWindow(FALSE);
    } else if (m_newSolutionMode) {
        OnNewSolution();
        for (int id : {IDC_ADD_TO_SOLUTION, IDC_NEW_SOLUTION})
            if (CWnd* control = GetDlgItem(id)) control->EnableWindow(FALSE);
        SetDlgItemText(IDC_SOLUTION_NAME, u"New Project");
        SetDlgItemText(IDC_LOCATION, FolderOfSolution());
    } else {
        OnAddToSolution();
    }
    FillBuildsCombo();
}

void CNewBuildDialog::FillBuildsCombo()
{
    m_builds.ResetContent();
    int chosen = -1;
    if (g_currentSolution) {
        // The entries point at builds the solution holds; the dialog runs on
        // the thread that changes them.
        for (CXBuild* build : g_currentSolution->GetBuilds()) {
            const int at = m_builds.AddString(build->GetBuildName());
            m_builds.SetItemDataPtr(at, build);
            if (build == m_existingBuild) chosen = at;
            // GetBuilds hands out a reference with each build; it is given back here, and the
            // entry lives by the solution's own.
            build->Release();
        }
    }
    const int fresh = m_builds.AddString(kNewBuildEntry);
    // The entry for a new build carries null, the same value m_existingBuild has while a new build
    // is made, so the two can be compared directly.
    m_builds.SetItemDataPtr(fresh, nullptr);
    m_builds.SetCurSel(chosen >= 0 ? chosen : fresh);
}

void CNewBuildDialog::OnBuildsDropDown()
{
    if (!g_currentSolution || m_newSolutionMode) return;
    // Refilled only when the solution's builds changed meanwhile: a list
    // emptied while it drops down shows nothing.
    const std::vector<CXBuild*> builds = g_currentSolution->GetBuilds();
    // One entry more than builds, for the new-build entry at the end: three builds need four
    // entries.
    bool same = m_builds.GetCount() == static_cast<int>(builds.size()) + 1;
    for (size_t i = 0; i < builds.size(); ++i) {
        CString text;
        if (same) m_builds.GetLBText(static_cast<int>(i), text);
        same = same && m_builds.GetItemDataPtr(static_cast<int>(i)) == builds[i] && text == builds[i]->GetBuildName();
        // Runs for each build even after a difference was found, because each one came with a
        // reference.
        builds[i]->Release();
    }
    if (!same) FillBuildsCombo();
}

// Switches the dialog to another build or to a new one, after offering to save the present work.
// If saving was wanted but failed, the old entry is selected again and nothing else changes.
void CNewBuildDialog::OnBuildsChange()
{
    const int index = m_builds.GetCurSel();
    if (index < 0) return;
    auto* chosen = static_cast<CXBuild*>(m_builds.GetItemDataPtr(index));
    // Choosing the current entry again changes nothing; for a new build both sides are null.
    if (chosen == m_existingBuild) return;
    auto stay = [&] {
        // Back to the entry of the build still being worked on.
        for (int i = 0; i < m_builds.GetCount(); ++i)
            if (m_builds.GetItemDataPtr(i) == m_existingBuild) m_builds.SetCurSel(i);
    };
    if (m_existingBuild && !m_initialising && AnyDiffers()) {
        CString question;
        question.Format(u"Do you want to save build \"%s\"", m_existingBuild->GetBuildName().GetString());
        if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) == IDYES && !ApplyToSolution()) {
            stay();
            return;
        }
    } else if (!m_existingBuild && !m_initialising) {
        CString question;
        const CString name = BuildNameOfWorkingBuild();
        question.Format(u"Do you want to save the new build \"%s\"?", name.GetString());
        if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) == IDYES) {
            // Checked before saving, so a build without a name does not get into the solution this
            // way.
            if (name.IsEmpty()) {
                AfxMessageBox(u"You must enter a valid Build Name before\nyou can save this new build.", MB_OK);
                stay();
                return;
            }
            if (!ApplyToSolution()) {
                stay();
                return;
            }
        }
    }
    // Read again here because ApplyToSolution may have replaced it, or set it for a build that was
    // new before.
    if (m_existingBuild) m_existingBuild->Release();
    m_existingBuild = chosen;
    if (chosen) chosen->AddRef();
    // The new-build entry keeps the type now selected, so the user goes on with the same kind of
    // build.
    CBuildUnitType* type = chosen ? chosen->GetBuildType() : m_selectedType;
    ReplaceWorkingBuild(chosen ? new CXBuild(chosen->GetBuildType(), chosen) : (type ? new CXBuild(type) : nullptr));
    SetDlgItemText(IDOK, chosen ? u"Update" : u"Create");
    // Filled again because saving may have added a build or changed a name; this also selects the
    // entry of the new existing build.
    FillBuildsCombo();
    // The working build already matches the choice, so OnTypeChanged must only move the selection,
    // without refusing the type or making another build.
    m_initialising = true;
    if (HTREEITEM item = ItemOfType(type)) SelectTypeItem(item);
    m_initialising = false;
    // Needed even after the selection: the type may have no item in the tree, or OnTypeChanged may
    // have descended to a child.
    ShowType(type);
}

bool CNewBuildDialog::CreateNewSolution()
{
    CString name, location;
    GetDlgItemText(IDC_SOLUTION_NAME, name);
    GetDlgItemText(IDC_LOCATION, location);
    const bool createDirectories = IsDlgButtonChecked(IDC_CREATE_DIRECTORIES) == BST_CHECKED;
    const CString path = SolutionFilePath(location, name);
    const CString refusal = CreateSolutionFile(path, createDirectories);
    // An empty text means the file could be created; otherwise the dialog stays open with the
    // entries as they are.
    if (!refusal.IsEmpty()) {
        AfxMessageBox(refusal, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    return OpenNewSolution(path);
}

void CNewBuildDialog::OnOK()
{
    // Must come before the next step, which puts the build into whatever solution is open by then.
    if (IsDlgButtonChecked(IDC_NEW_SOLUTION) == BST_CHECKED && !CreateNewSolution()) return;
    if (!g_currentSolution || !ApplyToSolution()) return;
    // After ApplyToSolution this is the build just stored. It is still null when a new build met a
    // read-only solution, and the remembered type then stays.
    if (m_existingBuild) g_buildUnitIndex = m_existingBuild->GetBuildType()->m_name;
    s_createDirectories = IsDlgButtonChecked(IDC_CREATE_DIRECTORIES) == BST_CHECKED;
    StoreCreateDirectories(s_createDirectories);
    CDialog::OnOK();
}

BOOL CNewBuildDialog::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    // Comes for clicks and for selections made by code; OnTypeChanged ignores those made while
    // m_selecting is set.
    if (header && header->idFrom == IDC_TYPES && header->code == TVN_SELCHANGED) {
        OnTypeChanged();
        *pResult = 0;
        return TRUE;
    }
    if (header && header->idFrom == IDC_PROPERTIES &&
        HandlePropertyRowNotify(m_properties, m_description, header, [&](CPropTreeItem* row) { ResetRow(row); })) {
        *pResult = 0;
        return TRUE;
    }
    return CDialog::OnNotify(wParam, lParam, pResult);
}

void CNewBuildDialog::OnDestroy()
{
    // The rows are cleared while the tree still has its window; the destructor deletes the tree
    // object afterwards.
    ClearPropertyRows(m_properties);
    CDialog::OnDestroy();
}
