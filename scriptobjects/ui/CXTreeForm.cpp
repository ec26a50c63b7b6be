#include "scriptobjects/ui/CXTreeForm.h"

#include "platform/win/dialogs/dialogs.h"
#include "scriptobjects/ui/CXTreeNode.h"
#include "scriptobjects/ui/CXTreeTable.h"

IMPLEMENT_DYNAMIC(CXTreeForm, CFormView)

BEGIN_MESSAGE_MAP(CXTreeForm, CFormView)
    ON_WM_SIZE()
END_MESSAGE_MAP()

namespace {

// Buttons, lines, lines at the root, label editing, the selection always shown.
constexpr DWORD kTreeStyles = TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_EDITLABELS | TVS_SHOWSELALWAYS;
constexpr DWORD kListExtendedStyle = 0x0A200000;

const DLGTEMPLATE& TreeFormTemplate()
{
    static const DLGTEMPLATE dialog = [] {
        DLGTEMPLATE t;
        t.style = WS_CHILD | DS_SETFONT | DS_CONTROL;
        // Small, so that the form never scrolls: the table fills whatever it gets.
        t.cx = 20;
        t.cy = 20;
        t.items = {
            {u"SysListView32", u"List1", CXTreeForm::IDC_TABLE, 0, 0, 20, 20,
             WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_OWNERDRAWFIXED | LVS_SHOWSELALWAYS |
                 LVS_EDITLABELS | LVS_SINGLESEL},
        };
        return t;
    }();
    return dialog;
}

const bool g_templateRegistered =
    (::RegisterDialogTemplate(nullptr, MAKEINTRESOURCE(CXTreeForm::IDD), &TreeFormTemplate()), true);

CXTreeForm& Owner(const DispCall& call) { return *static_cast<CXTreeForm*>(vesk::afx::DispOwner(call)); }

} // namespace

CXTreeForm::CXTreeForm() : CFormView(IDD) { EnableAutomation(); }

CXTreeForm::~CXTreeForm()
{
    if (m_pTable) m_pTable->ExternalRelease();
}

BOOL CXTreeForm::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                        CWnd* pParentWnd, UINT nID, CCreateContext* pContext)
{
    (void)g_templateRegistered;
    if (!CFormView::Create(lpszClassName, lpszWindowName, dwStyle, rect, pParentWnd, nID, pContext)) return FALSE;
    // A missing placeholder leaves the form without a table.
    if (!GetDlgItem(IDC_TABLE)) return TRUE;
    auto* table = new CXTreeTable;
    if (!table->SubclassDlgItem(IDC_TABLE, this)) {
        table->ExternalRelease();
        return TRUE;
    }
    m_pTable = table;
    table->ModifyTreeStyle(kTreeStyles);
    table->SetExtendedStyle(kListExtendedStyle);
    // A script starts from an empty table without columns.
    table->DeleteAllColumns();
    CRect client;
    GetClientRect(&client);
    table->MoveWindow(&client, FALSE);
    return TRUE;
}

void CXTreeForm::OnSize(UINT type, int cx, int cy)
{
    CFormView::OnSize(type, cx, cy);
    if (cx <= 0 || cy <= 0 || CSize(cx, cy) == m_applied) return;
    m_applied = CSize(cx, cy);
    if (m_pTable && m_pTable->m_hWnd) m_pTable->MoveWindow(0, 0, cx, cy, TRUE);
}

void CXTreeForm::PostNcDestroy()
{
    // The references decide when the object goes, not the window.
}

void CXTreeForm::OnFinalRelease()
{
    RunTreeWork([this] {
        if (m_hWnd) DestroyWindow();
        delete this;
    });
}

const DispatchTable* CXTreeForm::GetDispatchTable() const { return &GetThisDispatchTable(); }
const DispatchTable& CXTreeForm::GetThisDispatchTable()
{
    static const DispatchTable table = [] {
        DispatchTable t = CCmdTarget::GetThisDispatchTable();
        t.Method(u"getTreeTable", 1, VT_VARIANT, {}, [](DispCall& c) {
            if (CXTreeTable* table = Owner(c).GetTreeTable()) c.Return(table->GetIDispatch(FALSE));
        });
        t.Property(u"type", 2, VT_BSTR, [](DispCall& c) { c.Return(u"TreeForm"); });
        return t;
    }();
    return table;
}
