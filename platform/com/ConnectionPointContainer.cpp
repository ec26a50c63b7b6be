/*
 * Holds the connection points of one event source, finds them by interface id and enumerates them.
 * AddRef on a point goes to this container and from there to the outer object, so a point handed
 * to a client keeps the whole source alive. The outer pointer itself is not counted, because the
 * source would then hold a reference to itself.
 */
#include "platform/com/ConnectionPointContainer.h"

#include "platform/com/EnumSnapshot.h"

namespace {

struct PointTraits {
    using Interface = IEnumConnectionPoints;
    using Item = IConnectionPoint*;
    static void Copy(IConnectionPoint*& to, IConnectionPoint* const& from)
    {
        to = from;
        to->AddRef();
    }
    static void Free(IConnectionPoint*& p) { p->Release(); }
};
using PointEnum = vesk::com::EnumSnapshot<PointTraits>;

}  // namespace

ConnectionPointContainer::ConnectionPointContainer(IUnknown* outer) : outer_(outer) {}
ConnectionPointContainer::~ConnectionPointContainer() = default;

HRESULT ConnectionPointContainer::QueryInterface(REFIID riid, void** ppv) { return outer_->QueryInterface(riid, ppv); }
ULONG ConnectionPointContainer::AddRef() { return outer_->AddRef(); }
ULONG ConnectionPointContainer::Release() { return outer_->Release(); }

HRESULT ConnectionPointContainer::EnumConnectionPoints(IEnumConnectionPoints** points)
{
    if (!points) return E_POINTER;
    auto items = std::make_shared<PointEnum::Items>();
    for (const auto& p : points_) {
        p->AddRef();
        items->items.push_back(p.get());
    }
    *points = PointEnum::Create(std::move(items));
    return S_OK;
}

HRESULT ConnectionPointContainer::FindConnectionPoint(REFIID riid, IConnectionPoint** point)
{
    if (!point) return E_POINTER;
    *point = Find(riid);
    if (!*point) return CONNECT_E_NOCONNECTION;
    (*point)->AddRef();
    return S_OK;
}

ConnectionPoint& ConnectionPointContainer::Add(REFIID iid)
{
    // Adding an id twice returns the existing point, with its sinks intact.
    if (ConnectionPoint* p = Find(iid)) return *p;
    // Each point has its own allocation, so references returned earlier stay valid when the vector
    // grows.
    points_.push_back(std::make_unique<ConnectionPoint>(this, iid));
    return *points_.back();
}

ConnectionPoint* ConnectionPointContainer::Find(REFIID iid) const
{
    for (const auto& p : points_)
        if (p->Iid() == iid) return p.get();
    return nullptr;
}
