// The stop entry a script makes for itself (newStopCommand): listed with the
// program's other long operations; choosing it tells the script's
// StopCommand object, which the script polls.
#pragma once

#include "app/shell/CStopCommand.h"

#include <memory>
#include <mutex>

class CXStopCommand;

// What an entry and its script object share: the object while it lives.
struct StopCommandLink {
    std::mutex lock;
    CXStopCommand* owner = nullptr;
};

class CXStop : public CStopCommand {
    DECLARE_DYNAMIC(CXStop)
public:
    CXStop(LPCTSTR name, LPCTSTR key, std::shared_ptr<StopCommandLink> link);
    // Unlisted; the owning object learns that the user chose the entry.
    void Stop() override;
    // Forgets the owner without stopping.
    void Detach();
    // Whether the entry reached the main window's list (else nobody but its
    // owner will ever delete it).
    bool Listed() const { return m_listed; }

private:
    std::shared_ptr<StopCommandLink> m_link;
    bool m_listed = false;
};
