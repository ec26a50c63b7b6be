/*
 * Shows names and values in a two-column list and lets the user edit values in place, in the way
 * each row's action calls for. OnInitDialog copies the script's lists into m_names, m_values and
 * m_actions, parallel arrays indexed by row. A selection message leads to EditRowAt, which lays
 * the edit box over the value cell; the choices and the browse callback change only the text in
 * that box. CommitEdit moves the text into m_values, and OnOK writes m_values to the script's
 * list. m_editRow links these steps: it is the row under the box, or -1 after a commit.
 */
#include "scriptobjects/ui/CXPropertyListDialog.h"

#include "app/shared/CXAssociation.h"
#include "app/shared/CXList.h"
#include "app/shared/ScriptParams.h"
#include "scripting/objects/HostMemberTable.h"

#include "platform/com/oleauto.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/commctrl/commctrl.h"
#include "platform/win/controls/stdctrls.h"
#include "platform/win/sysparams.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CXPropertyListDialog, CDialog)

BEGIN_MESSAGE_MAP(CXPropertyListDialog, CDialog)
    ON_MESSAGE(UM_PROPLIST_SELECT_AT, OnSelectAt)
    ON_MESSAGE(UM_PROPLIST_REDRAW_ITEM, OnRedrawItem)
    ON_MESSAGE(UM_CHILD_CLICKED, OnChildClicked)
    ON_MESSAGE(WM_DRAWITEM, OnDrawItemMessage)
    ON_BN_CLICKED(CXPropertyListDialog::IDC_DROP_DOWN, OnDropDown)
    ON_BN_CLICKED(CXPropertyListDialog::IDC_BROWSE, OnBrowse)
    ON_WM_SIZE()
    ON_WM_GETMINMAXINFO()
END_MESSAGE_MAP()

namespace {

const bool kRegistered = (RegisterHostTarget(u"CXPropertyListDialog"), true);

const DLGTEMPLATE& PropertyListTemplate()
{
    // Built once and kept in a static, because InitModalIndirect holds on to the address until the
    // dialog is created. Controls without WS_VISIBLE start hidden: the edit box, its two small
    // buttons and the choices are shown when a row needs them.
    static const DLGTEMPLATE dialog = [] {
        using D = CXPropertyListDialog;
        DLGTEMPLATE t;
        t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
        t.cx = 260;
        t.cy = 180;
        t.title = u"Property List";
        // The editor's pieces come before the list: they lie above it.
        t.items = {
            {u"Static", u"", D::IDC_PROMPT, 7, 7, 246, 16, WS_VISIBLE},
            {u"Edit", u"", D::IDC_EDIT, 7, 26, 100, 12, ES_AUTOHSCROLL},
            {u"Button", u"...", D::IDC_BROWSE, 110, 26, 12, 12, 0},
            {u"Button", u"v", D::IDC_DROP_DOWN, 124, 26, 12, 12, 0},
            {u"ListBox", u"", D::IDC_CHOICES, 7, 40, 100, 40, WS_BORDER | WS_VSCROLL | LBS_NOTIFY},
            {WC_LISTVIEW, u"", D::IDC_LIST, 7, 26, 246, 126,
             WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_OWNERDRAWFIXED |
                 LVS_NOSORTHEADER},
            {u"Button", u"Create...", D::IDC_CREATE, 7, 159, 50, 14, WS_TABSTOP},
            {u"Button", u"Remove...", D::IDC_REMOVE, 61, 159, 50, 14, WS_TABSTOP},
            {u"Button", u"Help", D::IDC_HELP_BUTTON, 115, 159, 50, 14, WS_TABSTOP},
            {u"Button", u"OK", IDOK, 149, 159, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
            {u"Button", u"Cancel", IDCANCEL, 203, 159, 50, 14, WS_VISIBLE | WS_TABSTOP},
        };
        return t;
    }();
    return dialog;
}

CString TextOf(const VARIANT* value)
{
    // A missing value reads as empty text. The length is passed explicitly, so a zero character
    // inside the text does not cut it short.
    if (!value) return CString();
    const std::u16string text = StringFromVariant(*value, u"");
    return CString(text.c_str(), static_cast<int>(text.size()));
}

// The list's pieces to its parent's coordinates.
CRect ToParent(CWnd& child, CRect rect)
{
    child.ClientToScreen(&rect);
    child.GetParent()->ScreenToClient(&rect);
    return rect;
}

} // namespace

// Chooses how a row is edited from its action: VT_NULL gives a plain box, a CXList a box with a
// drop-down, another object or a string a box with the browse button. A missing action or another
// type, such as VT_EMPTY, makes the row read-only. The list test must come before the VT_DISPATCH
// test, or a list held as an object would get the browse button.
CXPropertyListDialog::Editor CXPropertyListDialog::EditorFor(const VARIANT* action)
{
    if (!action) return Editor::None;
    if (action->vt == VT_NULL) return Editor::Text;
    if (VariantToObject(*action, RUNTIME_CLASS(CXList))) return Editor::Choices;
    if (action->vt == VT_DISPATCH || action->vt == VT_BSTR) return Editor::Button;
    return Editor::None;
}

CXPropertyListDialog::CXPropertyListDialog(const CString& title, const CString& prompt, const CString& nameHeader,
                                           const CString& valueHeader, CXList* names, CXList* values,
                                           CXList* actions, CWnd* pParent)
    : CResize(this), m_strTitle(title), m_strPrompt(prompt), m_strNameHeader(nameHeader),
      m_strValueHeader(valueHeader), m_pNames(names), m_pValues(values), m_pActions(actions)
{
    InitModalIndirect(&PropertyListTemplate(), pParent);
}

CString CXPropertyListDialog::GetValueAt(int row) const
{
    // A row outside the range, such as -1, reads as empty text, so callers need no check of their
    // own.
    return row >= 0 && row < GetRowCount() ? m_values[static_cast<size_t>(row)] : CString();
}

void CXPropertyListDialog::SetValueAt(const CString& text, int row)
{
    // A row outside the range appends a new value instead of replacing one. CommitEdit passes a
    // row that EditRowAt has checked, so it replaces.
    if (row >= 0 && row < GetRowCount())
        m_values[static_cast<size_t>(row)] = text;
    else
        m_values.push_back(text);
}

const VARIANT* CXPropertyListDialog::ActionOf(int row) const
{
    // With no row being edited m_editRow is -1 and this answers null, which is how OnDropDown and
    // OnBrowse come to do nothing.
    return row >= 0 && row < static_cast<int>(m_actions.size()) ? m_actions[static_cast<size_t>(row)] : nullptr;
}

CString CXPropertyListDialog::NameOf(int row) const
{
    return row >= 0 && row < static_cast<int>(m_names.size()) ? m_names[static_cast<size_t>(row)] : CString();
}

BOOL CXPropertyListDialog::OnInitDialog()
{
    if (HICON icon = ::LoadIcon(AfxGetInstanceHandle(), MAKEINTRESOURCE(IDI_DIALOG_ICON))) SetIcon(icon, TRUE);
    CDialog::OnInitDialog();
    SetUp();
    // The members are attached to the template's controls before the code below uses them as
    // windows.
    m_list.SubclassDlgItem(IDC_LIST, this);
    m_edit.SubclassDlgItem(IDC_EDIT, this);
    m_choices.SubclassDlgItem(IDC_CHOICES, this);
    ModifyStyle(0, WS_CLIPSIBLINGS);
    // The edit box, buttons and choices are siblings that overlap the list. Without this style the
    // list could paint over them when it redraws.
    for (CWnd* child = GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT))
        child->ModifyStyle(0, WS_CLIPSIBLINGS);
    SetWindowText(m_strTitle);
    SetDlgItemText(IDC_PROMPT, m_strPrompt);

    CRect client;
    m_list.GetClientRect(&client);
    // The name column starts with a third of the width: a client 300 wide gives 100 for names and
    // 200 for values.
    const int nameWidth = client.Width() / 3;
    m_list.InsertColumn(0, m_strNameHeader, LVCFMT_LEFT, nameWidth);
    m_list.InsertColumn(1, m_strValueHeader, LVCFMT_LEFT, client.Width() - nameWidth);
    m_list.SetItemCount(m_pNames ? m_pNames->GetCount() : 0);

    // The rows stop where the values or the actions run out.
    int widest = 0;
    if (m_pNames && m_pValues && m_pActions) {
        CClientDC dc(&m_list);
        CFont* oldFont = dc.SelectObject(m_list.GetFont());
        POSITION name = m_pNames->GetHeadPosition();
        POSITION value = m_pValues->GetHeadPosition();
        POSITION action = m_pActions->GetHeadPosition();
        while (name && value && action) {
            // All three positions advance before any test, so a skipped entry does not shift the
            // later names against their values and actions.
            const VARIANT* nameItem = m_pNames->GetNext(name);
            const VARIANT* valueItem = m_pValues->GetNext(value);
            const VARIANT* actionItem = m_pActions->GetNext(action);
            if (!nameItem) continue;
            const CString text = TextOf(nameItem);
            const int row = m_list.InsertItem(static_cast<int>(m_names.size()), text);
            // A row the control refused is left out of the arrays too, so an array index stays
            // equal to the row number.
            if (row < 0) continue;
            widest = std::max(widest, static_cast<int>(dc.GetTextExtent(text).cx));
            m_names.push_back(text);
            m_values.push_back(TextOf(valueItem));
            // Names and values are copied as text, but the action is kept as a pointer into the
            // script's list. That list must keep its elements for as long as the dialog runs.
            m_actions.push_back(actionItem);
            m_list.SetItemData(row, reinterpret_cast<DWORD_PTR>(actionItem));
        }
        dc.SelectObject(oldFont);
    }
    m_list.SetItemCount(static_cast<int>(m_names.size()));
    // Names up to 50 pixels wide keep the one-third split. A widest name of 120 makes the name
    // column 130, and the value column takes what is left.
    if (widest > 50) {
        m_list.SetColumnWidth(0, widest + 10);
        FitValueColumn();
    }

    Add(IDC_PROMPT, 0, 0, 1, 0);
    Add(IDC_LIST, 0, 0, 1, 1);
    for (int id : {IDC_CREATE, IDC_REMOVE, IDC_HELP_BUTTON}) Add(id, 0, 1, 0, 1);
    Add(IDOK, 1, 1, 1, 1);
    Add(IDCANCEL, 1, 1, 1, 1);
    // The title becomes part of the section name, so dialogs with different titles remember their
    // placement separately. OnOK saves under the same name.
    m_strSection += m_strTitle;
    LoadPlacement(m_strSection);
    return TRUE;
}

void CXPropertyListDialog::FitValueColumn()
{
    // OnSize can run while the window is being created, before OnInitDialog has attached the list.
    if (!m_list.m_hWnd) return;
    CRect client;
    m_list.GetClientRect(&client);
    // The width is held at 0 or more: a name column of 200 in a client 150 wide gives 0, not -50.
    m_list.SetColumnWidth(1, std::max(0, client.Width() - m_list.GetColumnWidth(0)));
}

CRect CXPropertyListDialog::ValueCell(int row) const
{
    CRect cell;
    if (!m_list.GetSubItemRect(row, 1, LVIR_BOUNDS, cell)) return CRect();
    CRect client;
    m_list.GetClientRect(&client);
    // The cell is cut at the list's visible edge, so the edit box and its button do not reach past
    // it when the columns are wider than the client.
    cell.right = std::min(cell.right, static_cast<LONG>(client.right));
    return cell;
}

void CXPropertyListDialog::EditRowAt(POINT point)
{
    const int row = m_list.HitTest(CPoint(point));
    // A click on the row already being edited changes nothing, so text typed so far is not
    // replaced by the stored value.
    if (row >= 0 && row == m_editRow) return;
    // The previous row is stored before the box is reused. This also happens when the click hits
    // no row or a read-only one, so such a click simply ends the edit.
    CommitEdit();
    if (row < 0 || row >= GetRowCount()) return;
    const Editor editor = EditorFor(ActionOf(row));
    if (editor == Editor::None) return;

    m_edit.SetWindowText(GetValueAt(row));
    m_editRow = row;
    // Clears the undo history, so Undo cannot bring the previous row's text into this one.
    m_edit.SendMessage(EM_EMPTYUNDOBUFFER);
    CRect cell = ToParent(m_list, ValueCell(row));
    CRect box = cell;
    CWnd* button = nullptr;
    if (editor != Editor::Text) {
        // Leaves room at the right for the button. With a cell from 100 to 300 and a scroll bar 17
        // wide, the box ends at 281 and the button fills 281 to 300.
        box.right -= ::GetSystemMetrics(SM_CXVSCROLL) + 2;
        button = GetDlgItem(editor == Editor::Choices ? IDC_DROP_DOWN : IDC_BROWSE);
    }
    ::SetWindowPos(m_edit.m_hWnd, HWND_TOP, box.left, box.top, box.Width(), box.Height(), SWP_SHOWWINDOW);
    if (button)
        ::SetWindowPos(button->m_hWnd, HWND_TOP, box.right, cell.top, cell.right - box.right, cell.Height(),
                       SWP_SHOWWINDOW);
    // A click inside the box puts the caret there; elsewhere all the text is chosen.
    CPoint at = point;
    // The point arrives in the list's coordinates and goes through screen coordinates to the box's
    // own, since the box now lies where the user clicked.
    m_list.ClientToScreen(&at);
    m_edit.ScreenToClient(&at);
    CRect inside;
    m_edit.GetClientRect(&inside);
    m_edit.SetFocus();
    if (inside.PtInRect(at)) {
        // The click went to the list before the box was there, so it is replayed to the box. The
        // button-up must follow, or the box would go on selecting as if the mouse were held down.
        m_edit.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
        m_edit.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    } else {
        m_edit.SetSel(0, -1);
    }
    OnEditRowChanged();
}

void CXPropertyListDialog::CommitEdit()
{
    if (m_editRow < 0) return;
    // The row is remembered and m_editRow reset before any window is touched. A nested call then
    // returns at once, and the redraw below paints the value, which OnDrawItemMessage leaves out
    // for the row being edited.
    const int row = m_editRow;
    m_editRow = -1;
    CString text;
    m_edit.GetWindowText(text);
    SetValueAt(text, row);
    m_edit.ShowWindow(SW_HIDE);
    for (int id : {IDC_BROWSE, IDC_DROP_DOWN})
        if (CWnd* button = GetDlgItem(id)) button->ShowWindow(SW_HIDE);
    if (m_choices.IsWindowVisible()) m_choices.ShowWindow(SW_HIDE);
    m_list.RedrawItems(row, row);
    m_list.UpdateWindow();
    OnEditRowChanged();
}

LRESULT CXPropertyListDialog::OnSelectAt(WPARAM, LPARAM lParam)
{
    // An lParam of -1 means no place and only ends the edit. Otherwise it packs a point in the
    // list's coordinates, x in the low word and y in the high word: 0x0014000A is x 10, y 20.
    if (lParam == -1) {
        CommitEdit();
        return 0;
    }
    EditRowAt(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    return 0;
}

LRESULT CXPropertyListDialog::OnRedrawItem(WPARAM, LPARAM)
{
    // Read before CommitEdit, which resets m_editRow to -1 and would leave no row to invalidate.
    const int row = m_editRow;
    CommitEdit();
    CRect rect;
    if (row >= 0 && m_list.GetItemRect(row, &rect, LVIR_BOUNDS)) {
        rect.InflateRect(2, 2);
        m_list.InvalidateRect(&rect);
    }
    return 0;
}

void CXPropertyListDialog::OnDropDown()
{
    const VARIANT* action = ActionOf(m_editRow);
    // The list is looked up from the action again on each drop-down, so the choices reflect what
    // it holds at that moment.
    auto* list = action ? dynamic_cast<CXList*>(VariantToObject(*action, RUNTIME_CLASS(CXList))) : nullptr;
    if (!list) return;
    m_choices.ResetContent();
    for (POSITION pos = list->GetHeadPosition(); pos;) {
        const VARIANT* element = list->GetNext(pos);
        if (!element) continue;
        CString text = TextOf(element);
        const VARIANT* data = element;
        // An element whose own text is empty is offered only if it is an association; anything
        // else without text is skipped.
        if (text.IsEmpty()) {
            // An association offers its key and stands for its value.
            auto* pair = dynamic_cast<CXAssociation*>(VariantToObject(*element, RUNTIME_CLASS(CXAssociation)));
            if (!pair) continue;
            text = pair->KeyText();
            data = &pair->Value();
        }
        const int entry = m_choices.AddString(text);
        // The entry carries a pointer into the script's list, not a copy, and OnChildClicked reads
        // through it. The element must therefore stay in place while the choices are shown.
        if (entry >= 0) m_choices.SetItemDataPtr(entry, const_cast<VARIANT*>(data));
    }
    const CRect cell = ToParent(m_list, ValueCell(m_editRow));
    // The choices open under the cell, four rows high plus 2 pixels: a row height of 13 gives 54.
    // The minimum of 1 covers a failed height query, which answers a negative number.
    const int rowHeight = std::max(1, m_choices.GetItemHeight(0));
    ::SetWindowPos(m_choices.m_hWnd, HWND_TOP, cell.left, cell.bottom, cell.Width(), rowHeight * 4 + 2, SWP_SHOWWINDOW);
    m_choices.SetFocus();
}

LRESULT CXPropertyListDialog::OnChildClicked(WPARAM, LPARAM)
{
    const int entry = m_choices.GetCurSel();
    if (entry >= 0) {
        // The text comes from the stored element, not from the entry shown, so choosing an
        // association's key puts its value in the box. An empty value leaves the box as it was.
        const CString text = TextOf(static_cast<const VARIANT*>(m_choices.GetItemDataPtr(entry)));
        if (!text.IsEmpty()) m_edit.SetWindowText(text);
    }
    if (m_editRow >= 0) m_edit.SetFocus();
    return 0;
}

void CXPropertyListDialog::OnBrowse()
{
    const VARIANT* action = ActionOf(m_editRow);
    // Only an object that can be called goes further; an empty object pointer or no edited row
    // ends here.
    if (!action || action->vt != VT_DISPATCH || !action->pdispVal) return;
    CString value;
    m_edit.GetWindowText(value);
    // action(value, name): a dispatch call takes the last argument first.
    VARIANT args[2];
    VariantInit(&args[0]);
    VariantInit(&args[1]);
    args[0].vt = VT_BSTR;
    // The callback gets at most the first 255 characters of the name; the value is passed in full.
    args[0].bstrVal = SysAllocString(NameOf(m_editRow).Left(255).GetString());
    args[1].vt = VT_BSTR;
    args[1].bstrVal = SysAllocString(value.GetString());
    DISPPARAMS params{args, nullptr, 2, 0};
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO info{};
    // DISPID_VALUE calls the object's default member, which for a script function is the function
    // itself.
    const HRESULT hr = action->pdispVal->Invoke(DISPID_VALUE, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params,
                                                &result, &info, nullptr);
    // On an exception the callee hands over these strings and the caller must free them. They
    // start as null, which SysFreeString accepts, so no test of hr is needed.
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrHelpFile);
    VariantClear(&args[0]);
    VariantClear(&args[1]);
    // A failed call or a callback that returns nothing leaves the box unchanged, so a callback can
    // cancel by returning null.
    if (FAILED(hr) || result.vt == VT_EMPTY || result.vt == VT_NULL || result.vt == VT_ERROR) {
        VariantClear(&result);
        return;
    }
    VARIANT text;
    VariantInit(&text);
    // The result goes into the edit box only; it reaches m_values when the row is committed. A
    // number such as 12 is converted to the text "12" first.
    if (SUCCEEDED(VariantChangeType(&text, &result, 0, VT_BSTR)))
        m_edit.SetWindowText(text.bstrVal ? CString(text.bstrVal) : CString());
    else
        AfxMessageBox(u"Result from action callback cannot be converted to a string", MB_OK | MB_ICONEXCLAMATION);
    VariantClear(&text);
    VariantClear(&result);
}

LRESULT CXPropertyListDialog::OnDrawItemMessage(WPARAM wParam, LPARAM lParam)
{
    auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
    // Owner-drawn items of other controls are passed on to the default handling.
    if (!item || wParam != IDC_LIST || item->CtlType != ODT_LISTVIEW) return Default();
    const int row = static_cast<int>(item->itemID);
    CDC* dc = CDC::FromHandle(item->hDC);
    const bool editing = row == m_editRow;
    // Only the row being edited can be highlighted, and only while m_highlight is set; the list's
    // own selection state is not consulted.
    const bool highlighted = editing && m_highlight;
    CRect rowRect = item->rcItem;
    dc->FillSolidRect(&rowRect, ::GetSysColor(highlighted ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(::GetSysColor(highlighted ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    CFont* oldFont = dc->SelectObject(m_list.GetFont());
    const int nameWidth = m_list.GetColumnWidth(0);
    // Both texts keep 2 pixels free at each side of their column, and longer text ends in an
    // ellipsis.
    CRect name(rowRect.left + 2, rowRect.top, rowRect.left + nameWidth - 2, rowRect.bottom);
    dc->DrawText(NameOf(row), &name, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    // The editor covers the value of the row being edited.
    if (!editing) {
        CRect value(rowRect.left + nameWidth + 2, rowRect.top, rowRect.right - 2, rowRect.bottom);
        dc->DrawText(GetValueAt(row), &value, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    }
    dc->SelectObject(oldFont);
    return TRUE;
}

void CXPropertyListDialog::OnOK()
{
    SavePlacement(m_strSection);
    // Takes in the text still in the edit box; without this the row being edited would be written
    // back with its old value.
    CommitEdit();
    if (m_pValues) {
        int index = 0;
        for (POSITION pos = m_pValues->GetHeadPosition(); pos; ++index) {
            // GetNext moves pos on to the following entry, so the current position is kept for
            // SetItemValue.
            const POSITION node = pos;
            m_pValues->GetNext(pos);
            const CString text = GetValueAt(index);
            VARIANT value;
            VariantInit(&value);
            // Each entry is written back as a string, even one that came in as a number or another
            // type.
            value.vt = VT_BSTR;
            value.bstrVal = SysAllocString(text.GetString());
            m_pValues->SetItemValue(node, value);
            VariantClear(&value);
        }
    }
    CDialog::OnOK();
}

void CXPropertyListDialog::OnSize(UINT nType, int cx, int cy)
{
    CDialog::OnSize(nType, cx, cy);
    // The controls are laid out first, because the value column is fitted to the list's new width.
    Resize();
    FitValueColumn();
}

void CXPropertyListDialog::OnGetMinMaxInfo(MINMAXINFO* lpMMI) { CResize::OnGetMinMaxInfo(lpMMI); }
