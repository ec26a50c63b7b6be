#include "scripting/CXStopCommand.h"

#include "app/shared/MainWndMessaging.h"
#include "app/shared/ScriptParams.h"
#include "platform/com/oleauto.h"

IMPLEMENT_DYNAMIC(CXStopCommand, CCmdTarget)

BEGIN_DISPATCH_MAP(CXStopCommand, CCmdTarget)
    DISP_PROPERTY_EX(CXStopCommand, "type", GetType, SetNotSupported, VT_BSTR)
    DISP_FUNCTION(CXStopCommand, "continueOperation", ContinueOperation, VT_BOOL, VTS_NONE)
    DISP_FUNCTION(CXStopCommand, "clear", Clear, VT_BOOL, VTS_NONE)
END_DISPATCH_MAP()

CXStopCommand::CXStopCommand(LPCTSTR name, LPCTSTR key)
    : m_key(key ? key : u"")
{
    EnableAutomation();
    if (m_key.IsEmpty()) return;
    m_link = std::make_shared<CXStop::Link>();
    m_link->owner = this;
    // The entry is held before it can be stopped: a Stop may come at once.
    std::lock_guard guard(m_link->lock);
    auto* entry = new CXStop(name, m_key, m_link);
    m_listed = entry->Listed();
    m_entry = entry;
}

CXStopCommand::~CXStopCommand() { Release(); }

BSTR CXStopCommand::GetType()
{
    g_pLastTypedObject = this;
    return AllocBstr(u"StopCommand");
}

BOOL CXStopCommand::ContinueOperation()
{
    if (m_key.IsEmpty()) return TRUE;
    // The Stop choice arrives through the user-interface thread's messages.
    PumpMessagesOnUiThread();
    return m_entry.load() != nullptr;
}

BOOL CXStopCommand::Clear()
{
    const BOOL going = ContinueOperation();
    Release();
    return going;
}

void CXStopCommand::ForgetStopEntry(CXStop*) { m_entry = nullptr; }

void CXStopCommand::Release()
{
    // From here on no Stop reaches this object; the link outlives the entry.
    if (m_link) {
        std::lock_guard guard(m_link->lock);
        m_link->owner = nullptr;
    }
    CXStop* entry = m_entry.exchange(nullptr);
    if (!entry) return;
    // Exactly one side deletes the entry: this one when it takes the entry
    // out of the list itself, or when the entry never reached a list. The
    // entry is not read once another side may have deleted it.
    if (CStopCommand::Withdraw(entry) || !m_listed) delete entry;
}
