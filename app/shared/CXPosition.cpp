/*
 * Records where an iteration stands and asks the owning container whether that place still exists.
 * Validity is worked out afresh on each call through the shared owner record, so removing the
 * target or the container needs no update of the positions themselves.
 */
#include "app/shared/CXPosition.h"

#include "app/shared/ScriptParams.h"

#include "platform/mfc/CArchive.h"

IMPLEMENT_SERIAL(CXPosition, CCmdTarget, 1)

BEGIN_DISPATCH_MAP(CXPosition, CCmdTarget)
    DISP_PROPERTY_EX(CXPosition, "valid", GetValid, SetNotSupported, VT_BOOL)
    DISP_PROPERTY_EX(CXPosition, "type", GetType, SetNotSupported, VT_BSTR)
    DISP_FUNCTION(CXPosition, "clone", Clone, VT_DISPATCH, VTS_NONE)
END_DISPATCH_MAP()

CXPosition::CXPosition() { EnableAutomation(); }

CXPosition::CXPosition(const PositionOwnerRef& owner, void* node, std::uint64_t generation)
    : m_owner(owner), m_node(node), m_generation(node ? generation : 0)
{
    EnableAutomation();
}

CXPosition::CXPosition(const PositionOwnerRef& owner, const CString& key) : m_owner(owner), m_key(key), m_hasKey(true)
{
    EnableAutomation();
}

bool CXPosition::IsValid() const
{
    // Index 0 counts as no index, so a position without node, key or index is empty.
    if (!m_node && !m_hasKey && !m_index) return false;
    // The null check must come before the virtual call, since the record can outlive its
    // container.
    if (!m_owner || !m_owner->container) return false;
    return m_owner->container->HasPositionTarget(*this);
}

bool CXPosition::IsValidFor(const PositionContainer* container) const
{
    return container && m_owner && m_owner->container == container && IsValid();
}

void CXPosition::Serialize(CArchive&) {}

BSTR CXPosition::GetType()
{
    g_pLastTypedObject = this;
    return AllocBstr(u"Position");
}

BOOL CXPosition::GetValid() { return IsValid(); }

LPDISPATCH CXPosition::Clone()
{
    // The copy shares the owner record, so both lose validity together when the container goes,
    // but each then moves independently.
    auto* copy = new CXPosition;
    copy->m_owner = m_owner;
    copy->m_node = m_node;
    copy->m_generation = m_generation;
    copy->m_index = m_index;
    copy->m_key = m_key;
    copy->m_hasKey = m_hasKey;
    return copy->GetIDispatch(FALSE);
}
