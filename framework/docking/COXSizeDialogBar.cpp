/*
 * Creates a docking bar whose window is a child dialog built from a dialog template, and scales
 * the dialog's controls with the bar when SIZEBAR_SCALECONTROLS is set. Create finds the template,
 * attaches this object to the new window and takes the client size as the starting size for every
 * docking state. RecordControlLayout then stores the controls' rectangles, and later changes of
 * size reach ScaleControls through OnLayoutChanged, which works from those stored rectangles.
 * Without records there is no scaling.
 */
#include "framework/docking/COXSizeDialogBar.h"

#include "platform/mfc/CDC.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/dialogs/dialogs.h"

#include <vector>

IMPLEMENT_DYNAMIC(COXSizeDialogBar, COXSizeControlBar)

BEGIN_MESSAGE_MAP(COXSizeDialogBar, COXSizeControlBar)
    ON_WM_ERASEBKGND()
    ON_MESSAGE(WM_INITDIALOG, OnInitDialog)
END_MESSAGE_MAP()

namespace {
// Under the bar's own window procedure: the dialog manager's defaults.
INT_PTR BarDialogProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }
} // namespace

COXSizeDialogBar::COXSizeDialogBar(DWORD dwSizeBarStyle) : COXSizeControlBar(dwSizeBarStyle) {}

COXSizeDialogBar::~COXSizeDialogBar()
{
    delete[] m_pControlLayout;
    m_pControlLayout = nullptr;
    if (m_hWnd) DestroyWindow();
}

BOOL COXSizeDialogBar::Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID)
{
    return Create(pParentWnd, MAKEINTRESOURCE(nIDTemplate), nStyle, nID);
}

BOOL COXSizeDialogBar::Create(CWnd* pParentWnd, LPCTSTR lpszTemplateName, UINT nStyle, UINT nID)
{
    if (!pParentWnd || !lpszTemplateName || m_hWnd) return FALSE;
    m_dwStyle = nStyle & 0x0040FFFF;
    // This structure serves only PreCreateWindow; the window itself is made from the template
    // further down, with the styles set there.
    CREATESTRUCT cs{};
    cs.lpszClass = u"AfxControlBar";
    cs.style = static_cast<LONG>(nStyle | WS_CHILD);
    cs.hInstance = AfxGetInstanceHandle();
    cs.hwndParent = pParentWnd->m_hWnd;
    cs.hMenu = reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID));
    if (!PreCreateWindow(cs)) return FALSE;

    LPCDLGTEMPLATE tmpl = ::FindDialogTemplate(AfxGetResourceHandle(), lpszTemplateName);
    if (!tmpl) tmpl = ::FindDialogTemplate(nullptr, lpszTemplateName);
    if (!tmpl) {
        ::SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return FALSE;
    }
    // The bar is a child dialog whatever the template says about its frame.
    DLGTEMPLATE child = *tmpl;
    child.style = (child.style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | WS_VISIBLE)) |
                  WS_CHILD | DS_CONTROL;
    m_pszTemplate = lpszTemplateName;
    // The hook attaches this object to the window while it is being created, so that
    // WM_INITDIALOG, sent before the create call returns, already reaches OnInitDialog. If the
    // hook was not used up, the object never got the window, and the dialog is destroyed rather
    // than left without an owner.
    AfxHookWindowCreate(this);
    HWND hwnd = ::CreateDialogIndirectParam(AfxGetResourceHandle(), &child, pParentWnd->m_hWnd, &BarDialogProc, 0);
    const BOOL hooked = AfxUnhookWindowCreate();
    m_pszTemplate = nullptr;
    if (!hooked || !hwnd) {
        if (hwnd) ::DestroyWindow(hwnd);
        return FALSE;
    }
    // The dialog call takes no control ID, so it is set afterwards.
    SetDlgCtrlID(static_cast<int>(nID));
    ModifyStyle(WS_CAPTION, WS_CLIPSIBLINGS);

    CRect client;
    GetClientRect(&client);
    m_sizeDefault = client.Size();
    SetWindowPos(nullptr, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED | SWP_SHOWWINDOW);
    m_sizeFloat = m_sizeHorz = m_sizeVert = m_sizeDefault;
    // If the style bit is set only after creation there are no records, and ScaleControls returns
    // at once until RecordControlLayout is called.
    if (m_dwSizeBarStyle & SIZEBAR_SCALECONTROLS) RecordControlLayout();
    return TRUE;
}

BOOL COXSizeDialogBar::InitDialogBar() { return TRUE; }

BOOL COXSizeDialogBar::SetOccDialogInfo(void* pOccDialogInfo)
{
    m_pOccInfo = pOccDialogInfo;
    return TRUE;
}

LRESULT COXSizeDialogBar::OnInitDialog(WPARAM, LPARAM)
{
    const LRESULT result = Default();
    // No OLE control manager runs in this program: the template's controls
    // are all made by the dialog manager.
    if (!InitDialogBar()) return FALSE;
    return result;
}

BOOL COXSizeDialogBar::OnEraseBkgnd(CDC* pDC)
{
    CRect box;
    pDC->GetClipBox(&box);
    pDC->FillSolidRect(&box, ::GetSysColor(COLOR_BTNFACE));
    return TRUE;
}

void COXSizeDialogBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler)
{
    COXSizeControlBar::OnUpdateCmdUI(pTarget, bDisableIfNoHndler);
    UpdateDialogControls(pTarget, bDisableIfNoHndler);
}

void COXSizeDialogBar::OnLayoutChanged(int cx, int cy, BOOL bFloating, UINT nFlags)
{
    COXSizeControlBar::OnLayoutChanged(cx, cy, bFloating, nFlags);
    // A change of the floating state alone leaves the controls where they are.
    if ((nFlags & 1) && (m_dwSizeBarStyle & SIZEBAR_SCALECONTROLS)) ScaleControls(cx, cy);
}

void COXSizeDialogBar::RecordControlLayout()
{
    std::vector<ControlLayout> records;
    ControlLayout whole;
    GetClientRect(&whole.rect);
    records.push_back(whole);
    for (HWND h = ::GetWindow(m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
        ControlLayout record;
        record.hWnd = h;
        ::GetWindowRect(h, &record.rect);
        ScreenToClient(&record.rect);
        TCHAR className[64] = {};
        ::GetClassName(h, className, 64);
        // A drop-down combo box keeps its height: its list is no part of it.
        if (std::u16string_view(className) == u"ComboBox" && (::GetWindowLong(h, GWL_STYLE) & 3) != 0)
            record.rect.bottom = -record.rect.Height();
        records.push_back(record);
    }
    // A second call replaces the records, so the client size and positions of that moment become
    // the new basis for scaling.
    delete[] m_pControlLayout;
    m_nControlLayoutCount = static_cast<int>(records.size());
    m_pControlLayout = new ControlLayout[records.size()];
    for (size_t i = 0; i < records.size(); ++i) m_pControlLayout[i] = records[i];
}

void COXSizeDialogBar::ScaleControls(int cx, int cy)
{
    // Positions are computed from the recorded rectangles, not the current ones, so rounding does
    // not add up over many resizes. With a recorded width of 200 and cx 300, a control from 50 to
    // 150 goes to 75 to 225.
    if (!m_pControlLayout || m_nControlLayoutCount == 0 || cx == 0 || cy == 0) return;
    const int w0 = m_pControlLayout[0].rect.Width() ? m_pControlLayout[0].rect.Width() : 1;
    const int h0 = m_pControlLayout[0].rect.Height() ? m_pControlLayout[0].rect.Height() : 1;
    for (int i = 1; i < m_nControlLayoutCount; ++i) {
        const ControlLayout& r = m_pControlLayout[i];
        // Windows destroyed or given another parent since the recording are passed over.
        if (!::IsWindow(r.hWnd) || ::GetParent(r.hWnd) != m_hWnd) continue;
        const int left = cx * r.rect.left / w0;
        const int top = cy * r.rect.top / h0;
        const int right = cx * r.rect.right / w0;
        // A negative bottom stands for a fixed height: -21 with top 40 gives 61, whatever cy is.
        const int bottom = r.rect.bottom < 0 ? top - r.rect.bottom : cy * r.rect.bottom / h0;
        ::SetWindowPos(r.hWnd, nullptr, left, top, right - left, bottom - top, SWP_NOZORDER);
    }
}
