// What a jdb or command-line debugger session needs of the debugger object
// that owns it. The owner holds one reference on the session, and the session
// holds one on the owner's dispatch interface; when the session is left with
// the owner's reference alone it ends the pair (ReleaseSession).
#pragma once

struct IDispatch;

class DebuggerSessionOwner {
public:
    // Under the owner's lock: forgets its session and releases its reference
    // on it (ReleaseSession).
    virtual void DetachProcessSession() = 0;
    // The dispatch interface on which the session holds its reference.
    virtual IDispatch* OwnerDispatch() = 0;

protected:
    ~DebuggerSessionOwner() = default;
};
