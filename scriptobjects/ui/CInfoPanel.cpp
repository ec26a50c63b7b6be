/*
 * Runs a docking bar whose tab pages are forms, driven by messages that carry pointers in lParam.
 * A form is made by OnNewForm, becomes a page only through OnAddForm, and leaves through
 * OnRemovePane or when the window is destroyed. The tab container holds the pages while m_forms
 * records the references taken on them, so code that adds or removes a form must attend to both.
 */
#include "scriptobjects/ui/CInfoPanel.h"

#include "app/shared/MainWndMessaging.h"
#include "mainframe/MainFrameMessages.h"
#include "platform/mfc/CDocument.h"
#include "platform/mfc/CView.h"
#include "platform/mfc/afxres.h"
#include "scriptobjects/ui/CXComboListForm.h"
#include "scriptobjects/ui/CXComboTreeForm.h"
#include "scriptobjects/ui/CXListForm.h"
#include "scriptobjects/ui/CXTreeForm.h"

IMPLEMENT_DYNAMIC(CInfoPanel, COXSizeControlBar)

BEGIN_MESSAGE_MAP(CInfoPanel, COXSizeControlBar)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_DESTROY()
    ON_MESSAGE(UM_INFOPANEL_NEW_FORM, OnNewForm)
    ON_MESSAGE(UM_INFOPANEL_ADD_FORM, OnAddForm)
    ON_MESSAGE(UM_INFOPANEL_GET_PANE, OnGetPane)
    ON_MESSAGE(UM_INFOPANEL_ACTIVATE_PANE, OnActivatePane)
    ON_MESSAGE(UM_INFOPANEL_REMOVE_PANE, OnRemovePane)
    ON_MESSAGE(UM_INFOPANEL_SHOW, OnShowPanel)
END_MESSAGE_MAP()

CInfoPanel* g_pShowingInfoPanel = nullptr;

namespace {

constexpr UINT kContainerId = 0xE900;

// A new form of the kind a script asked for; null for a kind the panel does not make.
CXTableForm* NewFormOfKind(const CString& kind)
{
    if (kind == u"TreeForm") return new CXTreeForm;
    if (kind == u"ListForm") return new CXListForm;
    if (kind == u"ComboListForm") return new CXComboListForm;
    if (kind == u"ComboTreeForm") return new CXComboTreeForm;
    return nullptr;
}

CXTableForm* FormOf(LPARAM lParam)
{
    // The value must be 0 or a live CCmdTarget pointer, since IsKindOf is called through it; the
    // check only sorts out objects of other classes.
    auto* target = reinterpret_cast<CCmdTarget*>(lParam);
    return target && target->IsKindOf(RUNTIME_CLASS(CXTableForm)) ? static_cast<CXTableForm*>(target) : nullptr;
}

} // namespace

CInfoPanel::CInfoPanel(LPCTSTR key) : COXSizeControlBar(SIZEBAR_CONTEXTMENU), m_strName(key ? key : u"") {}

CInfoPanel::~CInfoPanel() = default;

BOOL CInfoPanel::CreateBar(CWnd* parent, const CRect& rect, UINT id)
{
    // An empty or inverted rectangle is replaced below by one of 200 by 150.
    if (!parent || !parent->m_hWnd) return FALSE;
    // One window class for every information panel, registered at first use.
    static const CString windowClass = AfxRegisterWndClass(CS_DBLCLKS);
    // The rectangle gives the panel its floating and docked sizes.
    const CRect r = rect.Width() > 0 && rect.Height() > 0 ? CRect(rect) : CRect(0, 0, 200, 150);
    return COXSizeControlBar::Create(windowClass, m_strName,
                                     WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | CBRS_BOTTOM, r, parent, id);
}

int CInfoPanel::OnCreate(LPCREATESTRUCT lpcs)
{
    // The base class handles WM_CREATE first; a -1 from it or from a failed container makes the
    // creation of the whole panel fail.
    if (Default() == -1) return -1;
    (void)lpcs;
    CRect client;
    GetClientRect(&client);
    if (!m_container.CreateContainer(this, client.left, client.top, client.right, client.bottom,
                                     WS_CHILD | WS_VISIBLE, kContainerId))
        return -1;
    m_container.ModifyStyle(WS_VSCROLL | WS_HSCROLL, 0);
    return 0;
}

void CInfoPanel::OnSize(UINT type, int cx, int cy)
{
    Default();
    (void)type;
    // WM_SIZE can arrive before OnCreate has made the container, hence the window test. Empty
    // sizes are ignored, and the container keeps its last size.
    if (cx > 0 && cy > 0 && m_container.m_hWnd) m_container.SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER);
}

void CInfoPanel::OnLayoutChanged(int cx, int cy, BOOL, UINT)
{
    if (m_container.m_hWnd && cx > 0 && cy > 0) m_container.MoveWindow(0, 0, cx, cy, TRUE);
}

void CInfoPanel::CloseAllPanes()
{
    // The first page goes each time, as the others move up. The count at the start bounds the
    // passes, and the second test ends the loop early if closing a document removes further pages.
    // The references in m_forms stay until OnDestroy.
    for (int n = m_container.m_hWnd ? m_container.GetPageCount() : 0; n > 0 && m_container.GetPageCount() > 0; --n) {
        CWnd* page = m_container.GetPageWnd(0);
        // The window pointer is fetched before this call, because index 0 then means the next
        // page. The page is out of the container before its document closes.
        m_container.DeletePage(0, FALSE);
        auto* view = dynamic_cast<CView*>(page);
        if (CDocument* document = view ? view->GetDocument() : nullptr) document->OnCloseDocument();
    }
}

void CInfoPanel::OnDestroy()
{
    // The pages go with the panel: the references it took on them too.
    while (m_container.m_hWnd && m_container.GetPageCount() > 0) m_container.DeletePage(0, FALSE);
    while (!m_forms.IsEmpty()) static_cast<CCmdTarget*>(m_forms.RemoveHead())->ExternalRelease();
    // The base class sees WM_DESTROY last, after the pages and references are gone.
    Default();
}

LRESULT CInfoPanel::OnNewForm(WPARAM, LPARAM lParam)
{
    const auto* request = reinterpret_cast<const FormRequest*>(lParam);
    CXTableForm* form = request ? NewFormOfKind(request->kind) : nullptr;
    if (!form) return 0;
    // The panel takes no reference here and does not list the form; that happens in OnAddForm.
    form->m_strName = request->name;
    CRect client;
    // The window is created as a hidden child of the container, without WS_VISIBLE. The id counter
    // advances even when creation fails.
    GetClientRect(&client);
    // A form whose window could not be made is still handed out.
    if (form->Create(nullptr, request->name, WS_CHILD, client, &m_container, m_nNextFormId++))
        form->SetWindowText(request->name);
    return reinterpret_cast<LRESULT>(form);
}

LRESULT CInfoPanel::OnAddForm(WPARAM, LPARAM lParam)
{
    CXTableForm* form = FormOf(lParam);
    // A form already listed is refused, otherwise it would get a second page and a second
    // reference. One without a window is refused too.
    if (!form || !form->m_hWnd || m_forms.Find(form)) return 0;
    // This reference is paired with the release in OnRemovePane or OnDestroy.
    form->ExternalAddRef();
    m_forms.AddTail(form);
    form->SendMessage(WM_INITIALUPDATE);
    m_container.InsertPage(m_container.GetPageCount(), form, form->m_strName);
    return reinterpret_cast<LRESULT>(form);
}

LRESULT CInfoPanel::OnGetPane(WPARAM wParam, LPARAM lParam)
{
    const auto* name = reinterpret_cast<LPCTSTR>(lParam);
    // A null or empty name selects by index: with 3 pages, 0 to 2 give a page and 3 gives 0.
    if (!name || !*name) {
        const int index = static_cast<int>(wParam);
        if (index < 0 || index >= m_container.GetPageCount()) return 0;
        return reinterpret_cast<LRESULT>(m_container.GetPageWnd(index));
    }
    for (int i = 0; i < m_container.GetPageCount(); ++i) {
        CWnd* page = m_container.GetPageWnd(i);
        CString text;
        // The match is on the current window text, not on m_strName. OnNewForm sets both to the
        // requested name, but a later change of the text changes what is found here.
        if (page) page->GetWindowText(text);
        if (page && text.CompareNoCase(name) == 0) return reinterpret_cast<LRESULT>(page);
    }
    return 0;
}

LRESULT CInfoPanel::OnActivatePane(WPARAM wParam, LPARAM lParam)
{
    auto* pane = reinterpret_cast<CWnd*>(lParam);
    const int active = m_container.GetActivePageIndex();
    // Stays -1 for a null pane or a window that is not a page; such a window changes nothing while
    // some page is active.
    int index = -1;
    for (int i = 0; pane && i < m_container.GetPageCount(); ++i)
        if (m_container.GetPageWnd(i) == pane) index = i;
    if (index >= 0 && index != active) {
        // The focus is read before the switch, which may move it, and is given back only if that
        // window still exists afterwards.
        const HWND focused = ::GetFocus();
        m_container.SetActivePageIndex(index);
        if (wParam && focused && ::IsWindow(focused)) ::SetFocus(focused);
        return 0;
    }
    // Here no switch is needed, so wParam has the opposite effect: the active page receives the
    // focus.
    if ((!pane || index == active) && wParam)
        if (CWnd* page = m_container.GetActivePageWnd()) page->SetFocus();
    return 0;
}

LRESULT CInfoPanel::OnRemovePane(WPARAM, LPARAM lParam)
{
    CXTableForm* form = FormOf(lParam);
    POSITION kept = form ? m_forms.Find(form) : nullptr;
    // A form never added, or already removed, ends here, so its reference is not released twice.
    if (!kept) return 0;
    for (int i = 0; i < m_container.GetPageCount(); ++i)
        if (m_container.GetPageWnd(i) == form) {
            m_container.DeletePage(i, FALSE);
            // The window outlives its page here, so it is hidden explicitly.
            if (form->m_hWnd) form->ShowWindow(SW_HIDE);
            break;
        }
    // Reached even if the container no longer has the page, as after CloseAllPanes, so the
    // reference is still given back. The release comes last because it may destroy the form.
    m_forms.RemoveAt(kept);
    form->ExternalRelease();
    return 0;
}

LRESULT CInfoPanel::OnShowPanel(WPARAM, LPARAM lParam)
{
    if (lParam == 5) {
        // The main window gets the panel's own address and does the showing; without a main window
        // nothing happens.
        if (HWND main = GetMainFrameWindow())
            ::SendMessage(main, UM_SHOW_INFO_PANEL, 0, reinterpret_cast<LPARAM>(this));
        return 0;
    }
    // As the bar's own Hide command.
    SendMessage(WM_COMMAND, ID_SIZEBAR_HIDE);
    return 0;
}
