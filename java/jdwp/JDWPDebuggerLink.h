// The tie between a wire-protocol connection and the debugger object that
// made it. The socket thread outlives neither safely: the object may go
// while the connection runs, and the connection frees its session when it
// ends. Both sides hold this link; whichever goes first cuts it.
#pragma once

#include "platform/base/CString.h"

#include <memory>
#include <mutex>
#include <vector>

class COutputEdit;
class CJPDASession;
class CXJDKDebugger;
class CXTreeNode;

class JDWPDebuggerLink {
public:
    explicit JDWPDebuggerLink(CXJDKDebugger* owner) : m_owner(owner) {}

    // The debugger object goes: nothing reaches it any more.
    void Detach();

    // Routes the session's output to `output` and its events to the
    // owner's handler scripts; when the session ends the owner forgets it.
    static void Connect(const std::shared_ptr<JDWPDebuggerLink>& link, CJPDASession& session, COutputEdit* output);

private:
    void BreakpointHit(const CString& className, int line);
    void NamedEvent(const CString& name, const CString& text);
    void Context(const std::vector<CString>& frames, CXTreeNode* locals);
    void SessionEnded();

    std::mutex m_lock;
    CXJDKDebugger* m_owner;
};
