// The entry a script-defined stop command places in the list of running
// operations. Tools/Stop on it tells its owner (the script's stop-command
// object) to forget the entry, so that the script sees the stop through the
// owner; the owner lives on. An owner that goes first detaches the entry and
// deletes it itself.
#pragma once

#include "app/shell/CStopCommand.h"

#include <atomic>

class CXStop;

// What the owner of an entry offers it.
class IXStopOwner {
public:
    // The entry was stopped: the owner no longer holds it (Tools/Stop
    // deletes it) and its operation should end.
    virtual void ForgetStopEntry(CXStop* entry) = 0;

protected:
    ~IXStopOwner() = default;
};

class CXStop : public CStopCommand {
    DECLARE_DYNAMIC(CXStop)
public:
    // Registered with the main window under the name and key.
    CXStop(LPCTSTR name, LPCTSTR key, IXStopOwner* owner);
    // Unregisters, tells the owner to forget the entry and forgets the owner.
    void Stop() override;
    // Forgets the owner without stopping anything.
    virtual void Detach();
    IXStopOwner* GetOwner() const { return m_pOwner.load(); }

private:
    std::atomic<IXStopOwner*> m_pOwner;
};
