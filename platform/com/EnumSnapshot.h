// An enumerator over a snapshot of items, shared by its clones. Used for
// IEnumVARIANT, IEnumConnections and IEnumConnectionPoints.
//
// Traits supplies: Interface, Item, static void Copy(Item& to, const Item&)
// (a copy the caller owns) and static void Free(Item&).
#pragma once

#include "platform/com/unknwn.h"

#include <atomic>
#include <memory>
#include <vector>

namespace vesk::com {

template <class Traits>
class EnumSnapshot final : public Traits::Interface {
public:
    using Interface = typename Traits::Interface;
    using Item = typename Traits::Item;

    // Owns the items. They are freed when the last enumerator sharing them goes away.
    struct Items {
        std::vector<Item> items;
        ~Items()
        {
            for (auto& i : items) Traits::Free(i);
        }
    };

    // The new enumerator starts with a count of 1, owned by the caller. position must not exceed
    // the number of items, or the subtraction in Skip would wrap.
    static Interface* Create(std::shared_ptr<Items> items, std::size_t position = 0)
    {
        return new EnumSnapshot(std::move(items), position);
    }

    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        if (riid == IID_IUnknown || riid == Interface::kIID) {
            *ppv = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        // The count is kept in a local because refs_ is gone after the delete.
        const ULONG n = --refs_;
        if (n == 0) delete this;
        return n;
    }

    HRESULT Next(ULONG celt, Item* out, ULONG* fetched) override
    {
        if (!out || (celt > 1 && !fetched)) return E_POINTER;
        ULONG n = 0;
        // With 5 items and position 3, asking for 4 copies 2, sets fetched to 2 and returns
        // S_FALSE.
        for (; n < celt && position_ < items_->items.size(); ++n, ++position_) Traits::Copy(out[n], items_->items[position_]);
        if (fetched) *fetched = n;
        return n == celt ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG celt) override
    {
        const std::size_t left = items_->items.size() - position_;
        // Compared with what is left rather than by adding first, so a huge celt cannot overflow
        // the position; it stops at the end.
        if (celt > left) {
            position_ = items_->items.size();
            return S_FALSE;
        }
        position_ += celt;
        return S_OK;
    }
    HRESULT Reset() override
    {
        position_ = 0;
        return S_OK;
    }
    // The clone shares the items and starts at the current position, then moves independently.
    HRESULT Clone(Interface** copy) override
    {
        if (!copy) return E_POINTER;
        *copy = Create(items_, position_);
        return S_OK;
    }

private:
    EnumSnapshot(std::shared_ptr<Items> items, std::size_t position) : items_(std::move(items)), position_(position) {}
    ~EnumSnapshot() override = default;

    std::atomic<ULONG> refs_{1};
    std::shared_ptr<Items> items_;
    std::size_t position_;
};

}  // namespace vesk::com
