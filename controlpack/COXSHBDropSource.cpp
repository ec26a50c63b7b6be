/*
 * Turns the callbacks of an OLE drag into messages to an owner window. Each callback fills a
 * zeroed record, sends it through SendToOwner and returns the owner's result, or the base class's
 * when there is no live owner or it does not answer.
 */
#include "controlpack/COXSHBDropSource.h"

#include "platform/mfc/CWnd.h"

IMPLEMENT_DYNAMIC(COXSHBDropSource, COleDropSource)

BOOL COXSHBDropSource::SendToOwner(UINT message, SHBDropSourceEvent& event) const
{
    if (!m_pOwner || !::IsWindow(m_pOwner->m_hWnd)) return FALSE;
    return m_pOwner->SendMessage(message, 0, reinterpret_cast<LPARAM>(&event)) != 0;
}

SCODE COXSHBDropSource::QueryContinueDrag(BOOL bEscapePressed, DWORD dwKeyState)
{
    SHBDropSourceEvent event{};
    event.dwKeyState = dwKeyState;
    event.bEscapePressed = bEscapePressed;
    // The message's return value only says whether the owner answered, so a result of 0 (S_OK,
    // keep dragging) still counts.
    if (SendToOwner(UM_SHB_QUERYCONTINUEDRAG, event)) return static_cast<SCODE>(event.nResult);
    return COleDropSource::QueryContinueDrag(bEscapePressed, dwKeyState);
}

SCODE COXSHBDropSource::GiveFeedback(DROPEFFECT dropEffect)
{
    SHBDropSourceEvent event{};
    event.dropEffect = dropEffect;
    if (SendToOwner(UM_SHB_GIVEFEEDBACK, event)) return static_cast<SCODE>(event.nResult);
    return COleDropSource::GiveFeedback(dropEffect);
}

BOOL COXSHBDropSource::OnBeginDrag(CWnd* pWnd)
{
    SHBDropSourceEvent event{};
    event.pWnd = pWnd;
    if (SendToOwner(UM_SHB_BEGINDRAG, event)) return static_cast<BOOL>(event.nResult);
    return COleDropSource::OnBeginDrag(pWnd);
}
