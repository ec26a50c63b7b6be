/*
 * Lets the user edit the stored default options of each build type, at the tool level or for the
 * open solution. A selection in the type tree arrives in OnNotify and goes through ShowBuildType
 * to FillProperties, which first offers to save the old type's changes and then builds one row per
 * visible definition. The rows hold their own property objects, so nothing is stored until
 * ApplyAll compares them with the stored values. m_shownType must be set before rows are added,
 * since the row builders read their definitions from it. m_selecting stops selections made by the
 * code from starting the path again.
 */
#include "projects/CEditToolProperties.h"

#include "controls/CPropTree.h"
#include "controls/CPropTreeItem.h"
#include "projects/CBuildUnitTypeList.h"
#include "projects/CSolutionDoc.h"
#include "projects/CXSolution.h"
#include "projects/DefaultSolutionMap.h"
#include "projects/PropertyRows.h"
#include "scripting/CBuildUnitType.h"
#include "scriptobjects/data/CXProperty.h"
#include "scriptobjects/data/CXPropertyTree.h"
#include "scriptobjects/data/CXPropertyTreeItem.h"

#include "app/shared/CXMapFile.h"
#include "app/shared/EventScripts.h"
#include "app/shared/ScriptParams.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/commctrl/commctrl.h"
#include "platform/win/controls/stdctrls.h"


CString g_lastToolTitle;

IMPLEMENT_DYNAMIC(CEditToolProperties, CDialog)

BEGIN_MESSAGE_MAP(CEditToolProperties, CDialog)
    ON_BN_CLICKED(IDC_RESET, OnReset)
    ON_BN_CLICKED(IDC_HELP_BUTTON, OnHelpButton)
    ON_BN_CLICKED(IDC_MORE_INFO, OnMoreInfo)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {

// Built once, on the first call, and kept in a static: the constructor passes its address to
// InitModalIndirect, and the dialog is created from it only later.
const DLGTEMPLATE& EditToolPropertiesTemplate()
{
    static const DLGTEMPLATE dialog = [] {
        DLGTEMPLATE t;
        t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
        t.cx = 400;
        t.cy = 246;
        t.title = u"Edit Tool Properties";
        using D = CEditToolProperties;
        t.items = {
            {u"Static", u"Build types:", 0xFFFF, 7, 7, 120, 8, WS_VISIBLE | SS_LEFT},
            {WC_TREEVIEW, u"", D::IDC_TYPES, 7, 18, 120, 200,
             WS_VISIBLE | WS_TABSTOP | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                 TVS_SHOWSELALWAYS},
            {u"Static", u"Properties:", 0xFFFF, 134, 7, 120, 8, WS_VISIBLE | SS_LEFT},
            // Replaced at start by the property tree, in the same place.
            {u"Static", u"", D::IDC_PROPERTIES, 134, 18, 259, 164, WS_VISIBLE | SS_LEFT},
            {u"Edit", u"", D::IDC_DESCRIPTION, 134, 186, 259, 32,
             WS_VISIBLE | WS_BORDER | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL},
            {u"Button", u"Update", IDOK, 7, 225, 55, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
            {u"Button", u"Cancel", IDCANCEL, 68, 225, 55, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
            {u"Button", u"Reset", D::IDC_RESET, 216, 225, 55, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
            {u"Button", u"More Info...", D::IDC_MORE_INFO, 277, 225, 55, 14,
             WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
            {u"Button", u"Help", D::IDC_HELP_BUTTON, 338, 225, 55, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
        };
        return t;
    }();
    return dialog;
}

} // namespace

CEditToolProperties::CEditToolProperties(CWnd* parent) : m_solution(new CXSolution)
{
    InitModalIndirect(&EditToolPropertiesTemplate(), parent);
}

CEditToolProperties::~CEditToolProperties()
{
    // Its window went with the dialog's.
    delete m_properties;
    // Cleared after the tree is deleted, because the lists were made for its drop-down rows.
    for (VARIANT& list : m_madeLists) VariantClear(&list);
    m_solution->ExternalRelease();
}

BOOL CEditToolProperties::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_types.SubclassDlgItem(IDC_TYPES, this);
    m_description.SubclassDlgItem(IDC_DESCRIPTION, this);
    // Without an open solution the tool wording is used even at the solution level, as there is no
    // title to show.
    if (m_toolLevel || !g_currentSolution)
        SetWindowText(u"Edit Tool Properties - Changes will affect all inherited solution and build properties");
    else
        SetWindowText(u"Edit " + g_currentSolution->GetTitle() +
                      u" Solution Properties - Changes will affect all inherited build properties");

    FillBuildTypesTree(m_types, kHiddenAtToolLevel | kHiddenAtSolutionLevel, m_itemsByTitle);
    RecreatePropertyTree();
    // Comes last because it fills the property tree created by the call before it.
    ShowBuildType();
    return TRUE;
}

void CEditToolProperties::RecreatePropertyTree()
{
    m_properties = PropertyTreeInPlaceOf(this, IDC_PROPERTIES, OwnerScope());
}

// Settles which type to show: the tree's own selection, else the type last closed with Update,
// else a walk down the first children. If none of these gives an item, the type is null and the
// properties and description are shown empty.
void CEditToolProperties::ShowBuildType()
{
    // SelectItem below sends TVN_SELCHANGED, which comes back here through OnNotify. The guard
    // ends that inner call, so the properties are filled once.
    if (m_selecting) return;
    m_selecting = true;
    HTREEITEM item = m_types.GetSelectedItem();
    if (!item) {
        const auto last = m_itemsByTitle.find(g_lastToolTitle);
        if (last != m_itemsByTitle.end()) item = last->second;
        // Else the first type that can be built, down the first children.
        for (HTREEITEM at = m_types.GetRootItem(); !item && at; at = m_types.GetChildItem(at)) {
            auto* type = reinterpret_cast<CBuildUnitType*>(m_types.GetItemData(at));
            if (!type || (type->m_flags & CBuildUnitType::kBuildable)) item = at;
        }
        if (item) {
            m_types.EnsureVisible(item);
            m_types.SelectItem(item);
        }
    }
    auto* type = item ? reinterpret_cast<CBuildUnitType*>(m_types.GetItemData(item)) : nullptr;
    // On false the old type is still shown, so its item, title, buttons and description must stay
    // as they are.
    if (FillProperties(type)) {
        m_shownItem = item;
        UpdateButtons();
        m_description.SetWindowText(type ? type->m_description : CString());
        m_currentTitle = type ? type->m_name : CString();
    }
    m_selecting = false;
}

void CEditToolProperties::UpdateButtons()
{
    // Matches placeholders by the first five letters of the title in any case: "Error[Demo]" gives
    // "Error", so Update is disabled. It is disabled without a type too.
    const bool error = !m_shownType || m_shownType->m_name.Left(5).CompareNoCase(u"ERROR") == 0;
    if (CWnd* update = GetDlgItem(IDOK)) update->EnableWindow(error ? FALSE : TRUE);
    if (CWnd* more = GetDlgItem(IDC_MORE_INFO))
        more->EnableWindow(m_shownType && !m_shownType->m_page.IsEmpty() ? TRUE : FALSE);
}

bool CEditToolProperties::FillProperties(CBuildUnitType* type)
{
    // The order of the tests matters: the rows are compared only when another type replaces a
    // shown one, the question comes only if something changed, and ApplyAll runs only on Yes. On
    // No the rows' changes are dropped with the rows.
    if (m_shownType && type != m_shownType && AnyChanged() &&
        AfxMessageBox(u"Do you want to save these properties", MB_YESNO | MB_ICONQUESTION) == IDYES && !ApplyAll()) {
        // A value the user gave does not validate: that type stays (the
        // caller holds the selection guard while it is chosen again).
        if (m_shownItem) m_types.SelectItem(m_shownItem);
        return false;
    }
    ClearPropertyItems();
    // Set after the old rows are gone and before new ones are added, since AddPropertyItems and
    // AddPropertyItem take their definitions from it.
    m_shownType = type;
    CXPropertyTree* definitions = type ? type->m_settings : nullptr;
    m_properties->EnableWindow(definitions ? TRUE : FALSE);
    if (!definitions) {
        m_properties->UpdateView();
        return true;
    }
    // The root definition gets no row of its own; its children become the top rows, at depth 0.
    if (CXPropertyTreeItem* root = definitions->FindItem(CXPropertyTree::kRootKey))
        AddPropertyItems(definitions->GetFirstChild(root), m_properties->GetRootItem(), 0);
    m_properties->EnumItems(m_properties->GetRootItem(), &CPropTree::SelectItemsCallback, 0);

    WidenLabelColumn(m_properties);
    m_properties->UpdateView();
    return true;
}

void CEditToolProperties::AddPropertyItems(CXPropertyTreeItem* first, CPropTreeItem* parent, int depth)
{
    // Links that come back on themselves (a damaged file) end the walk.
    CXPropertyTree* definitions = m_shownType->m_settings;
    int count = 0;
    // At most 10000 siblings are added per level, which also ends a longer ring such as A to B to
    // A.
    for (CXPropertyTreeItem* item = first; item && count < 10000; item = definitions->GetNextSibling(item), ++count) {
        AddPropertyItem(*item, parent, depth);
        // An item that names itself as its next sibling would otherwise be added again until the
        // count runs out.
        if (definitions->GetNextSibling(item) == item) break;
    }
}

void CEditToolProperties::AddPropertyItem(CXPropertyTreeItem& definition, CPropTreeItem* parent, int depth)
{
    // Bounds the recursion through AddPropertyItems: depths 0 to 64 get rows, so at most 65 levels
    // are shown.
    if (depth > 64) return;
    // Only the flag of the level being edited counts: a definition with 0x10000000 alone is hidden
    // for the tool and shown for a solution. Returning here leaves out its children as well.
    if (definition.m_options & (m_toolLevel ? kHiddenAtToolLevel : kHiddenAtSolutionLevel)) return;
    CXProperty* property = nullptr;
    if (definition.m_kind != CXPropertyTreeItem::kLabel) {
        // The row gets a duplicate, so edits leave the stored value alone and AnyChanged has
        // something to compare with.
        if (CXProperty* stored = m_solution->FindProperty(m_toolLevel, definition.m_keypath))
            property = stored->Duplicate();
        else
            property = CXProperty::FromDefinition(definition, OwnerScope());
        property->SetContext(m_properties);
    }
    // A label passes a null property, which is why the loops over rows skip those without one.
    CPropTreeItem* row = AddPropertyRow(m_properties, definition, property, parent, m_madeLists);
    if (CXPropertyTreeItem* child = m_shownType->m_settings->GetFirstChild(&definition))
        AddPropertyItems(child, row, depth + 1);
}

void CEditToolProperties::ClearPropertyItems()
{
    ClearPropertyRows(m_properties);
}

CXProperty* CEditToolProperties::PropertyFromDefinition(const CString& keypath)
{
    CXPropertyTreeItem* definition =
        m_shownType && m_shownType->m_settings ? m_shownType->m_settings->FindItem(keypath) : nullptr;
    if (!definition) return nullptr;
    CXProperty* property = CXProperty::FromDefinition(*definition, OwnerScope());
    property->SetContext(m_properties);
    return property;
}

// Compares the rows with the stored values at the current level. A row with nothing stored counts
// as changed even if untouched. An edit still open is committed first, or the comparison would use
// the old value. After the first difference the other rows are skipped; ApplyAll commits their
// edits.
bool CEditToolProperties::AnyChanged()
{
    bool changed = false;
    ForEachRow(m_properties, [&](CPropTreeItem* row) {
        CXProperty* shown = PropertyOfRow(row);
        if (changed || !shown) return;
        if (row->IsEditing()) row->CommitChanges();
        CXProperty* stored = m_solution->FindProperty(m_toolLevel, shown->GetKeypath());
        changed = !stored || !shown->IsEqual(stored);
    });
    return changed;
}

// Goes through all rows even after a failed validation, so each option that asks for it is
// validated, whether or not its value changed. The result tells the callers to keep the dialog or
// the shown type.
bool CEditToolProperties::ApplyAll()
{
    bool valid = true;
    bool stored = false;
    ForEachRow(m_properties, [&](CPropTreeItem* row) {
        CXProperty* shown = PropertyOfRow(row);
        if (!shown) return;
        if (row->IsEditing()) row->CommitChanges();
        if (shown->HasOption(CXProperty::ON_VALIDATE) && !shown->Validate()) valid = false;
        CXProperty* before = m_solution->FindProperty(m_toolLevel, shown->GetKeypath());
        // Equal values are not stored again, so a run without changes leaves the map file
        // unwritten.
        if (before && shown->IsEqual(before)) return;
        // By its owner: the default solution map, or the open solution
        // (which refuses when read-only); a solution-level value without a
        // solution has nowhere to go.
        m_solution->StoreProperty(shown, shown->GetKeypath());
        stored = true;
    });
    if (stored) {
        // The tool level is written at once: other programs' runs read it.
        if (CXMapFile* map = GetDefaultSolutionMap()) {
            map->Save();
            // Gives back the reference obtained from GetDefaultSolutionMap.
            map->Release();
        }
    }
    return valid;
}

void CEditToolProperties::OnOK()
{
    // A failed validation keeps the dialog open, and the remembered title then stays as it was.
    if (!ApplyAll()) return;
    g_lastToolTitle = m_currentTitle;
    CDialog::OnOK();
}

// Puts a fresh property from the definition into the row. Labels and rows whose keypath has no
// definition are left alone. The stored value does not change until ApplyAll runs.
void CEditToolProperties::ResetItem(CPropTreeItem* item)
{
    CXProperty* shown = PropertyOfRow(item);
    if (!shown) return;
    if (CXProperty* fresh = PropertyFromDefinition(shown->GetKeypath())) ReplaceRowProperty(item, fresh);
}

void CEditToolProperties::OnReset()
{
    ForEachRow(m_properties, [&](CPropTreeItem* row) { ResetItem(row); });
    m_properties->RefreshItems();
}

void CEditToolProperties::OnMoreInfo()
{
    if (m_shownType && !m_shownType->m_page.IsEmpty()) ShowHelpTopic(m_shownType->m_page);
}

void CEditToolProperties::OnHelpButton() { ShowHelpTopic(u"build\\editToolPropertiesDialog.html"); }

BOOL CEditToolProperties::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    // Sent for the user's clicks and for SelectItem calls alike; ShowBuildType tells them apart by
    // its guard.
    if (header && header->idFrom == IDC_TYPES && header->code == TVN_SELCHANGED) {
        ShowBuildType();
        *pResult = 0;
        return TRUE;
    }
    // The property tree stands in for the placeholder control, so its notifications are recognised
    // by that control's id.
    if (header && header->idFrom == IDC_PROPERTIES &&
        HandlePropertyRowNotify(m_properties, m_description, header, [&](CPropTreeItem* row) { ResetItem(row); })) {
        *pResult = 0;
        return TRUE;
    }
    return CDialog::OnNotify(wParam, lParam, pResult);
}

void CEditToolProperties::OnDestroy()
{
    // The rows are cleared while the tree still has its window; the tree object itself is deleted
    // in the destructor.
    ClearPropertyItems();
    CDialog::OnDestroy();
}
