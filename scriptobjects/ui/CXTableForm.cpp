#include "scriptobjects/ui/CXTableForm.h"

#include "platform/com/oleauto.h"
#include "platform/mfc/CDC.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/winuser.h"
#include "scriptobjects/ui/CToolBarComboBox.h"
#include "scriptobjects/ui/CXListTable.h"
#include "scriptobjects/ui/CXToolBarComboBoxButton.h"
#include "scriptobjects/ui/CXTreeNode.h"
#include "scriptobjects/ui/CXTreeTable.h"

IMPLEMENT_DYNAMIC(CXTableForm, CFormView)

BEGIN_MESSAGE_MAP(CXTableForm, CFormView)
    ON_WM_SIZE()
END_MESSAGE_MAP()

namespace {

// Label editing and the selection always shown; a tree adds buttons, lines
// and lines at the root.
constexpr DWORD kListStyles = TVS_EDITLABELS | TVS_SHOWSELALWAYS;
constexpr DWORD kTreeStyles = TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_EDITLABELS | TVS_SHOWSELALWAYS;
// A selected row highlighted in all its columns, clicks anywhere on a row
// acting on the row, and a header that does not sort.
constexpr DWORD kTableExtendedStyle = TVOXS_ROWSEL | TVOXS_PICKANYWHERE | TVOXS_NOSORTHEADER;

constexpr DWORD kPlaceholderStyle = WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_OWNERDRAWFIXED |
                                    LVS_SHOWSELALWAYS | LVS_EDITLABELS | LVS_SINGLESEL;

// Small, so that a form never scrolls: its parts follow whatever size it gets.
DLGTEMPLATE FormTemplate(std::vector<DLGITEMTEMPLATE> items)
{
    DLGTEMPLATE t;
    t.style = WS_CHILD | DS_SETFONT | DS_CONTROL;
    t.cx = 20;
    t.cy = 20;
    t.items = std::move(items);
    return t;
}

// The table alone; the "Context:" label and combo box above a table.
DLGTEMPLATE ComboTemplate(WORD tableId, LPCWSTR tableName)
{
    return FormTemplate({
        {u"Static", u"Context:", CXTableForm::IDC_LABEL, 2, 4, 30, 8, WS_VISIBLE | SS_LEFT},
        {u"ComboBox", u"", CXTableForm::IDC_COMBO, 34, 2, 100, 80,
         WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWN | CToolBarComboBox::kOwnerDrawnStyle},
        {u"SysListView32", tableName, tableId, 0, 17, 140, 60, kPlaceholderStyle},
    });
}
// Made and registered when the first form is made, not while the program's
// static objects are made: the templates use what other files make then.
void RegisterTemplates()
{
    static const bool registered = [] {
        static const DLGTEMPLATE table = FormTemplate({
            {u"SysListView32", u"List1", 1023, 0, 0, 20, 20, kPlaceholderStyle},
        });
        static const DLGTEMPLATE comboList = ComboTemplate(1023, u"List2");
        static const DLGTEMPLATE comboTree = ComboTemplate(1418, u"List1");
        ::RegisterDialogTemplate(nullptr, MAKEINTRESOURCE(CXTableForm::kTableTemplate), &table);
        ::RegisterDialogTemplate(nullptr, MAKEINTRESOURCE(CXTableForm::kComboListTemplate), &comboList);
        ::RegisterDialogTemplate(nullptr, MAKEINTRESOURCE(CXTableForm::kComboTreeTemplate), &comboTree);
        return true;
    }();
    (void)registered;
}

} // namespace

CXTableForm::CXTableForm(UINT templateId, UINT tableId, Kind kind, bool withCombo)
    : CFormView(templateId), m_tableId(tableId), m_kind(kind), m_withCombo(withCombo)
{
    RegisterTemplates();
    EnableAutomation();
}

CXTableForm::~CXTableForm()
{
    if (m_pTable) m_pTable->ExternalRelease();
    if (m_pCombo) m_pCombo->ExternalRelease();
}

BOOL CXTableForm::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                         CWnd* pParentWnd, UINT nID, CCreateContext* pContext)
{
    if (!CFormView::Create(lpszClassName, lpszWindowName, dwStyle, rect, pParentWnd, nID, pContext)) return FALSE;
    // A control missing from the template leaves its part out; the form stays.
    if (m_withCombo && GetDlgItem(IDC_COMBO)) {
        auto* combo = new CXToolBarComboBoxButton;
        CComboBox* window = combo->NewComboWindow();
        if (window->SubclassDlgItem(IDC_COMBO, this)) {
            combo->AttachWindow(window);
            // The editor's font and colours, as on a toolbar.
            window->SendMessage(WM_FONTCHANGE);
            m_pCombo = combo;
        } else {
            delete window;
            combo->ExternalRelease();
        }
    }
    if (GetDlgItem(m_tableId)) {
        CXTreeTable* table = m_kind == Kind::kList ? new CXListTable : new CXTreeTable;
        if (table->SubclassDlgItem(m_tableId, this)) {
            m_pTable = table;
            table->ModifyTreeStyle(m_kind == Kind::kList ? kListStyles : kTreeStyles);
            // A click on a heading still sorts the rows.
            table->ModifyTreeExStyle(0, kTableExtendedStyle & ~TVOXS_NOSORTHEADER);
            // A script starts from an empty table without columns.
            table->DeleteAllColumns();
        } else {
            table->ExternalRelease();
        }
    }
    if (!m_withCombo) {
        CRect client;
        GetClientRect(&client);
        if (m_pTable) m_pTable->MoveWindow(&client, FALSE);
        return TRUE;
    }
    // A combo form never scrolls: its parts follow its size instead.
    ModifyStyle(WS_HSCROLL | WS_VSCROLL, 0, SWP_FRAMECHANGED);
    SetScaleToFitSize(CSize(1, 1));
    CRect parent;
    pParentWnd->GetClientRect(&parent);
    LayOutComboForm(parent.Width(), parent.Height(), true);
    return TRUE;
}

void CXTableForm::OnInitialUpdate()
{
    CFormView::OnInitialUpdate();
    if (m_withCombo) SetScaleToFitSize(CSize(1, 1));
}

void CXTableForm::LayOutComboForm(int width, int height, bool initial)
{
    // The combo reaches the right edge, the table the right and bottom
    // edges; at first the table also moves a pixel left, past its border.
    if (m_pCombo && m_pCombo->Window()) {
        CWnd* combo = m_pCombo->Window();
        CRect r;
        combo->GetWindowRect(&r);
        ScreenToClient(&r);
        combo->SetWindowPos(nullptr, 0, 0, width - r.left, r.Height(), SWP_NOMOVE | SWP_NOZORDER);
    }
    if (m_pTable && m_pTable->m_hWnd) {
        CRect r;
        m_pTable->GetWindowRect(&r);
        ScreenToClient(&r);
        m_pTable->SetWindowPos(nullptr, initial ? -1 : r.left, r.top, width, height - r.top + 2,
                               SWP_NOZORDER | (initial ? 0 : SWP_NOMOVE));
    }
}

void CXTableForm::OnSize(UINT type, int cx, int cy)
{
    CFormView::OnSize(type, cx, cy);
    if (cx <= 0 || cy <= 0 || CSize(cx, cy) == m_applied) return;
    m_applied = CSize(cx, cy);
    if (m_withCombo) LayOutComboForm(cx, cy, false);
    else if (m_pTable && m_pTable->m_hWnd) m_pTable->MoveWindow(0, 0, cx, cy, TRUE);
}

void CXTableForm::SetComboBoxLabel(LPCTSTR text)
{
    CWnd* label = GetDlgItem(IDC_LABEL);
    if (!text || !*text || !label) return;
    label->SetWindowText(text);
    CRect r;
    label->GetWindowRect(&r);
    ScreenToClient(&r);
    {
        CClientDC dc(label);
        CFont* font = label->GetFont();
        CFont* old = font ? dc.SelectObject(font) : nullptr;
        const CSize extent = dc.GetTextExtent(CString(text));
        if (old) dc.SelectObject(old);
        r.right = r.left + extent.cx + 5;
    }
    label->SetWindowPos(nullptr, 0, 0, r.Width(), r.Height(), SWP_NOMOVE | SWP_NOZORDER);
    CWnd* combo = m_pCombo && m_pCombo->Window() ? m_pCombo->Window() : GetDlgItem(IDC_COMBO);
    if (!combo) return;
    CRect c;
    combo->GetWindowRect(&c);
    ScreenToClient(&c);
    CRect client;
    GetClientRect(&client);
    combo->SetWindowPos(nullptr, r.right, c.top, client.Width() - r.right, c.Height(), SWP_NOZORDER);
}

namespace {

CXTableForm& Owner(const DispCall& call) { return *static_cast<CXTableForm*>(vesk::afx::DispOwner(call)); }

// The object with a new reference, or empty.
void ReturnObject(DispCall& call, CCmdTarget* object)
{
    if (IDispatch* dispatch = object ? object->GetIDispatch(FALSE) : nullptr) call.Return(dispatch);
}

} // namespace

DispatchTable CXTableForm::Members(const char16_t* typeName, const char16_t* tableGetter, bool withCombo)
{
    DispatchTable t = CCmdTarget::GetThisDispatchTable();
    DISPID id = 1;
    if (withCombo)
        t.Method(u"getComboBox", id++, VT_VARIANT, {}, [](DispCall& c) { ReturnObject(c, Owner(c).GetCombo()); });
    t.Method(tableGetter, id++, VT_VARIANT, {}, [](DispCall& c) { ReturnObject(c, Owner(c).GetTable()); });
    if (withCombo)
        t.Method(u"setComboBoxLabel", id++, VT_EMPTY, {DispParam{VT_BSTR}}, [](DispCall& c) {
            const std::u16string text = c.ArgStr(0);
            RunTreeWork([&] { Owner(c).SetComboBoxLabel(text.c_str()); });
        });
    const std::u16string type = typeName;
    t.Property(u"type", id, VT_BSTR, [type](DispCall& c) { c.Return(type); });
    return t;
}

void CXTableForm::PostNcDestroy()
{
    // The references decide when the object goes, not the window.
}

void CXTableForm::OnFinalRelease()
{
    RunTreeWork([this] {
        if (m_hWnd) DestroyWindow();
        delete this;
    });
}
