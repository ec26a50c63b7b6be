/*
 * Edits a property by choosing from a list of script options in a drop-down combo box.
 * CreateComboBox must run once the row has a tree with a list window; it creates the hidden
 * control and fills it with option names, keeping the option objects as item data. DrawValue
 * paints the property's text itself, and the control appears just for an edit. A selection goes
 * from OnSelChange through the bridge into the property, and then CommitChanges hides the control
 * and notifies the tree.
 */
#include "controls/CPropTreeItemCombo.h"

#include "controls/CPropTree.h"
#include "controls/CPropTreeScriptBridge.h"

#include "platform/com/oaidl.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/winuser.h"

IMPLEMENT_DYNAMIC(CPropTreeItemCombo, CComboBox)

BEGIN_MESSAGE_MAP(CPropTreeItemCombo, CComboBox)
    ON_CONTROL_REFLECT(CBN_SELCHANGE, OnSelChange)
    ON_CONTROL_REFLECT(CBN_KILLFOCUS, OnKillFocusReflect)
    ON_CONTROL_REFLECT(CBN_DROPDOWN, OnDropDown)
END_MESSAGE_MAP()

CPropTreeItemCombo::CPropTreeItemCombo() : CPropTreeItem(FALSE) {}

CPropTreeItemCombo::~CPropTreeItemCombo()
{
    // The window goes with the row: its loss of focus ends no edit.
    m_editing = FALSE;
    if (m_hWnd) DestroyWindow();
    // Drops the reference that CreateComboBox took on a given list or received with a new one.
    if (m_optionList) m_optionList->Release();
}

bool CPropTreeItemCombo::SameValue(const VARIANT& a, const VARIANT& b)
{
    // Two nulls need their own test because VarCmp reports VARCMP_NULL for them instead of
    // equality.
    if (a.vt == VT_NULL && b.vt == VT_NULL) return true;
    if (a.vt != b.vt) return false;
    // Shallow copies, made because VarCmp takes non-const pointers. The contents still belong to a
    // and b, so the copies must not be cleared. Types have to match: a VT_I4 of 1 and a VT_R8 of
    // 1.0 count as different.
    VARIANT left = a, right = b;
    return ::VarCmp(&left, &right, LOCALE_USER_DEFAULT, 0) == VARCMP_EQ;
}

BOOL CPropTreeItemCombo::CreateComboBox(IDispatch* optionList, VARIANT* optionListValue, IDispatch* scriptObject)
{
    // A repeated call starts over with a new, empty control.
    if (m_hWnd) DestroyWindow();
    if (!m_tree || !m_tree->GetListWindow()->m_hWnd) return FALSE;
    if (!CComboBox::Create(WS_CHILD | WS_VSCROLL | CBS_DROPDOWNLIST, CRect(0, 0, 0, 0), m_tree->GetListWindow(),
                           GetId()))
        return FALSE;
    if (CFont* font = CPropTree::GetSharedFont()) SetFont(font);

    CPropTreeScriptBridge* bridge = CPropTreeScriptBridge::Installed();
    // Without a bridge the call still succeeds, but the combo box stays empty.
    if (!bridge) return TRUE;
    // The new list is held before the old one is let go: it may be the same.
    IDispatch* previous = m_optionList;
    if (optionList) {
        optionList->AddRef();
        m_optionList = optionList;
    } else {
        m_optionList = bridge->NewList();
    }
    if (previous) previous->Release();
    if (!m_optionList) return TRUE;
    // With no list given, the property is treated as a boolean and gets the two options true and
    // false.
    if (!optionList) {
        for (const bool truth : {true, false}) {
            VARIANT value{};
            value.vt = VT_BOOL;
            value.boolVal = truth ? VARIANT_TRUE : VARIANT_FALSE;
            if (IDispatch* option =
                    bridge->NewOption(truth ? u"true" : u"false", value, CPropTreeScriptBridge::kBooleanOption, u""))
                bridge->AddToList(m_optionList, option);
        }
        if (optionListValue) {
            ::VariantClear(optionListValue);
            optionListValue->vt = VT_DISPATCH;
            optionListValue->pdispVal = m_optionList;
            // The caller's variant holds a reference of its own beside the one in m_optionList, so
            // the caller has to clear it.
            m_optionList->AddRef();
        }
    }

    VARIANT current{};
    // The object passed in takes precedence over the row's own, which may not be set yet.
    IDispatch* property = scriptObject ? scriptObject : m_scriptObject;
    if (property) current = bridge->GetValue(property);
    bridge->ForEachListItem(m_optionList, [&](const VARIANT& item) {
        IDispatch* option = nullptr;
        CString name;
        VARIANT value{};
        if (!bridge->ReadOption(item, &option, &name, &value)) return;
        const int index = AddString(name);
        // OnSelChange takes the option from this item data to read its value again.
        if (index >= 0) SetItemDataPtr(index, option);
        if (property && SameValue(value, current)) SelectString(-1, name);
        ::VariantClear(&value);
    });
    ::VariantClear(&current);
    return TRUE;
}

void CPropTreeItemCombo::SetScriptObject(IDispatch* object)
{
    CPropTreeItem::SetScriptObject(object);
    ReloadValue();
}

void CPropTreeItemCombo::DrawValue(CDC* dc, const RECT& value)
{
    CPropTreeScriptBridge* bridge = CPropTreeScriptBridge::Installed();
    if (!m_hWnd || !m_scriptObject || !bridge) return;
    const CString text = bridge->FormatValue(m_scriptObject);
    // Brings the control's selection in line with the property. Selecting from code sends no
    // CBN_SELCHANGE, so painting cannot start a commit.
    SelectString(-1, text);
    CFont* oldFont = dc->SelectObject(CPropTree::GetSharedFont());
    dc->SetTextColor(RGB(0, 0, 0));
    dc->SetBkMode(TRANSPARENT);
    CRect area = value;
    dc->DrawText(text, &area, DT_SINGLELINE | DT_VCENTER);
    dc->SelectObject(oldFont);
}

void CPropTreeItemCombo::BeginEdit()
{
    if (!m_hWnd) return;
    const RECT& r = m_valueRect;
    // The height of a drop-down combo box includes its open list, so m_dropDownHeight is added to
    // the row's part.
    SetWindowPos(nullptr, r.left, r.top, r.right - r.left + 1, r.bottom - r.top + m_dropDownHeight,
                 SWP_SHOWWINDOW | SWP_NOZORDER);
    SetFocus();
    if (GetCount() > 0) ShowDropDown(TRUE);
}

void CPropTreeItemCombo::PlaceEditor()
{
    // A hidden control is left alone, as SWP_SHOWWINDOW would otherwise make it appear without an
    // edit.
    if (!m_hWnd || !IsWindowVisible()) return;
    const RECT& r = m_valueRect;
    SetWindowPos(nullptr, r.left, r.top, r.right - r.left + 1, r.bottom - r.top, SWP_SHOWWINDOW | SWP_NOZORDER);
}

void CPropTreeItemCombo::EndEdit()
{
    if (m_hWnd) ShowWindow(SW_HIDE);
}

void CPropTreeItemCombo::OnSelChange()
{
    const int selected = GetCurSel();
    // With nothing selected, the value area is repainted and the edit goes on.
    if (selected == CB_ERR) {
        if (m_tree) m_tree->GetListWindow()->InvalidateRect(&m_valueRect, FALSE);
        return;
    }
    CPropTreeScriptBridge* bridge = CPropTreeScriptBridge::Installed();
    auto* option = static_cast<IDispatch*>(GetItemDataPtr(selected));
    if (bridge && option && m_scriptObject) {
        VARIANT item{};
        item.vt = VT_DISPATCH;
        item.pdispVal = option;
        IDispatch* read = nullptr;
        CString name;
        VARIANT value{};
        // The value is stored before the commit below, so the tree is notified with the property
        // already changed. If the option cannot be read, nothing is stored and the edit still
        // ends.
        if (bridge->ReadOption(item, &read, &name, &value))
            bridge->SetValueFromEditor(m_scriptObject, value, (m_tree ? m_tree->GetEditorCookie() : CPropTree::kEditorCookie), name);
        ::VariantClear(&value);
    }
    CommitChanges();
}

void CPropTreeItemCombo::OnKillFocusReflect()
{
    // Also reached when EndEdit hides the focused control; CommitChanges then finds no edit
    // running and returns.
    CommitChanges();
}

void CPropTreeItemCombo::OnDropDown() {}
