#include "editor/dialogs/CXStop.h"

IMPLEMENT_DYNAMIC(CXStop, CStopCommand)

CXStop::CXStop(LPCTSTR name, LPCTSTR key, IXStopOwner* owner)
    : CStopCommand(name, key, DeferRegistration{}), m_pOwner(owner)
{
    // Only now can Tools/Stop reach this class's Stop.
    Register();
}

void CXStop::Stop()
{
    CStopCommand::Stop();
    if (IXStopOwner* owner = m_pOwner.exchange(nullptr)) owner->ForgetStopEntry(this);
}

void CXStop::Detach() { m_pOwner = nullptr; }
