// One outgoing interface of an event source: sinks advise with a cookie and
// are called by Fire. The point lives inside its container object and shares
// its reference count, so holding the point keeps the source alive.
#pragma once

#include "platform/com/oaidl.h"

#include <map>
#include <mutex>
#include <vector>

class ConnectionPoint final : public IConnectionPoint {
public:
    // container is the owner's IConnectionPointContainer; its object's
    // reference count also counts this point.
    ConnectionPoint(IConnectionPointContainer* container, REFIID iid);
    ~ConnectionPoint() override;
    ConnectionPoint(const ConnectionPoint&) = delete;
    ConnectionPoint& operator=(const ConnectionPoint&) = delete;

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT GetConnectionInterface(IID* iid) override;
    HRESULT GetConnectionPointContainer(IConnectionPointContainer** container) override;
    HRESULT Advise(IUnknown* sink, DWORD* cookie) override;
    HRESULT Unadvise(DWORD cookie) override;
    HRESULT EnumConnections(IEnumConnections** connections) override;

    const IID& Iid() const { return iid_; }
    // The sinks now connected, each AddRef'd for the caller.
    std::vector<IUnknown*> Sinks() const;
    std::size_t SinkCount() const;
    // Calls IDispatch::Invoke(id, DISPATCH_METHOD) on every sink, arguments
    // in their natural order. A sink may unadvise during the call. Returns
    // the first failure, S_OK otherwise.
    HRESULT Fire(DISPID id, const VARIANT* args = nullptr, UINT count = 0);
    // Drops every sink, as when the source shuts down.
    void UnadviseAll();

private:
    IConnectionPointContainer* container_;
    IID iid_;
    // A source may shut down on its own thread while a client on another
    // unadvises: the table is guarded, and sinks are released outside the
    // lock (a sink's last release may call back into this point).
    mutable std::mutex lock_;
    DWORD nextCookie_ = 1;
    std::map<DWORD, IUnknown*> sinks_;  // the sink's interface for iid_, held
};
