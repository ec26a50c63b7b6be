/*
 * Keeps a table of connected sinks keyed by cookie and delivers events to them through IDispatch.
 * Advise stores the pointer a sink returns for this point's interface, and the reference that
 * comes with it is given back by Unadvise or UnadviseAll. Fire works on an AddRef'd copy of the
 * table, so sinks are invoked without the lock held. Reference counting is forwarded to the
 * container.
 */
#include "platform/com/ConnectionPoint.h"

#include "platform/com/EnumSnapshot.h"

namespace {

struct ConnectionTraits {
    using Interface = IEnumConnections;
    using Item = CONNECTDATA;
    static void Copy(CONNECTDATA& to, const CONNECTDATA& from)
    {
        to = from;
        if (to.pUnk) to.pUnk->AddRef();
    }
    static void Free(CONNECTDATA& c)
    {
        if (c.pUnk) c.pUnk->Release();
    }
};
using ConnectionEnum = vesk::com::EnumSnapshot<ConnectionTraits>;

}  // namespace

// The container is stored without AddRef: its count is also this point's count, so a counted
// reference would keep the source alive forever.
ConnectionPoint::ConnectionPoint(IConnectionPointContainer* container, REFIID iid) : container_(container), iid_(iid) {}

ConnectionPoint::~ConnectionPoint() { UnadviseAll(); }

HRESULT ConnectionPoint::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IConnectionPoint) {
        *ppv = static_cast<IConnectionPoint*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG ConnectionPoint::AddRef() { return container_->AddRef(); }
ULONG ConnectionPoint::Release() { return container_->Release(); }

HRESULT ConnectionPoint::GetConnectionInterface(IID* iid)
{
    if (!iid) return E_POINTER;
    *iid = iid_;
    return S_OK;
}

HRESULT ConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** container)
{
    if (!container) return E_POINTER;
    *container = container_;
    container_->AddRef();
    return S_OK;
}

HRESULT ConnectionPoint::Advise(IUnknown* sink, DWORD* cookie)
{
    if (!cookie) return E_POINTER;
    *cookie = 0;
    if (!sink) return E_POINTER;
    IUnknown* connected = nullptr;
    // The sink is queried before the lock is taken, so its code cannot deadlock by calling back
    // into this point. The reference gained here is the one sinks_ holds.
    if (FAILED(sink->QueryInterface(iid_, reinterpret_cast<void**>(&connected))) || !connected)
        return CONNECT_E_CANNOTCONNECT;
    std::lock_guard guard(lock_);
    *cookie = nextCookie_++;
    sinks_[*cookie] = connected;
    return S_OK;
}

HRESULT ConnectionPoint::Unadvise(DWORD cookie)
{
    IUnknown* sink = nullptr;
    {
        std::lock_guard guard(lock_);
        auto it = sinks_.find(cookie);
        if (it == sinks_.end()) return CONNECT_E_NOCONNECTION;
        sink = it->second;
        // Erasing under the lock lets only one caller obtain the reference; a second Unadvise with
        // the same cookie gets CONNECT_E_NOCONNECTION.
        sinks_.erase(it);
    }
    sink->Release();
    return S_OK;
}

HRESULT ConnectionPoint::EnumConnections(IEnumConnections** connections)
{
    if (!connections) return E_POINTER;
    auto items = std::make_shared<ConnectionEnum::Items>();
    std::lock_guard guard(lock_);
    for (const auto& [cookie, sink] : sinks_) {
        // The snapshot needs its own reference, since the sink may be unadvised while the
        // enumerator is still in use.
        sink->AddRef();
        items->items.push_back(CONNECTDATA{sink, cookie});
    }
    *connections = ConnectionEnum::Create(std::move(items));
    return S_OK;
}

std::vector<IUnknown*> ConnectionPoint::Sinks() const
{
    std::vector<IUnknown*> out;
    std::lock_guard guard(lock_);
    for (const auto& [cookie, sink] : sinks_) {
        // Taken under the lock, so a concurrent Unadvise cannot drop the last reference before the
        // caller has its own.
        sink->AddRef();
        out.push_back(sink);
    }
    return out;
}

HRESULT ConnectionPoint::Fire(DISPID id, const VARIANT* args, UINT count)
{
    // Arguments go right to left; the sinks are a snapshot so that one may
    // unadvise (or advise another) while it is being called.
    std::vector<VARIANT> reversed(count);
    // For count 3, reversed[0] is args[2] and reversed[2] is args[0]. These are shallow copies
    // that the caller still owns, so they are not cleared here.
    for (UINT i = 0; i < count; ++i) reversed[i] = args[count - 1 - i];
    DISPPARAMS params{count ? reversed.data() : nullptr, nullptr, count, 0};
    HRESULT first = S_OK;
    for (IUnknown* sink : Sinks()) {
        IDispatch* target = nullptr;
        // A sink without IDispatch is skipped and does not count as a failure.
        if (SUCCEEDED(sink->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&target)))) {
            VARIANT result;
            VariantInit(&result);
            EXCEPINFO excep{};
            const HRESULT hr = target->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result,
                                              &excep, nullptr);
            // Event results are discarded, but a sink may have returned a string or an object that
            // must be freed.
            VariantClear(&result);
            ExcepInfoClear(&excep);
            // Only the first failure is remembered, and the remaining sinks are still called.
            if (FAILED(hr) && SUCCEEDED(first)) first = hr;
            target->Release();
        }
        sink->Release();
    }
    return first;
}

std::size_t ConnectionPoint::SinkCount() const
{
    std::lock_guard guard(lock_);
    return sinks_.size();
}

void ConnectionPoint::UnadviseAll()
{
    std::map<DWORD, IUnknown*> sinks;
    {
        std::lock_guard guard(lock_);
        // The swap empties the table in one step, so the releases below run unlocked and a late
        // Unadvise finds no entry.
        sinks.swap(sinks_);
    }
    for (auto& [cookie, sink] : sinks) sink->Release();
}
