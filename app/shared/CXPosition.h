// The script object "Position": where an iteration over a list, a map, a map
// file or an index file stands. A position names its target (a list node, or
// the key of the next map entry) and the container that made it; it holds no
// reference to either. The container is reached through a shared owner
// record that the container clears when it goes, so a position that outlives
// its container, or whose target was removed, is simply not valid: it never
// reaches freed memory.
#pragma once

#include "app/shared/VariantArchive.h"

#include "platform/base/CString.h"
#include "platform/mfc/afxdisp.h"

#include <cstdint>
#include <memory>

class CXPosition;

// A container that hands out positions.
class PositionContainer {
public:
    // Whether the position's target is still part of this container.
    virtual bool HasPositionTarget(const CXPosition& position) const = 0;

protected:
    ~PositionContainer() = default;
};

// The record a container shares with its positions; the container sets
// `container` to null before it goes.
struct PositionOwner {
    PositionContainer* container = nullptr;
};
using PositionOwnerRef = std::shared_ptr<PositionOwner>;

class CXPosition : public CCmdTarget, public ScriptObjectLink {
    DECLARE_SERIAL(CXPosition)
public:
    // No position (one reference, held by the creator).
    CXPosition();
    // On a node of a list: `node` and its generation tell the node apart
    // from a later one in the same memory.
    CXPosition(const PositionOwnerRef& owner, void* node, std::uint64_t generation);
    // On the entry of a map whose key is given (the next one to hand out).
    CXPosition(const PositionOwnerRef& owner, const CString& key);

    // Not empty, its container still there and its target still in it.
    bool IsValid() const;
    // Valid and made by this container.
    bool IsValidFor(const PositionContainer* container) const;

    void* Node() const { return m_node; }
    std::uint64_t Generation() const { return m_generation; }
    void SetNode(void* node, std::uint64_t generation)
    {
        m_node = node;
        m_generation = node ? generation : 0;
    }
    bool HasKey() const { return m_hasKey; }
    const CString& Key() const { return m_key; }
    void SetKey(const CString& key)
    {
        m_key = key;
        m_hasKey = true;
    }
    void ClearKey()
    {
        m_key.Empty();
        m_hasKey = false;
    }
    // An index position (solutions, index files): a number, 0 for none.
    void SetIndex(std::uint64_t index) { SetNode(nullptr, 0), m_index = index; }
    std::uint64_t Index() const { return m_index; }
    void SetOwner(const PositionOwnerRef& owner) { m_owner = owner; }

    // Stores nothing.
    void Serialize(CArchive& ar) override;
    IDispatch* GetLinkedDispatch() override { return GetIDispatch(FALSE); }

    // Script members.
    BSTR GetType();
    BOOL GetValid();
    LPDISPATCH Clone();
    DECLARE_DISPATCH_MAP()

private:
    PositionOwnerRef m_owner;
    void* m_node = nullptr;
    std::uint64_t m_generation = 0;
    std::uint64_t m_index = 0;
    CString m_key;
    bool m_hasKey = false;
};
