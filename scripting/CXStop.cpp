#include "scripting/CXStop.h"

#include "scripting/CXStopCommand.h"

IMPLEMENT_DYNAMIC(CXStop, CStopCommand)

CXStop::CXStop(LPCTSTR name, LPCTSTR key, std::shared_ptr<StopCommandLink> link)
    : CStopCommand(name, key, DeferRegistration{}), m_link(std::move(link))
{
    // Listed only once the object is whole: a Stop may come at once.
    m_listed = Register();
}

void CXStop::Stop()
{
    CStopCommand::Stop();
    std::lock_guard guard(m_link->lock);
    if (m_link->owner) m_link->owner->OnStopped();
    m_link->owner = nullptr;
}

void CXStop::Detach()
{
    std::lock_guard guard(m_link->lock);
    m_link->owner = nullptr;
}
