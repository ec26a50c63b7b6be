// The entry a script-defined stop command places in the list of running
// operations. Tools/Stop on it tells its owner (the script's stop-command
// object) to forget the entry, so that the script sees the stop through the
// owner; the owner lives on. An owner that goes first detaches the entry and
// deletes it itself.
#pragma once

#include "app/shell/CStopCommand.h"

#include <memory>
#include <mutex>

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
    // What the entry and its owner share: the owner while it lives. An owner
    // keeps its own copy, so it can detach even after the entry is gone.
    struct Link {
        std::mutex lock;
        IXStopOwner* owner = nullptr;
    };

    // Registered with the main window under the name and key.
    CXStop(LPCTSTR name, LPCTSTR key, IXStopOwner* owner);
    // The same over a link the owner made (and holds) before the entry could
    // be stopped.
    CXStop(LPCTSTR name, LPCTSTR key, std::shared_ptr<Link> link);
    // Unregisters, tells the owner to forget the entry and forgets the owner.
    void Stop() override;
    // Forgets the owner without stopping anything. Once it returns, no
    // Stop reaches the owner any more, so the owner may go.
    virtual void Detach();
    IXStopOwner* GetOwner() const;
    std::shared_ptr<Link> SharedLink() const { return m_link; }
    // Whether the entry reached the main window's list (else nobody but its
    // owner will ever delete it).
    bool Listed() const { return m_listed; }

private:
    // Its lock is held while the owner is told, so that an owner detaching
    // on another thread waits until the call is over.
    std::shared_ptr<Link> m_link;
    bool m_listed = false;
};
