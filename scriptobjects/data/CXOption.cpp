/*
 * Keeps one named value as an automation object and stores it in archives. The object owns its
 * VARIANT: constructors and setters copy what comes in, the getter hands out a copy, and the
 * destructor clears the last one.
 */
#include "scriptobjects/data/CXOption.h"

#include "app/shared/ObjectsReadScope.h"
#include "app/shared/ScriptParams.h"
#include "scripting/objects/HostMemberTable.h"

#include "platform/mfc/CArchive.h"

IMPLEMENT_SERIAL(CXOption, CCmdTarget, 1)

const CLSID& CXOption::ClassId()
{
    static const CLSID id = {0x3C1B6E22, 0x5F0A, 0x4D8B, {0x9A, 0x61, 0x2E, 0x7C, 0x44, 0x53, 0x54, 0x08}};
    return id;
}

// The value goes through functions because a VARIANT needs a deep copy; name, flags and
// description map straight to their fields.
BEGIN_DISPATCH_MAP(CXOption, CCmdTarget)
    DISP_PROPERTY_EX(CXOption, "type", GetType, SetNotSupported, VT_BSTR)
    DISP_PROPERTY(CXOption, "name", m_strName, VT_BSTR)
    DISP_PROPERTY_EX(CXOption, "value", GetValueMember, SetValueMember, VT_VARIANT)
    DISP_PROPERTY(CXOption, "flags", m_nFlags, VT_I4)
    DISP_PROPERTY(CXOption, "description", m_strDescription, VT_BSTR)
END_DISPATCH_MAP()

namespace {
const bool kRegistered = (RegisterHostTarget(u"Option"), true);
} // namespace

CXOption::CXOption()
{
    // VariantCopy and VariantClear read the old type of their target, so it must be valid before
    // either runs.
    VariantInit(&m_value);
    EnableAutomation();
}

CXOption::CXOption(LPCTSTR name, const VARIANT& value, int flags, LPCTSTR description) : CXOption()
{
    m_strName = name ? name : u"";
    m_nFlags = flags;
    m_strDescription = description ? description : u"";
    VariantCopy(&m_value, &value);
}

CXOption::~CXOption() { VariantClear(&m_value); }

void CXOption::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_strName;
        WriteVariant(m_value, ar);
        ar << static_cast<int>(m_nFlags) << m_strDescription;
        return;
    }
    // Fields are read in the order they were written; the scope's table serves the objects inside
    // the value.
    ObjectsReadScope scope(ar);
    ar >> m_strName;
    VariantClear(&m_value);
    ReadVariant(ar, m_value, scope.Table());
    int flags = 0;
    ar >> flags >> m_strDescription;
    m_nFlags = flags;
}

BSTR CXOption::GetType()
{
    // Reading the type also records this object as the last one asked.
    g_pLastTypedObject = this;
    return AllocBstr(u"Option");
}

VARIANT CXOption::GetValueMember()
{
    // The caller owns the copy and clears it.
    VARIANT out;
    VariantInit(&out);
    VariantCopy(&out, &m_value);
    return out;
}

void CXOption::SetValueMember(const VARIANT& value)
{
    VariantClear(&m_value);
    VariantCopy(&m_value, &value);
}
