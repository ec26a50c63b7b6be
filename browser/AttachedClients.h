// The script objects attached to a page view (UM_EDITOR_ATTACH_CLIENT): the
// view keeps one reference to each and, when it goes away, calls each one's
// "ReleaseEditor" so that the object stops reaching a window that is gone.
#pragma once

#include "platform/base/CString.h"
#include "platform/com/oaidl.h"

#include <vector>

class AttachedClients {
public:
    AttachedClients() = default;
    ~AttachedClients();
    AttachedClients(const AttachedClients&) = delete;
    AttachedClients& operator=(const AttachedClients&) = delete;

    // Keeps the object (one reference) unless it is already kept.
    void Attach(IDispatch* client);
    // Lets go of the object when it is kept.
    void Detach(IDispatch* client);
    // Calls every object's "ReleaseEditor" with the path and lets go of it.
    void ReleaseAll(const CString& path);
    size_t Count() const { return clients_.size(); }

private:
    std::vector<IDispatch*> clients_;
};
