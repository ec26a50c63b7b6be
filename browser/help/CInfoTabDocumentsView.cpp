/*
 * Hosts a folder tree of documents and looks after its lifetime, size and focus. The tree is made
 * while the view's window is being created, and m_tree stays null if that fails, which the
 * handlers allow for. Its worker threads can be stopped by message ahead of time, and the
 * destructor stops them again before it deletes the tree.
 */
#include "browser/help/CInfoTabDocumentsView.h"

#include "app/shell/AppFolders.h"
#include "browser/help/InfoTabMessages.h"
#include "browser/help/InfoViewDrawing.h"
#include "projects/views/CProjectInsertView.h"

#include <vector>

BEGIN_MESSAGE_MAP(CInfoTabDocumentsView, CWnd)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_MESSAGE(UM_INFO_DOCUMENTS_UPDATE, OnDocumentsUpdate)
    ON_MESSAGE(UM_INFO_FOCUS_INPUT, OnFocusInput)
    ON_MESSAGE(UM_DIALOG_FOCUS_CONTROL, OnFocusControl)
END_MESSAGE_MAP()

CInfoTabDocumentsView::CInfoTabDocumentsView() = default;

CInfoTabDocumentsView::~CInfoTabDocumentsView()
{
    // The workers are stopped before the window and the object they belong to go away. The window
    // may already have been destroyed along with its parent, hence the handle test.
    if (m_tree) {
        m_tree->StopThreads(nullptr);
        if (m_tree->m_hWnd) m_tree->DestroyWindow();
        delete m_tree;
    }
}

BOOL CInfoTabDocumentsView::CreateView(CWnd* parent, UINT id, HFONT font)
{
    m_font = font;
    return CWnd::CreateEx(0, AfxRegisterWndClass(0), u"DocumentsTab", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                          CRect(0, 0, 10, 10), parent, id);
}

int CInfoTabDocumentsView::OnCreate(LPCREATESTRUCT create)
{
    if (CWnd::OnCreate(create) == -1) return -1;
    auto* tree = new CProjectInsertView;
    if (!tree->Create(CProjectInsertView::kTreeStyle | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 10, 10), this, 1)) {
        // A tree that cannot be created does not fail the view: the window is still made, only
        // empty.
        delete tree;
        return 0;
    }
    m_tree = tree;
    // White is the mask colour of the 16-pixel images. The tree control does not own the list; as
    // a member it outlives the tree, which the destructor's body deletes.
    if (m_images.Create(169, 16, 1, RGB(255, 255, 255))) m_tree->SetImageList(&m_images, TVSIL_NORMAL);
    m_tree->m_strName = u"Documents";
    m_tree->Initialize(u"Documents", u".pdoc", g_docsPath, 0);
    return 0;
}

void CInfoTabDocumentsView::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    if (m_tree && m_tree->m_hWnd && cx > 0 && cy > 0) m_tree->MoveWindow(0, 0, cx, cy);
}

// Stops the tree's workers. The vector in lParam is handed on as it came, and may be null just as
// in the destructor's call.
LRESULT CInfoTabDocumentsView::OnDocumentsUpdate(WPARAM, LPARAM lParam)
{
    if (m_tree) m_tree->StopThreads(reinterpret_cast<std::vector<DWORD>*>(lParam));
    return 0;
}

LRESULT CInfoTabDocumentsView::OnFocusInput(WPARAM, LPARAM)
{
    if (m_tree && m_tree->m_hWnd) m_tree->SetFocus();
    return 0;
}

BOOL CInfoTabDocumentsView::PreTranslateMessage(MSG* msg)
{
    return help::TakeTabKey(*this, msg) || CWnd::PreTranslateMessage(msg);
}

LRESULT CInfoTabDocumentsView::OnFocusControl(WPARAM, LPARAM control)
{
    help::FocusControl(*this, reinterpret_cast<HWND>(control));
    return 0;
}
