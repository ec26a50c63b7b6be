/*
 * Builds and drives the rows of the property tree and fills the tree of build types.
 * AddPropertyRow ties a CXProperty to a row as its script object, and PropertyOfRow gets it back
 * for the other functions. Notifications enter through HandlePropertyRowNotify, which shows a
 * description or passes the change on to RunDependsHandlers. The rows hold the references on their
 * properties, so rows are emptied through ClearPropertyRows, which releases them before the items
 * go.
 */
#include "projects/PropertyRows.h"

#include "controls/CPropTreeItem.h"
#include "controls/CPropTreeItemCombo.h"
#include "controls/CPropTreeItemEdit.h"
#include "scriptobjects/data/CXProperty.h"
#include "scriptobjects/data/CXPropertyTreeItem.h"

#include "projects/CBuildUnitTypeList.h"
#include "scripting/CBuildUnitType.h"

#include "platform/mfc/CDC.h"
#include "platform/mfc/CEdit.h"
#include "platform/mfc/CTreeCtrl.h"

#include <algorithm>

// Goes from the row's IDispatch back to the C++ object behind it. A null row, a row without an
// object and an object of another class all give null, so callers need just one test.
CXProperty* PropertyOfRow(CPropTreeItem* row)
{
    IDispatch* object = row ? row->GetScriptObject() : nullptr;
    return object ? dynamic_cast<CXProperty*>(CCmdTarget::FromIDispatch(object)) : nullptr;
}

CPropTreeItem* AddPropertyRow(CPropTree* tree, CXPropertyTreeItem& definition, CXProperty* property,
                              CPropTreeItem* parent, std::vector<VARIANT>& madeLists)
{
    CPropTreeItem* row = nullptr;
    switch (definition.m_kind) {
    case CXPropertyTreeItem::kCheckBox:
        row = new CPropTreeItem;
        tree->InsertItem(row, parent);
        row->SetCheckBox(TRUE);
        // A row without a property starts unchecked.
        row->Check(property && property->HasOption(CXProperty::CHECKED) ? TRUE : FALSE);
        break;
    case CXPropertyTreeItem::kComboBox:
        row = new CPropTreeItemCombo;
        tree->InsertItem(row, parent);
        break;
    case CXPropertyTreeItem::kEdit: {
        auto* edit = new CPropTreeItemEdit((definition.m_options & 0x400) != 0, definition.m_cookie);
        tree->InsertItem(edit, parent);
        // The qualified name runs the base class's SetReadOnly, even where the edit row overrides
        // it.
        if (definition.m_options & 0x1) edit->CPropTreeItem::SetReadOnly(TRUE);
        row = edit;
        break;
    }
    default:
        row = new CPropTreeItem;
        tree->InsertItem(row, parent);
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
        // Comes after SetScriptObject because the combo box is handed the row's object. Choices
        // are null when the definition's data is not an object.
        combo->CreateComboBox(choices, &made, row->GetScriptObject());
        // The VARIANT is copied bit for bit and not cleared here: from now on the entry in
        // madeLists owns the value.
        if (made.vt != VT_EMPTY) madeLists.push_back(made);
    }
    return row;
}

void RunDependsHandlers(CPropTree* tree, CPropTreeItem* changed)
{
    CXProperty* source = PropertyOfRow(changed);
    if (!source) return;
    ForEachRow(tree, [&](CPropTreeItem* row) {
        CXProperty* property = PropertyOfRow(row);
        // The changed row is skipped, so its own handler does not answer its own change.
        if (row == changed || !property || !property->HasOption(CXProperty::ON_DEPENDS)) return;
        VARIANT argument, result;
        VariantInit(&argument);
        VariantInit(&result);
        argument.vt = VT_DISPATCH;
        // No reference is added, so the argument is not cleared afterwards as the result is.
        // Clearing it would release the reference the changed row holds.
        argument.pdispVal = source->GetIDispatch(FALSE);
        property->RunHandler(u"OnDepends", argument, result);
        VariantClear(&result);
        // The handler may have changed the property, so the row reads its value again; the redraw
        // waits until all rows are done.
        row->ReloadValue();
    });
    tree->RefreshItems();
}

CString RowDescription(CPropTreeItem* row)
{
    // A null row gives an empty text, and a row without a property gives its description alone.
    CXProperty* property = PropertyOfRow(row);
    CString text = row ? row->GetDescription() : CString();
    if (property) {
        text += u" Keypath: " + property->GetKeypath();
        const CString source = property->GetInheritKeypath();
        // The property answers by its level: the keypath it names at the
        // tool level, its own keypath (one level up) below it.
        if (property->HasOption(CXProperty::ON_INHERIT) && !source.IsEmpty())
            text += u". Value inherited from: " + source;
    }
    return text;
}

void WidenLabelColumn(CPropTree* tree)
{
    CClientDC dc(tree);
    // Labels are measured with the font selected into the device context, so the tree's font goes
    // in first. The old one goes back before the context is destroyed.
    CFont* old = dc.SelectObject(CPropTree::GetSharedFont());
    CPropTree::LabelMeasure measure{0, &dc};
    tree->EnumItems(tree->GetRootItem(), &CPropTree::MeasureLabelCallback, reinterpret_cast<LPARAM>(&measure));
    dc.SelectObject(old);
    CRect client;
    tree->GetClientRect(&client);
    // In a tree 400 wide, a widest label of 260 is cut to 200: a column of 150 grows to 200, one
    // of 220 stays.
    const int width = std::min(measure.maximum, client.Width() / 2);
    if (tree->GetColumn() < width) tree->SetColumn(width);
}

void ClearPropertyRows(CPropTree* tree)
{
    if (!tree) return;
    // Must run before DeleteAllItems, while the rows can still be walked to release what they
    // hold.
    tree->EnumItems(tree->GetRootItem(), &CPropTree::ReleaseItemDataCallback, 0);
    tree->DeleteAllItems();
}

void ReplaceRowProperty(CPropTreeItem* row, CXProperty* fresh)
{
    // The old object is let go before its place is taken. No reference is added for the fresh one,
    // so the caller must not release it afterwards.
    row->ReleaseScriptObject();
    row->SetScriptObject(fresh->GetIDispatch(FALSE));
    row->ReloadValue();
}

void FillBuildTypesTree(CTreeCtrl& tree, DWORD hiddenFlags, std::map<CString, HTREEITEM>& items)
{
    for (CBuildUnitType* type : GetBuildUnitTypes().Types()) {
        if (type->m_flags & hiddenFlags) continue;
        const CString& title = type->m_name;
        HTREEITEM parent = TVI_ROOT;
        // "Web\Java\Lint" looks for an item titled "Web\Java" and goes to the root when there is
        // none yet, so a parent has to be registered before its children. A backslash in first
        // place leaves no parent title and counts as none.
        const int slash = title.ReverseFind(u'\\');
        if (slash > 0) {
            const auto it = items.find(title.Left(slash));
            if (it != items.end()) parent = it->second;
        }
        HTREEITEM item = tree.InsertItem(title, parent);
        tree.SetItemData(item, reinterpret_cast<DWORD_PTR>(type));
        items[title] = item;
        // Expanded after the insert, since a tree item without children cannot expand.
        if (parent != TVI_ROOT) tree.Expand(parent, TVE_EXPAND);
    }
}

CPropTree* PropertyTreeInPlaceOf(CWnd* dialog, int placeholderId, int ownerScope)
{
    CRect place;
    if (CWnd* placeholder = dialog->GetDlgItem(placeholderId)) {
        placeholder->GetWindowRect(&place);
        // GetWindowRect answers in screen coordinates, while a child window is placed in the
        // dialog's client coordinates. The place has to be read before the placeholder is
        // destroyed.
        dialog->ScreenToClient(&place);
        placeholder->DestroyWindow();
    }
    auto* tree = new CPropTree;
    tree->Create(place, dialog);
    tree->SetEditorCookie(ownerScope);
    return tree;
}

bool HandlePropertyRowNotify(CPropTree* tree, CEdit& description, const NMHDR* header,
                             const std::function<void(CPropTreeItem*)>& reset)
{
    // The header is read as a PTREENOTIFY before its code is looked at, so callers may pass only
    // notifications that come from a property tree.
    auto* item = reinterpret_cast<const PTREENOTIFY*>(header)->item;
    switch (static_cast<int>(header->code)) {
    case PTREEN_SELCHANGED: description.SetWindowText(RowDescription(item)); return true;
    case PTREEN_ITEMCHANGED: RunDependsHandlers(tree, item); return true;
    case PTREEN_RESETVALUE:
        // The reset comes first so that the dependants' handlers see the restored value.
        reset(item);
        tree->RefreshItems();
        RunDependsHandlers(tree, item);
        return true;
    default: return false;
    }
}
