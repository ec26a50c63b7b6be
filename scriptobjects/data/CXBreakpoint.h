// The script object "Breakpoint": one breakpoint mark of a file, named by
// the file's path and the mark's name, with the settings a debugger keeps
// for it. The mark stays the document's; the registry of breakpoints and
// the debuggers reach the object through its nested breakpoint interface.
#pragma once

#include "platform/com/DispatchObject.h"
#include "scripting/objects/ScriptingLifecycle.h"

class CArchive;

class CXBreakpoint : public DispatchObject {
public:
    CXBreakpoint(LPCTSTR path, LPCTSTR name);

    // The stored form: version 1, path, name, handler script, use handler,
    // active. A later version keeps the values as constructed; false then.
    void Store(CArchive& ar) const;
    bool Load(CArchive& ar);

    // The breakpoint as the registry holds it (its references are the object's).
    IScriptBreakpoint* Registered() { return &m_registered; }
    static CXBreakpoint* FromRegistered(IScriptBreakpoint* breakpoint);

    // Sets the flag; a change marks the line again as an active or inactive
    // breakpoint. A mark that has gone is not placed again.
    void SetActive(bool on);

    CString m_strPath, m_strName, m_strHandler;
    VARIANT m_state;
    long m_debuggerValue = -1;
    long m_count = 0;
    bool m_useHandler = false;
    bool m_active = true;

private:
    ~CXBreakpoint() override;

    class XBreakpoint final : public IScriptBreakpoint {
    public:
        explicit XBreakpoint(CXBreakpoint* owner) : m_owner(owner) {}
        unsigned long AddRef() override { return m_owner->AddRef(); }
        unsigned long Release() override { return m_owner->Release(); }
        void Reset() override { m_owner->m_debuggerValue = -1; }
        bool IsResolved() override { return m_owner->m_debuggerValue != -1; }
        void Remove() override;
        IDispatch* ScriptObject() override { return m_owner; }
        CXBreakpoint* m_owner;
    };
    XBreakpoint m_registered{this};
};
