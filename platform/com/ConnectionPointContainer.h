// The connection points of an event source. It lives inside the source
// object and delegates its reference count to the object's IUnknown; the
// object hands it out from QueryInterface(IID_IConnectionPointContainer).
#pragma once

#include "platform/com/ConnectionPoint.h"

#include <memory>
#include <vector>

class ConnectionPointContainer final : public IConnectionPointContainer {
public:
    explicit ConnectionPointContainer(IUnknown* outer);
    ~ConnectionPointContainer() override;
    ConnectionPointContainer(const ConnectionPointContainer&) = delete;
    ConnectionPointContainer& operator=(const ConnectionPointContainer&) = delete;

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) override;
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** point) override;

    ConnectionPoint& Add(REFIID iid);
    ConnectionPoint* Find(REFIID iid) const;

private:
    IUnknown* outer_;
    std::vector<std::unique_ptr<ConnectionPoint>> points_;
};
