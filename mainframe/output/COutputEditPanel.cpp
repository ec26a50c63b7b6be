/*
 * Adjusts the output editor's behaviour mostly by wrapping base class handlers: each wrapper runs
 * the base handler and then corrects its result or records state. Line numbers are hidden by
 * zeroing the shared g_bShowLineNumbers for the length of one paint or print call. Focus and click
 * handlers set g_pFocusedPanelView; losing the focus or being destroyed clears it.
 */
#include "mainframe/output/COutputEditPanel.h"

#include "app/shared/MainWndMessaging.h"
#include "app/shell/AppSettings.h"
#include "app/shell/GlobalObjects.h"
#include "editor/document/CSourceDoc.h"
#include "editor/lines/MarginGlyphs.h"
#include "platform/mfc/CPrintInfo.h"
#include "platform/base/fileops.h"
#include "platform/mfc/CView.h"
#include "platform/mfc/CCmdUI.h"
#include "platform/mfc/afxres.h"
#include "platform/win/controls/stdctrls.h"

namespace {
constexpr UINT ID_FILE_SAVE_COPY_AS_ = 57611;
} // namespace

IMPLEMENT_DYNCREATE(COutputEditPanel, COutputEdit)

BEGIN_MESSAGE_MAP(COutputEditPanel, COutputEdit)
    ON_WM_CREATE()
    ON_WM_SHOWWINDOW()
    ON_WM_GETDLGCODE()
    ON_WM_PAINT()
    ON_UPDATE_COMMAND_UI(ID_FILE_CLOSE, OnUpdateDisabled)
    ON_UPDATE_COMMAND_UI(ID_FILE_SAVE, OnUpdateDisabled)
    ON_UPDATE_COMMAND_UI(ID_FILE_SAVE_AS, OnUpdateDisabled)
    ON_UPDATE_COMMAND_UI(COutputEdit::kCmdOutputCopy, OnUpdateDisabled)
    ON_UPDATE_COMMAND_UI(COutputEdit::kCmdOutputDefault, OnUpdateDisabled)
    ON_UPDATE_COMMAND_UI(COutputEdit::kCmdOutputMirror, OnUpdateDisabled)
    ON_UPDATE_COMMAND_UI(ID_FILE_SAVE_COPY_AS_, OnUpdateEnabled)
    ON_UPDATE_COMMAND_UI(ID_EDITOR_SEND_MAIL, OnUpdateSendMail)
    ON_WM_SETCURSOR()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

COutputEditPanel* g_pOutputEditPanel = nullptr;


COutputEditPanel::COutputEditPanel()
{
    // Find gives null for a view that is not in the list, and then nothing is removed.
    CPtrList& views = EditorViewList();
    if (POSITION pos = views.Find(this)) views.RemoveAt(pos);
    g_pOutputEditPanel = this;
}

COutputEditPanel::~COutputEditPanel()
{
    // Cleared only when it names this view, since another panel may have claimed it by now.
    if (g_pFocusedPanelView == this) g_pFocusedPanelView = nullptr;
    g_pOutputEditPanel = nullptr;
}

int COutputEditPanel::OnCreate(LPCREATESTRUCT lpcs)
{
    if (COutputEdit::OnCreate(lpcs) == -1) return -1;
    if (CDocument* doc = GetDocument()) doc->SetTitle(u"Output Panel");
    UpdateScrollBars(TRUE);
    return 0;
}

namespace {

// The line-number column is the documents' preference, not the panel's.
class NoLineNumbers {
public:
    // The old value comes back in the destructor, so it is restored on every way out of the scope.
    // Guards may nest: with the setting at 1, the outer saves 1, the inner saves 0, and they
    // restore 0 and then 1.
    NoLineNumbers() : m_saved(g_bShowLineNumbers) { g_bShowLineNumbers = 0; }
    ~NoLineNumbers() { g_bShowLineNumbers = m_saved; }
    NoLineNumbers(const NoLineNumbers&) = delete;
    NoLineNumbers& operator=(const NoLineNumbers&) = delete;

private:
    int m_saved;
};

} // namespace

bool COutputEditPanel::UpdateMarginWidth()
{
    // On false there is no new layout and no repaint. The window test below lets the margin be set
    // before the window exists.
    if (!SetFixedLeftMargin(kLeftMargin)) return false;
    UpdateLayout();
    if (m_hWnd) Invalidate(TRUE);
    return true;
}

void COutputEditPanel::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo)
{
    // Without print information this is a screen context, which needs no guard of its own here:
    // OnPaint already holds one around painting.
    if (!pInfo) {
        COutputEdit::OnPrepareDC(pDC, pInfo);
        return;
    }
    NoLineNumbers off;
    COutputEdit::OnPrepareDC(pDC, pInfo);
    // The pages alone decide the end, as for any view: a printed selection
    // does not.
    pInfo->m_bContinuePrinting = pInfo->GetMaxPage() != 0xFFFF || pInfo->m_nCurPage == 1;
}

void COutputEditPanel::OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo)
{
    // The same setting must hold here as in OnPrint, or pages could be divided for one text width
    // and drawn with another.
    NoLineNumbers off;
    COutputEdit::OnBeginPrinting(pDC, pInfo);
}

void COutputEditPanel::OnPrint(CDC* pDC, CPrintInfo* pInfo)
{
    NoLineNumbers off;
    COutputEdit::OnPrint(pDC, pInfo);
}

bool COutputEditPanel::MailAvailable()
{
    // The static runs the search on the first call only. SearchPath returns 0 when nothing is
    // found; a path too long for the buffer still gives a nonzero length and counts as found.
    static const bool found = [] {
        char16_t buffer[MAX_PATH]{};
        return ::SearchPath(nullptr, u"MAPI32.DLL", nullptr, MAX_PATH, buffer, nullptr) != 0;
    }();
    return found;
}

void COutputEditPanel::OnSetFocus(CWnd* pOldWnd)
{
    COutputEdit::OnSetFocus(pOldWnd);
    g_pFocusedPanelView = this;
}

void COutputEditPanel::OnKillFocus(CWnd* pNewWnd)
{
    COutputEdit::OnKillFocus(pNewWnd);
    if (g_pFocusedPanelView == this) g_pFocusedPanelView = nullptr;
}

void COutputEditPanel::OnLButtonDown(UINT nFlags, CPoint point)
{
    COutputEdit::OnLButtonDown(nFlags, point);
    // Set after the base handler, because focus changes during it could clear the pointer.
    g_pFocusedPanelView = this;
}

BOOL COutputEditPanel::OnSetCursor(CWnd*, UINT nHitTest, UINT)
{
    if (nHitTest != HTCLIENT) {
        ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
        return TRUE;
    }
    CPoint pt;
    ::GetCursorPos(&pt);
    // The cursor position is in screen coordinates, while the margin and the text rectangle are in
    // client ones.
    ScreenToClient(&pt);
    // The edge belongs to the margin: with a margin of 10, x = 10 gets the margin cursor and x =
    // 11 is the first tested against the text.
    if (pt.x <= GetLeftMargin()) {
        HCURSOR margin = LoadEditorCursor(IDC_MARGIN);
        ::SetCursor(margin ? margin : ::LoadCursor(nullptr, IDC_ARROW));
        return TRUE;
    }
    if (GetTextRect().PtInRect(pt)) {
        ::SetCursor(::LoadCursor(nullptr, IDC_IBEAM));
        return TRUE;
    }
    ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
    return TRUE;
}


void COutputEditPanel::OnPaint()
{
    NoLineNumbers off;
    COutputEdit::OnPaint();
}

void COutputEditPanel::UpdateScrollBars(BOOL) { UpdateLayout(); }

void COutputEditPanel::OnShowWindow(BOOL bShow, UINT nStatus)
{
    COutputEdit::OnShowWindow(bShow, nStatus);
    if (bShow) UpdateScrollBars(TRUE);
}

// Without this answer, dialog-style key handling in a parent would take Tab, Enter, Escape and the
// arrows for itself.
UINT COutputEditPanel::OnGetDlgCode() { return DLGC_WANTALLKEYS; }

void COutputEditPanel::OnUpdateDisabled(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }

void COutputEditPanel::OnUpdateEnabled(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }

void COutputEditPanel::OnUpdateSendMail(CCmdUI* pCmdUI) { pCmdUI->Enable(MailAvailable()); }
