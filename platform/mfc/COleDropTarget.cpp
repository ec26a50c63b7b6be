/*
 * Answers the drag calls for a registered window with the effect a drop would have there. An inner
 * COM object receives them, converts the point, wraps the data and asks the owner's virtual
 * handlers, whose defaults pass the question to a CView. Register enters the target in a window
 * map as well as with the system, so that it can be found by handle and revoked when the window
 * goes. The wrapped data object is kept from DragEnter until DragLeave or Drop.
 */
#include "platform/mfc/COleDropTarget.h"

#include "platform/mfc/COleDataObject.h"
#include "platform/mfc/CView.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/oledrag.h"

#include <map>

IMPLEMENT_DYNAMIC(COleDropTarget, CCmdTarget)

int COleDropTarget::nScrollInset = 11;
UINT COleDropTarget::nScrollDelay = 50;
UINT COleDropTarget::nScrollInterval = 50;

// The interface the layer calls: turns its screen points into the window's
// client points and its data object into a COleDataObject.
class COleDropTarget::XDropTarget : public IDropTarget {
public:
    explicit XDropTarget(COleDropTarget* owner) : owner_(owner) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IDropTarget) {
            *ppv = static_cast<IDropTarget*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // Counts go to the owner, which holds this object by unique_ptr: a reference held by the drag
    // registry thus keeps the whole COleDropTarget.
    ULONG AddRef() override { return owner_->ExternalAddRef(); }
    ULONG Release() override { return owner_->ExternalRelease(); }

    HRESULT DragEnter(IDataObject* data, DWORD keys, POINTL pt, DWORD* effect) override
    {
        if (!effect) return E_POINTER;
        CWnd* pWnd = Window();
        if (!pWnd) {
            *effect = DROPEFFECT_NONE;
            return S_OK;
        }
        // FALSE leaves the reference with the caller, so data_ has to let go of the object in
        // DragLeave or Drop.
        data_.Attach(data, FALSE);
        owner_->m_lpDataObject = data;
        const CPoint point = Client(pt);
        const DROPEFFECT scroll = owner_->OnDragScroll(pWnd, keys, point);
        // A scroll answer is stored whole, since masking it with the source's effects could lose
        // the scroll bit. Any other answer is cut to what the source allows: copy and move allowed
        // (3) and link answered (4) gives 0, a refusal. When scrolling wins here OnDragEnter is
        // not called, so OnDragOver may be the first of the two to see the drag.
        if (scroll & DROPEFFECT_SCROLL) *effect = scroll;
        else *effect &= owner_->OnDragEnter(pWnd, &data_, keys, point);
        return S_OK;
    }
    HRESULT DragOver(DWORD keys, POINTL pt, DWORD* effect) override
    {
        if (!effect) return E_POINTER;
        CWnd* pWnd = Window();
        // Without data kept from DragEnter there is nothing to show the handlers, so the move is
        // refused.
        if (!pWnd || !data_.m_lpDataObject) {
            *effect = DROPEFFECT_NONE;
            return S_OK;
        }
        const CPoint point = Client(pt);
        const DROPEFFECT scroll = owner_->OnDragScroll(pWnd, keys, point);
        if (scroll & DROPEFFECT_SCROLL) *effect = scroll;
        else *effect &= owner_->OnDragOver(pWnd, &data_, keys, point);
        return S_OK;
    }
    HRESULT DragLeave() override
    {
        // The handler runs before the data is let go, so it can still use m_lpDataObject.
        if (CWnd* pWnd = Window()) owner_->OnDragLeave(pWnd);
        data_.Release();
        owner_->m_lpDataObject = nullptr;
        return S_OK;
    }
    HRESULT Drop(IDataObject* data, DWORD keys, POINTL pt, DWORD* effect) override
    {
        if (!effect) return E_POINTER;
        CWnd* pWnd = Window();
        if (!pWnd) {
            *effect = DROPEFFECT_NONE;
            return S_OK;
        }
        data_.Attach(data, FALSE);
        const CPoint point = Client(pt);
        // The effect the target would apply here, asked once more.
        const DROPEFFECT chosen = owner_->OnDragOver(pWnd, &data_, keys, point) & *effect;
        // OnDropEx is asked even when chosen is none. On -1 OnDrop decides: with 3 allowed and 2
        // chosen, TRUE reports 2 to the source and FALSE reports 0.
        DROPEFFECT done = owner_->OnDropEx(pWnd, &data_, chosen, *effect, point);
        if (done == static_cast<DROPEFFECT>(-1)) {
            done = (chosen != DROPEFFECT_NONE && owner_->OnDrop(pWnd, &data_, chosen, point)) ? chosen
                                                                                                : DROPEFFECT_NONE;
        }
        *effect = done;
        data_.Release();
        owner_->m_lpDataObject = nullptr;
        return S_OK;
    }

private:
    CWnd* Window() const { return owner_->m_hWnd ? CWnd::FromHandle(owner_->m_hWnd) : nullptr; }
    CPoint Client(POINTL pt) const
    {
        POINT p{pt.x, pt.y};
        ::ScreenToClient(owner_->m_hWnd, &p);
        return CPoint(p);
    }

    COleDropTarget* owner_;
    COleDataObject data_;
};

COleDropTarget::COleDropTarget() : m_xDropTarget(std::make_unique<XDropTarget>(this)) {}

COleDropTarget::~COleDropTarget()
{
    // The registry's reference is given back without running OnFinalRelease
    // on an object that is already going.
    if (m_hWnd) {
        ExternalAddRef();
        // Inside the destructor this runs COleDropTarget's own Revoke, not an override.
        Revoke();
    }
}

IDropTarget* COleDropTarget::GetInterface() { return m_xDropTarget.get(); }

namespace {
// The framework's targets by the window they are registered for.
std::map<HWND, COleDropTarget*>& RegisteredTargets()
{
    static std::map<HWND, COleDropTarget*> targets;
    return targets;
}
} // namespace

BOOL COleDropTarget::Register(CWnd* pWnd)
{
    if (m_hWnd || !pWnd || !pWnd->m_hWnd) return FALSE;
    // The handle and the map entry are set only after the system accepts the target, so a failed
    // call leaves it free to register again.
    if (FAILED(::RegisterDragDrop(pWnd->m_hWnd, GetInterface()))) return FALSE;
    m_hWnd = pWnd->m_hWnd;
    RegisteredTargets()[m_hWnd] = this;
    return TRUE;
}

void COleDropTarget::Revoke()
{
    if (!m_hWnd) return;
    HWND h = m_hWnd;
    // Cleared first so that a nested Revoke returns at once; h serves the steps below.
    m_hWnd = nullptr;
    // The entry is erased only if it is still this target's. RevokeDragDrop comes last because it
    // gives back the registry's reference, which may be the one keeping the object alive.
    auto it = RegisteredTargets().find(h);
    if (it != RegisteredTargets().end() && it->second == this) RegisteredTargets().erase(it);
    ::RevokeDragDrop(h);
}

void AfxRevokeDropTargetOf(HWND hWnd)
{
    auto it = RegisteredTargets().find(hWnd);
    // Revoke erases this map entry, so the iterator must not be used afterwards.
    if (it != RegisteredTargets().end()) it->second->Revoke();
}

// A target registered for a view hands the drag to the view's own
// handlers; over any other window the defaults refuse.
namespace {
CView* ViewOf(CWnd* pWnd) { return (pWnd && pWnd->IsKindOf(RUNTIME_CLASS(CView))) ? static_cast<CView*>(pWnd) : nullptr; }
} // namespace

DROPEFFECT COleDropTarget::OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point)
{
    CView* view = ViewOf(pWnd);
    return view ? view->OnDragEnter(pDataObject, dwKeyState, point) : DROPEFFECT_NONE;
}

DROPEFFECT COleDropTarget::OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point)
{
    CView* view = ViewOf(pWnd);
    return view ? view->OnDragOver(pDataObject, dwKeyState, point) : DROPEFFECT_NONE;
}

void COleDropTarget::OnDragLeave(CWnd* pWnd)
{
    if (CView* view = ViewOf(pWnd)) view->OnDragLeave();
}

BOOL COleDropTarget::OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point)
{
    CView* view = ViewOf(pWnd);
    return view ? view->OnDrop(pDataObject, dropEffect, point) : FALSE;
}

DROPEFFECT COleDropTarget::OnDragScroll(CWnd* pWnd, DWORD dwKeyState, CPoint point)
{
    CView* view = ViewOf(pWnd);
    return view ? view->OnDragScroll(dwKeyState, point) : DROPEFFECT_NONE;
}

DROPEFFECT COleDropTarget::OnDropEx(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropDefault,
                                    DROPEFFECT dropList, CPoint point)
{
    CView* view = ViewOf(pWnd);
    // For a window that is not a view, -1 sends the drop on to OnDrop, so a derived class can do
    // with overriding OnDragOver and OnDrop.
    return view ? view->OnDropEx(pDataObject, dropDefault, dropList, point) : static_cast<DROPEFFECT>(-1);
}
