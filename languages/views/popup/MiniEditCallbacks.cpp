#include "languages/views/popup/MiniEditCallbacks.h"

#include "app/shared/MainWndMessaging.h"
#include "browser/webedit/CWebEdit.h"
#include "editor/document/CSourceDoc.h"
#include "editor/view/CSourceEdit.h"
#include "editor/view/ScriptEditRequest.h" // UM_EDITOR_GET_SCRIPT_EDITOR
#include "languages/views/popup/CPopupTextDocument.h"

#include "platform/com/oleauto.h"
#include "platform/mfc/CDocument.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/afxres.h"
#include "platform/win/menus/menus.h"
#include "platform/win/winuser.h"

namespace {

IDispatch* DispatchOf(const VARIANT& value)
{
    const VARIANT* v = &value;
    if (V_VT(v) == (VT_VARIANT | VT_BYREF) && v->pvarVal) v = v->pvarVal;
    if (V_VT(v) == VT_DISPATCH) return V_DISPATCH(v);
    if (V_VT(v) == (VT_DISPATCH | VT_BYREF) && v->ppdispVal) return *v->ppdispVal;
    return nullptr;
}

void CopyInto(VARIANT& to, const VARIANT& from)
{
    VariantInit(&to);
    VariantCopy(&to, const_cast<VARIANT*>(&from));
}

} // namespace

MiniEditCallbacks::MiniEditCallbacks(CWebEdit* owner, const VARIANT& load, const VARIANT& save, const VARIANT& data)
    : m_pOwner(owner), m_hwndOwner(owner ? owner->GetSafeHwnd() : nullptr)
{
    CopyInto(m_load, load);
    CopyInto(m_save, save);
    CopyInto(m_data, data);
}

MiniEditCallbacks::~MiniEditCallbacks()
{
    VariantClear(&m_load);
    VariantClear(&m_save);
    VariantClear(&m_data);
}

CWebEdit* MiniEditCallbacks::Owner() const
{
    // The page's view may have closed before its popup editor: the handle
    // still naming this same object is the test.
    if (!m_pOwner || !m_hwndOwner || !::IsWindow(m_hwndOwner)) return nullptr;
    return CWnd::FromHandlePermanent(m_hwndOwner) == m_pOwner ? m_pOwner : nullptr;
}

bool MiniEditCallbacks::Call(const VARIANT& callback, CSourceEdit& view)
{
    IDispatch* function = DispatchOf(callback);
    if (!function) return false;
    function->AddRef(); // the callback may replace itself while it runs
    IDispatch* editor = nullptr;
    if (view.GetSafeHwnd()) ::SendMessage(view.m_hWnd, UM_EDITOR_GET_SCRIPT_EDITOR, 0, reinterpret_cast<LPARAM>(&editor));
    // Dispatch calls take their arguments last first: the data, then the editor.
    VARIANT args[2];
    CopyInto(args[0], m_data);
    VariantInit(&args[1]);
    if (editor) {
        V_VT(&args[1]) = VT_DISPATCH;
        V_DISPATCH(&args[1]) = editor; // the reference the view gave
    }
    DISPPARAMS params{args, nullptr, 2, 0};
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO excep{};
    HRESULT hr = E_FAIL;
    try {
        hr = function->Invoke(DISPID_VALUE, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result, &excep,
                              nullptr);
    } catch (...) {
        hr = E_FAIL;
    }
    VariantClear(&result);
    SysFreeString(excep.bstrSource);
    SysFreeString(excep.bstrDescription);
    SysFreeString(excep.bstrHelpFile);
    VariantClear(&args[0]);
    VariantClear(&args[1]);
    function->Release();
    return SUCCEEDED(hr);
}

LRESULT MiniEditCallbacks::Commit(CSourceEdit& view)
{
    auto* document = dynamic_cast<CPopupTextDocument*>(view.GetDocument());
    // A popup the user may only read is filled all the same, and what the
    // load callback writes is the page's text, not an edit.
    const BOOL editable = document ? document->IsEditable() : TRUE;
    if (document) document->SetEditable(TRUE);
    if (DispatchOf(m_load)) {
        if (document) document->m_bNotify = FALSE;
        Call(m_load, view);
        if (document && document == view.GetDocument()) document->m_bNotify = TRUE;
    }
    if (CDocument* doc = view.GetDocument()) doc->SetModifiedFlag(FALSE);
    if (document && document == view.GetDocument()) document->SetEditable(editable);
    return 1;
}

LRESULT MiniEditCallbacks::CommitIfChanged(CSourceEdit& view)
{
    CDocument* doc = view.GetDocument();
    if (!doc || !doc->IsModified() || !DispatchOf(m_save)) return 1;
    Call(m_save, view);
    // The view may have gone with its document during the callback.
    if (doc != view.GetDocument()) return 0;
    doc->SetModifiedFlag(FALSE);
    if (CWebEdit* owner = Owner())
        if (CDocument* page = owner->GetDocument()) page->SetModifiedFlag(TRUE);
    return 0;
}

LRESULT MiniEditCallbacks::Closed(CSourceEdit&)
{
    if (CWebEdit* owner = Owner())
        SendToMainFrame(UM_ACTIVATE_EDITOR, reinterpret_cast<WPARAM>(owner->GetParentFrame()),
                        reinterpret_cast<LPARAM>(static_cast<CView*>(owner)));
    return 0;
}

void MiniEditCallbacks::Destroying(CSourceEdit& view)
{
    CommitIfChanged(view);
    if (CWebEdit* owner = Owner()) owner->RemovePopupFrame(view.GetParentFrame());
}

void MiniEditCallbacks::ContextMenu(CSourceEdit& view, CPoint point)
{
    if (point.x == -1 && point.y == -1) {
        CRect client;
        view.GetClientRect(&client);
        point = client.TopLeft();
        view.ClientToScreen(&point);
    }
    HMENU menu = ::CreatePopupMenu();
    if (!menu) return;
    ::AppendMenu(menu, MF_STRING, ID_EDIT_CUT, u"Cu&t");
    ::AppendMenu(menu, MF_STRING, ID_EDIT_COPY, u"&Copy");
    ::AppendMenu(menu, MF_STRING, ID_EDIT_PASTE, u"&Paste");
    // The popup editor is no window of the main window's: its commands must
    // come to the view itself.
    ::TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, 0, view.m_hWnd, nullptr);
    ::DestroyMenu(menu);
}
