#include "scriptobjects/ui/CSimpleTabViewContainer.h"

#include "app/shared/MainWndMessaging.h"
#include "app/shell/GlobalObjects.h"
#include "platform/com/oaidl.h"
#include "platform/com/oleauto.h"

IMPLEMENT_DYNAMIC(CSimpleTabViewContainer, COXTabViewContainer)

CSimpleTabViewContainer::~CSimpleTabViewContainer() { SetOnChangeTab(nullptr); }

IDispatch* CSimpleTabViewContainer::OnChangeTab() const
{
    std::lock_guard guard(m_lock);
    if (m_onChangeTab) m_onChangeTab->AddRef();
    return m_onChangeTab;
}

void CSimpleTabViewContainer::SetOnChangeTab(IDispatch* function)
{
    if (function) function->AddRef();
    IDispatch* old = nullptr;
    {
        std::lock_guard guard(m_lock);
        old = m_onChangeTab;
        m_onChangeTab = function;
    }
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
