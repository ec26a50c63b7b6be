// A drop source that lets an ordinary window answer the drag's questions:
// each callback is sent to the owner window as one message whose lParam
// points to an SHBDropSourceEvent on the caller's stack. An owner that
// answers nonzero has written the record's result; otherwise the framework's
// own answer is used.
#pragma once

#include "platform/mfc/COleDropSource.h"

class CWnd;

// Sent to the owner window (wParam 0, lParam the record below).
constexpr UINT UM_SHB_GIVEFEEDBACK = 0x752;
constexpr UINT UM_SHB_BEGINDRAG = 0x753;
constexpr UINT UM_SHB_QUERYCONTINUEDRAG = 0x754;

// What one drop-source callback was asked; fields a message does not use are 0.
struct SHBDropSourceEvent {
    CWnd* pWnd;               // the window passed to OnBeginDrag
    DWORD dwKeyState;         // MK_ flags of QueryContinueDrag
    BOOL bEscapePressed;      // of QueryContinueDrag
    DROPEFFECT dropEffect;    // of GiveFeedback
    LRESULT nResult;          // written by the owner: an SCODE, or a BOOL for OnBeginDrag
};

class COXSHBDropSource : public COleDropSource {
    DECLARE_DYNAMIC(COXSHBDropSource)
public:
    COXSHBDropSource() = default;

    SCODE QueryContinueDrag(BOOL bEscapePressed, DWORD dwKeyState) override;
    SCODE GiveFeedback(DROPEFFECT dropEffect) override;
    BOOL OnBeginDrag(CWnd* pWnd) override;

    void SetOwner(CWnd* pOwner) { m_pOwner = pOwner; }
    CWnd* GetOwner() const { return m_pOwner; }

protected:
    // The record sent to the owner; nonzero when the owner answered.
    BOOL SendToOwner(UINT message, SHBDropSourceEvent& event) const;

    CWnd* m_pOwner = nullptr;
};
