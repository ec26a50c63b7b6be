#include "projects/CEditToolProperties.h"

#include "controls/CPropTree.h"
#include "controls/CPropTreeItem.h"
#include "controls/CPropTreeItemCombo.h"
#include "controls/CPropTreeItemEdit.h"
#include "projects/CBuildUnitTypeList.h"
#include "projects/DefaultSolutionMap.h"
#include "scripting/CBuildUnitType.h"
#include "scriptobjects/data/CXProperty.h"
#include "scriptobjects/data/CXPropertyTree.h"
#include "scriptobjects/data/CXPropertyTreeItem.h"

#include "app/shared/CXMapFile.h"
#include "app/shared/EventScripts.h"
#include "app/shared/ScriptParams.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/commctrl/commctrl.h"
#include "platform/win/controls/stdctrls.h"

#include <algorithm>

CString g_lastToolTitle;

IMPLEMENT_DYNAMIC(CEditToolProperties, CDialog)

BEGIN_MESSAGE_MAP(CEditToolProperties, CDialog)
    ON_BN_CLICKED(IDC_RESET, OnReset)
    ON_BN_CLICKED(IDC_HELP_BUTTON, OnHelpButton)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {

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

CXProperty* PropertyOfItem(CPropTreeItem* item)
{
    IDispatch* object = item ? item->GetScriptObject() : nullptr;
    return object ? dynamic_cast<CXProperty*>(CCmdTarget::FromIDispatch(object)) : nullptr;
}

// Every row, depth first.
template <class Visit>
void ForEachRow(CPropTree* tree, Visit visit)
{
    if (!tree) return;
    struct Walk {
        static BOOL Callback(CPropTree*, CPropTreeItem* item, LPARAM data)
        {
            (*reinterpret_cast<Visit*>(data))(item);
            return TRUE;
        }
    };
    tree->EnumItems(tree->GetRootItem(), &Walk::Callback, reinterpret_cast<LPARAM>(&visit));
}

} // namespace

CEditToolProperties::CEditToolProperties(CWnd* parent)
{
    InitModalIndirect(&EditToolPropertiesTemplate(), parent);
}

CEditToolProperties::~CEditToolProperties()
{
    // Its window went with the dialog's.
    delete m_properties;
    for (VARIANT& list : m_madeLists) VariantClear(&list);
}

BOOL CEditToolProperties::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_types.SubclassDlgItem(IDC_TYPES, this);
    m_description.SubclassDlgItem(IDC_DESCRIPTION, this);
    // No solution is ever open here: both levels take the tool-level caption.
    SetWindowText(u"Edit Tool Properties - Changes will affect all inherited solution and build properties");

    for (CBuildUnitType* type : GetBuildUnitTypes().Types()) {
        if (type->m_flags & (kHiddenAtToolLevel | kHiddenAtSolutionLevel)) continue;
        const CString& title = type->m_name;
        HTREEITEM parent = TVI_ROOT;
        const int slash = title.ReverseFind(u'\\');
        if (slash > 0) {
            const auto it = m_itemsByTitle.find(title.Left(slash));
            if (it != m_itemsByTitle.end()) parent = it->second;
        }
        HTREEITEM item = m_types.InsertItem(title, parent);
        m_types.SetItemData(item, reinterpret_cast<DWORD_PTR>(type));
        m_itemsByTitle[title] = item;
        if (parent != TVI_ROOT) m_types.Expand(parent, TVE_EXPAND);
    }
    RecreatePropertyTree();
    ShowBuildType();
    return TRUE;
}

void CEditToolProperties::RecreatePropertyTree()
{
    CRect place;
    if (CWnd* placeholder = GetDlgItem(IDC_PROPERTIES)) {
        placeholder->GetWindowRect(&place);
        ScreenToClient(&place);
        placeholder->DestroyWindow();
    }
    m_properties = new CPropTree;
    m_properties->Create(place, this);
    m_properties->SetEditorCookie(OwnerScope());
}

void CEditToolProperties::ShowBuildType()
{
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
    const bool error = !m_shownType || m_shownType->m_name.Left(5).CompareNoCase(u"ERROR") == 0;
    if (CWnd* update = GetDlgItem(IDOK)) update->EnableWindow(error ? FALSE : TRUE);
    // Build types carry no help topic of their own: "More Info..." has nothing to show.
    if (CWnd* more = GetDlgItem(IDC_MORE_INFO)) more->EnableWindow(FALSE);
}

bool CEditToolProperties::FillProperties(CBuildUnitType* type)
{
    if (m_shownType && type != m_shownType && AnyChanged() &&
        AfxMessageBox(u"Do you want to save these properties", MB_YESNO | MB_ICONQUESTION) == IDYES && !ApplyAll()) {
        // A value the user gave does not validate: that type stays (the
        // caller holds the selection guard while it is chosen again).
        if (m_shownItem) m_types.SelectItem(m_shownItem);
        return false;
    }
    ClearPropertyItems();
    m_shownType = type;
    CXPropertyTree* definitions = type ? type->m_settings : nullptr;
    m_properties->EnableWindow(definitions ? TRUE : FALSE);
    if (!definitions) {
        m_properties->UpdateView();
        return true;
    }
    if (CXPropertyTreeItem* root = definitions->FindItem(CXPropertyTree::kRootKey))
        AddPropertyItems(definitions->GetFirstChild(root), m_properties->GetRootItem(), 0);
    m_properties->EnumItems(m_properties->GetRootItem(), &CPropTree::SelectItemsCallback, 0);

    // The label column as wide as the widest label, at most half the tree.
    CClientDC dc(m_properties);
    CFont* old = dc.SelectObject(CPropTree::GetSharedFont());
    CPropTree::LabelMeasure measure{0, &dc};
    m_properties->EnumItems(m_properties->GetRootItem(), &CPropTree::MeasureLabelCallback,
                            reinterpret_cast<LPARAM>(&measure));
    dc.SelectObject(old);
    CRect client;
    m_properties->GetClientRect(&client);
    const int width = std::min(measure.maximum, client.Width() / 2);
    if (m_properties->GetColumn() < width) m_properties->SetColumn(width);
    m_properties->UpdateView();
    return true;
}

void CEditToolProperties::AddPropertyItems(CXPropertyTreeItem* first, CPropTreeItem* parent, int depth)
{
    // Links that come back on themselves (a damaged file) end the walk.
    CXPropertyTree* definitions = m_shownType->m_settings;
    int count = 0;
    for (CXPropertyTreeItem* item = first; item && count < 10000; item = definitions->GetNextSibling(item), ++count) {
        AddPropertyItem(*item, parent, depth);
        if (definitions->GetNextSibling(item) == item) break;
    }
}

void CEditToolProperties::AddPropertyItem(CXPropertyTreeItem& definition, CPropTreeItem* parent, int depth)
{
    if (depth > 64) return;
    if (definition.m_options & (m_toolLevel ? kHiddenAtToolLevel : kHiddenAtSolutionLevel)) return;
    CXProperty* property = nullptr;
    if (definition.m_kind != CXPropertyTreeItem::kLabel) {
        CXMapFile* map = m_toolLevel ? GetDefaultSolutionMap() : nullptr;
        if (CXProperty* stored = CXProperty::StoredIn(map, definition.m_keypath))
            property = stored->Duplicate();
        else
            property = CXProperty::FromDefinition(definition, OwnerScope());
        if (map) map->Release();
        property->SetContext(m_properties);
    }
    CPropTreeItem* row = nullptr;
    switch (definition.m_kind) {
    case CXPropertyTreeItem::kCheckBox:
        row = new CPropTreeItem;
        m_properties->InsertItem(row, parent);
        row->SetCheckBox(TRUE);
        row->Check(property && property->HasOption(CXProperty::CHECKED) ? TRUE : FALSE);
        break;
    case CXPropertyTreeItem::kComboBox:
        row = new CPropTreeItemCombo;
        m_properties->InsertItem(row, parent);
        break;
    case CXPropertyTreeItem::kEdit: {
        auto* edit = new CPropTreeItemEdit((definition.m_options & 0x400) != 0, definition.m_cookie);
        m_properties->InsertItem(edit, parent);
        if (definition.m_options & 0x1) edit->CPropTreeItem::SetReadOnly(TRUE);
        row = edit;
        break;
    }
    default:
        row = new CPropTreeItem;
        m_properties->InsertItem(row, parent);
        break;
    }
    row->Expand(TRUE);
    row->SetLabel(definition.m_label);
    row->SetDescription(definition.m_info);
    if (property) row->SetScriptObject(property->GetIDispatch(FALSE)); // the row takes the reference
    if (auto* combo = dynamic_cast<CPropTreeItemCombo*>(row)) {
        IDispatch* choices = definition.m_data.vt == VT_DISPATCH ? definition.m_data.pdispVal : nullptr;
        VARIANT made;
        VariantInit(&made);
        combo->CreateComboBox(choices, &made, row->GetScriptObject());
        if (made.vt != VT_EMPTY) m_madeLists.push_back(made);
    }
    if (CXPropertyTreeItem* child = m_shownType->m_settings->GetFirstChild(&definition))
        AddPropertyItems(child, row, depth + 1);
}

void CEditToolProperties::ClearPropertyItems()
{
    if (!m_properties) return;
    m_properties->EnumItems(m_properties->GetRootItem(), &CPropTree::ReleaseItemDataCallback, 0);
    m_properties->DeleteAllItems();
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

bool CEditToolProperties::AnyChanged()
{
    CXMapFile* map = m_toolLevel ? GetDefaultSolutionMap() : nullptr;
    bool changed = false;
    ForEachRow(m_properties, [&](CPropTreeItem* row) {
        CXProperty* shown = PropertyOfItem(row);
        if (changed || !shown) return;
        if (row->IsEditing()) row->CommitChanges();
        CXProperty* stored = CXProperty::StoredIn(map, shown->GetKeypath());
        changed = !stored || !shown->IsEqual(stored);
    });
    if (map) map->Release();
    return changed;
}

bool CEditToolProperties::ApplyAll()
{
    CXMapFile* map = m_toolLevel ? GetDefaultSolutionMap() : nullptr;
    bool valid = true;
    bool stored = false;
    ForEachRow(m_properties, [&](CPropTreeItem* row) {
        CXProperty* shown = PropertyOfItem(row);
        if (!shown) return;
        if (row->IsEditing()) row->CommitChanges();
        if (shown->HasOption(CXProperty::ON_VALIDATE) && !shown->Validate()) valid = false;
        CXProperty* before = CXProperty::StoredIn(map, shown->GetKeypath());
        if (before && shown->IsEqual(before)) return;
        // Only the tool level has a store here; a solution-level value needs
        // an open solution.
        if (map) {
            map->SetObject(shown->GetKeypath(), shown->GetIDispatch(FALSE));
            stored = true;
        }
    });
    if (map) {
        if (stored) map->Save();
        map->Release();
    }
    return valid;
}

void CEditToolProperties::OnOK()
{
    if (!ApplyAll()) return;
    g_lastToolTitle = m_currentTitle;
    CDialog::OnOK();
}

void CEditToolProperties::ResetItem(CPropTreeItem* item)
{
    CXProperty* shown = PropertyOfItem(item);
    if (!shown) return;
    if (CXProperty* fresh = PropertyFromDefinition(shown->GetKeypath())) {
        item->ReleaseScriptObject();
        item->SetScriptObject(fresh->GetIDispatch(FALSE));
        item->ReloadValue();
    }
}

void CEditToolProperties::OnReset()
{
    ForEachRow(m_properties, [&](CPropTreeItem* row) { ResetItem(row); });
    m_properties->RefreshItems();
}

void CEditToolProperties::OnHelpButton() { ShowHelpTopic(u"build\\editToolPropertiesDialog.html"); }

void CEditToolProperties::ShowDescription(CPropTreeItem* item)
{
    CXProperty* property = PropertyOfItem(item);
    CString text = item ? item->GetDescription() : CString();
    if (property) {
        text += u" Keypath: " + property->GetKeypath();
        const CString source = property->GetInheritKeypath();
        if (property->HasOption(CXProperty::ON_INHERIT) && !source.IsEmpty())
            text += u". Value inherited from: " + source;
    }
    m_description.SetWindowText(text);
}

void CEditToolProperties::RunDependsHandlers(CPropTreeItem* changed)
{
    CXProperty* source = PropertyOfItem(changed);
    if (!source) return;
    ForEachRow(m_properties, [&](CPropTreeItem* row) {
        CXProperty* property = PropertyOfItem(row);
        if (row == changed || !property || !property->HasOption(CXProperty::ON_DEPENDS)) return;
        VARIANT argument, result;
        VariantInit(&argument);
        VariantInit(&result);
        argument.vt = VT_DISPATCH;
        argument.pdispVal = source->GetIDispatch(FALSE);
        property->RunHandler(u"OnDepends", argument, result);
        VariantClear(&result);
        row->ReloadValue();
    });
    m_properties->RefreshItems();
}

BOOL CEditToolProperties::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->idFrom == IDC_TYPES && header->code == TVN_SELCHANGED) {
        ShowBuildType();
        *pResult = 0;
        return TRUE;
    }
    if (header && header->idFrom == IDC_PROPERTIES) {
        auto* item = reinterpret_cast<const PTREENOTIFY*>(lParam)->item;
        switch (static_cast<int>(header->code)) {
        case PTREEN_SELCHANGED: ShowDescription(item); break;
        case PTREEN_ITEMCHANGED: RunDependsHandlers(item); break;
        case PTREEN_RESETVALUE:
            ResetItem(item);
            m_properties->RefreshItems();
            RunDependsHandlers(item);
            break;
        default: return CDialog::OnNotify(wParam, lParam, pResult);
        }
        *pResult = 0;
        return TRUE;
    }
    return CDialog::OnNotify(wParam, lParam, pResult);
}

void CEditToolProperties::OnDestroy()
{
    ClearPropertyItems();
    CDialog::OnDestroy();
}
