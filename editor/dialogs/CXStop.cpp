/*
 * Ties a running stop entry to its owner through a shared, locked link, so that stopping and
 * detaching can meet on different threads.
 */
#include "editor/dialogs/CXStop.h"

IMPLEMENT_DYNAMIC(CXStop, CStopCommand)

CXStop::CXStop(LPCTSTR name, LPCTSTR key, IXStopOwner* owner)
    : CStopCommand(name, key, DeferRegistration{}), m_link(std::make_shared<Link>())
{
    m_link->owner = owner;
    // Only now can Tools/Stop reach this class's Stop.
    m_listed = Register();
}

// A null link is replaced by a fresh one without an owner.
CXStop::CXStop(LPCTSTR name, LPCTSTR key, std::shared_ptr<Link> link)
    : CStopCommand(name, key, DeferRegistration{}), m_link(link ? std::move(link) : std::make_shared<Link>())
{
    m_listed = Register();
}

void CXStop::Stop()
{
    CStopCommand::Stop();
    std::lock_guard guard(m_link->lock);
    if (IXStopOwner* owner = m_link->owner) {
        m_link->owner = nullptr;
        // Runs under the link's non-recursive lock, so the owner must not call Detach or GetOwner
        // from here.
        owner->ForgetStopEntry(this);
    }
}

void CXStop::Detach()
{
    std::lock_guard guard(m_link->lock);
    m_link->owner = nullptr;
}

IXStopOwner* CXStop::GetOwner() const
{
    std::lock_guard guard(m_link->lock);
    return m_link->owner;
}
