/*
 * Carries a debugging session's callbacks to the script object that started it, which may go away
 * first. Each callback but the output one looks up the owner under the link's lock and does
 * nothing once Detach has cleared it. Handler paths are copied out under that lock and the scripts
 * run after it is released, mostly by messages to the main window.
 */
#include "java/jdwp/JDWPDebuggerLink.h"

#include "java/jdwp/CJPDASession.h"
#include "java/jdwp/CXJDKDebugger.h"

#include "app/shared/CXList.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shared/OutputLines.h"
#include "mainframe/MainFrameMessages.h"
#include "mainframe/MainFramePayloads.h"
#include "platform/com/oleauto.h"
#include "scriptobjects/ui/CXTreeNode.h"

// Once this returns, no later callback reaches the owner. A callback that has already copied its
// script path still runs that script.
void JDWPDebuggerLink::Detach()
{
    std::lock_guard held(m_lock);
    m_owner = nullptr;
}

// The callbacks share ownership of the link, so it lives as long as the session keeps them. The
// output callback bypasses the link: it holds the bare editor pointer, which must stay valid while
// the session writes, and it goes on working after Detach.
void JDWPDebuggerLink::Connect(const std::shared_ptr<JDWPDebuggerLink>& link, CJPDASession& session,
                               COutputEdit* output)
{
    session.m_output = [output](const CString& text) { WriteOutput(text, -1, output, 1, 1); };
    session.m_breakpointHit = [link](const CString& className, int line) { link->BreakpointHit(className, line); };
    session.m_namedHandler = [link](const CString& name, const CString& text) { link->NamedEvent(name, text); };
    session.m_context = [link](const std::vector<CString>& frames, CXTreeNode* locals) { link->Context(frames, locals); };
    session.m_ended = [link] { link->SessionEnded(); };
}

void JDWPDebuggerLink::BreakpointHit(const CString& className, int line)
{
    CString script;
    {
        // Held only for the copy: a script that led to Detach while this lock was held would block
        // for ever.
        std::lock_guard held(m_lock);
        if (!m_owner) return;
        script = m_owner->m_breakpointHitHandler;
    }
    VARIANT* args = NewEventScriptArgs();
    V_VT(&args[0]) = VT_BSTR;
    V_BSTR(&args[0]) = SysAllocString(u"");
    V_VT(&args[1]) = VT_BSTR;
    V_BSTR(&args[1]) = SysAllocString(static_cast<LPCTSTR>(className));
    V_VT(&args[2]) = VT_I4;
    V_I4(&args[2]) = line;
    // With no window there is no receiver to free the arguments, so they are freed here.
    if (!GetMainFrameWindow()) {
        FreeEventScriptArgs(args);
        return;
    }
    // Sent: the stop is handled before the next packet is read.
    SendToMainFrame(UM_POST_EVENT_SCRIPT_ARGS, reinterpret_cast<WPARAM>(script.GetString()),
                    reinterpret_cast<LPARAM>(args));
}

void JDWPDebuggerLink::Context(const std::vector<CString>& frames, CXTreeNode* locals)
{
    CString script;
    {
        std::lock_guard held(m_lock);
        if (!m_owner) return;
        script = m_owner->m_contextHandler;
    }
    // Tested before anything is allocated, so leaving here has nothing to free.
    if (script.IsEmpty() || !GetMainFrameWindow()) return;
    auto* list = new CXList;
    for (const CString& frame : frames) list->AddString(frame);
    VARIANT* args = NewEventScriptArgs();
    // The list's first reference goes to the receiver, which frees the
    // arguments.
    V_VT(&args[0]) = VT_DISPATCH;
    V_DISPATCH(&args[0]) = list->GetIDispatch(FALSE);
    if (locals) {
        V_VT(&args[1]) = VT_DISPATCH;
        // TRUE adds a reference for the receiver, so the caller keeps its own to the tree.
        V_DISPATCH(&args[1]) = locals->GetIDispatch(TRUE);
    }
    SendToMainFrame(UM_POST_EVENT_SCRIPT_ARGS, reinterpret_cast<WPARAM>(script.GetString()),
                    reinterpret_cast<LPARAM>(args));
}

// The name "resume" goes to the resume script alone, and handlers registered under that name are
// not run; other names go to RaiseNamedHandler.
void JDWPDebuggerLink::NamedEvent(const CString& name, const CString& text)
{
    CString resume;
    {
        std::lock_guard held(m_lock);
        if (!m_owner) return;
        if (name == u"resume") resume = m_owner->m_resumeHandler;
    }
    if (name == u"resume") {
        if (!resume.IsEmpty())
            SendToMainFrame(UM_RUN_EVENT_SCRIPT_TEXT, reinterpret_cast<WPARAM>(resume.GetString()),
                            reinterpret_cast<LPARAM>(text.GetString()));
        return;
    }
    // The named handlers run without the link held: they may call back.
    CXJDKDebugger* owner = nullptr;
    {
        std::lock_guard held(m_lock);
        owner = m_owner;
        // Taken under the lock, this reference keeps the owner alive through the call below even
        // if it is detached meanwhile.
        if (owner) owner->ExternalAddRef();
    }
    if (!owner) return;
    owner->RaiseNamedHandler(name, text);
    owner->ExternalRelease();
}

// The lock stays held through the call, so Detach waits for it to finish. ForgetJdwpSession must
// therefore not come back into this link, whose mutex one thread cannot lock twice.
void JDWPDebuggerLink::SessionEnded()
{
    std::lock_guard held(m_lock);
    if (m_owner) m_owner->ForgetJdwpSession();
}
