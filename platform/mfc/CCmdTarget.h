// CCmdTarget: the root of every class that receives commands or messages,
// and the owner of an object's automation interface.
//
// OnCmdMsg looks a command (or its update request, or a WM_NOTIFY) up in
// the message map and runs the handler. Classes that route further (views
// to their document, frames to their active view and the application)
// override OnCmdMsg and ask the next target when their own map has nothing.
//
// Automation: a class lists its members with DECLARE_DISPATCH_MAP /
// BEGIN_DISPATCH_MAP (see afxdisp.h) and calls EnableAutomation in its
// constructor; GetIDispatch then hands out an IDispatch whose reference count
// is the object's own. When the last reference goes OnFinalRelease runs,
// which deletes the object unless a class says otherwise.
#pragma once

#include "platform/base/CObject.h"
#include "platform/mfc/afxmsg.h"

#include <atomic>
#include <memory>

class DispatchTable;
struct IDispatch;
struct IUnknown;
class CCmdTargetDispatch;

class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget();
    ~CCmdTarget() override;

    // Runs the handler of nID/nCode from this object's map. With
    // pHandlerInfo, only answers whether there is one (and fills it).
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

    // Wait cursor while the framework does something long.
    void BeginWaitCursor();
    void EndWaitCursor();
    void RestoreWaitCursor();

    // --- Automation
    // Usually called from a constructor: the members the IDispatch serves are
    // those of the most derived class, looked up when the IDispatch is first
    // handed out (a base class's constructor cannot see the derived map).
    void EnableAutomation();
    // The object's IDispatch, AddRef'd when asked; NULL before EnableAutomation.
    IDispatch* GetIDispatch(BOOL bAddRef);
    // The object behind an IDispatch handed out by GetIDispatch, else NULL.
    static CCmdTarget* FromIDispatch(IDispatch* lpDispatch);
    ULONG ExternalAddRef();
    ULONG ExternalRelease();
    ULONG InternalAddRef() { return ExternalAddRef(); }
    ULONG InternalRelease() { return ExternalRelease(); }
    // Runs when the last external reference goes: deletes the object.
    virtual void OnFinalRelease();
    BOOL IsResultExpected() const { return TRUE; }
    // This class's dispatch table (with its bases' members); NULL without one.
    virtual const DispatchTable* GetDispatchTable() const;
    static const DispatchTable& GetThisDispatchTable();
    // Accessors of a property that cannot be read or written.
    void GetNotSupported();
    void SetNotSupported();
    // Another interface the object answers through its IDispatch's
    // QueryInterface (the IID points at an IID); null when none. The
    // pointer is not AddRef'd: the caller of QueryInterface gets the
    // object's own reference.
    virtual IUnknown* GetInterfaceHook(const void* iid);

    const AFX_MSGMAP_ENTRY* FindMessageEntry(UINT nMsg, UINT nCode, UINT nID) const;

    // The object's reference count (1 at construction). Moved only through
    // the AddRef/Release calls, which are atomic.
    long m_dwRef = 1;

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;

private:
    friend class CCmdTargetDispatch;
    bool m_bAutomation = false;
    // Made on first use; script threads may ask at the same time as the UI
    // thread, so it is published atomically.
    std::atomic<CCmdTargetDispatch*> m_xDispatch{nullptr};
};

// Runs one entry's handler for OnCmdMsg (update and EX semantics included).
BOOL AfxDispatchCmdMsg(CCmdTarget* pTarget, UINT nID, int nCode, const AFX_MSGMAP_ENTRY* entry, void* pExtra,
                       AFX_CMDHANDLERINFO* pHandlerInfo);
