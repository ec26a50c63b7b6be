/*
 * Lays out the tab row and page of a panel and reports page changes to a script function.
 * SetActivePageIndex lets the base class switch first, then posts the function and the new page's
 * script object to the main window. The function pointer is shared under m_lock.
 */
#include "scriptobjects/ui/CSimpleTabViewContainer.h"

#include "app/shared/MainWndMessaging.h"
#include "app/shell/GlobalObjects.h"
#include "platform/com/oaidl.h"
#include "platform/com/oleauto.h"
#include "platform/win/sysparams.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CSimpleTabViewContainer, COXTabViewContainer)

CSimpleTabViewContainer::~CSimpleTabViewContainer() { SetOnChangeTab(nullptr); }

IDispatch* CSimpleTabViewContainer::OnChangeTab() const
{
    // The reference is added under the lock, or SetOnChangeTab could release the function between
    // the read and the AddRef.
    std::lock_guard guard(m_lock);
    if (m_onChangeTab) m_onChangeTab->AddRef();
    return m_onChangeTab;
}

void CSimpleTabViewContainer::SetOnChangeTab(IDispatch* function)
{
    // Taking the new reference before dropping the old keeps the function alive when the same one
    // is set again.
    if (function) function->AddRef();
    IDispatch* old = nullptr;
    {
        std::lock_guard guard(m_lock);
        old = m_onChangeTab;
        m_onChangeTab = function;
    }
    // Released outside the lock: a last Release may run code that comes back here, and std::mutex
    // cannot be locked twice by one thread.
    if (old) old->Release();
}

BOOL CSimpleTabViewContainer::SetActivePageIndex(int index)
{
    if (index == GetActivePageIndex()) return TRUE;
    if (!COXTabViewContainer::SetActivePageIndex(index)) return FALSE;
    if (g_bShuttingDown || !GetMainFrameWindow()) return TRUE;
    IDispatch* function = OnChangeTab();
    if (!function) return TRUE;
    CWnd* page = GetActivePageWnd();
    IDispatch* object = page ? page->GetIDispatch(TRUE) : nullptr;
    auto* value = new VARIANT;
    ::VariantInit(value);
    if (object) {
        value->vt = VT_DISPATCH;
        value->pdispVal = object;
    }
    // The main window calls the function later and frees both (also when
    // the post is refused).
    PostToMainFrame(UM_POST_INVOKE_CALLBACK, reinterpret_cast<WPARAM>(function), reinterpret_cast<LPARAM>(value));
    return TRUE;
}

void CSimpleTabViewContainer::CalcLayout()
{
    if (!m_hWnd) return;
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty()) return;
    // With a 300 by 200 client and 17-pixel metrics the buttons start at x 0, 17, 34 and 51, the
    // tabs span 68 to 300, and the page ends at y 183.
    const int h = ::GetSystemMetrics(SM_CYHSCROLL);
    const int w = ::GetSystemMetrics(SM_CXHSCROLL);
    LayoutRects rects;
    rects.firstBtn = CRect(client.left, client.bottom - h, client.left + w, client.bottom);
    rects.prevBtn = rects.firstBtn + CPoint(w, 0);
    rects.nextBtn = rects.prevBtn + CPoint(w, 0);
    rects.lastBtn = rects.nextBtn + CPoint(w, 0);
    // A client narrower than the four buttons gives an empty tab area, not one of negative width.
    rects.tabArea = CRect(rects.lastBtn.right, rects.firstBtn.top, std::max(rects.lastBtn.right, client.right),
                          rects.firstBtn.bottom);
    rects.page = CRect(client.left, client.top, client.right, client.bottom - h);
    SetLayoutRects(rects); // no splitter, scroll bars or size box
}

// The panel's pages keep their own scroll bars: the container lends none.
void CSimpleTabViewContainer::UpdateScrollStyle(DWORD, BOOL) {}
void CSimpleTabViewContainer::TakeOverPageScrollBars() {}
