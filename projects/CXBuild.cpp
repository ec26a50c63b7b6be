#include "projects/CXBuild.h"

#include "scripting/CBuildUnitType.h"
#include "scriptobjects/data/CXProperty.h"

#include "app/shared/ScriptParams.h"
#include "platform/com/comutil.h"

IMPLEMENT_DYNAMIC(CXBuild, CCmdTarget)

BEGIN_DISPATCH_MAP(CXBuild, CCmdTarget)
    DISP_PROPERTY_EX(CXBuild, "type", GetType, SetNotSupported, VT_BSTR)
    DISP_PROPERTY_EX(CXBuild, "name", GetName, SetNotSupported, VT_BSTR)
    DISP_PROPERTY_EX(CXBuild, "title", GetName, SetIgnored, VT_BSTR)
    DISP_PROPERTY_EX(CXBuild, "displayName", GetName, SetIgnored, VT_BSTR)
    DISP_PROPERTY_EX(CXBuild, "rootKeypath", GetRootKeypath, SetNotSupported, VT_BSTR)
    DISP_PROPERTY_EX(CXBuild, "packageType", GetPackageType, SetNotSupported, VT_BSTR)
    DISP_PROPERTY_EX(CXBuild, "options", GetOptions, SetOptions, VT_I4)
    DISP_FUNCTION(CXBuild, "isBuildable", IsBuildable, VT_BOOL, VTS_NONE)
    DISP_FUNCTION(CXBuild, "matchesType", MatchesType, VT_BOOL, VTS_BSTR)
    DISP_FUNCTION(CXBuild, "getScriptsFolder", GetScriptsFolder, VT_BSTR, VTS_NONE)
    DISP_FUNCTION(CXBuild, "getUserData", GetUserData, VT_VARIANT, VTS_VARIANT)
    DISP_FUNCTION(CXBuild, "getProperty", GetProperty, VT_VARIANT, VTS_BSTR VTS_VARIANT)
    DISP_FUNCTION(CXBuild, "setProperty", SetProperty, VT_BOOL, VTS_BSTR VTS_VARIANT)
    DISP_FUNCTION(CXBuild, "removeProperty", RemoveProperty, VT_VARIANT, VTS_BSTR)
END_DISPATCH_MAP()

CXBuild::CXBuild(CBuildUnitType* type) : m_type(type) { EnableAutomation(); }

CXBuild::~CXBuild()
{
    for (auto& [key, value] : m_properties) VariantClear(&value);
}

CString CXBuild::GetPropertyText(const CString& keypath)
{
    const auto it = m_properties.find(std::u16string(keypath.GetString()));
    return it == m_properties.end() ? CString() : CXProperty::TextOfStored(it->second);
}

BSTR CXBuild::GetType() { return AllocBstr(u"Build"); }

BSTR CXBuild::GetName()
{
    const CString root = m_type ? m_type->m_packageType : CString();
    return AllocBstr(GetPropertyText(root + u"\\build\\buildName").GetString());
}

BSTR CXBuild::GetRootKeypath() { return AllocBstr(m_type ? m_type->m_packageType.GetString() : u""); }

BSTR CXBuild::GetPackageType()
{
    const bool java = m_type && m_type->m_packageType.Find(u"java") >= 0;
    return AllocBstr(java ? u"Java" : u"NA");
}

long CXBuild::GetOptions() { return m_type ? static_cast<long>(m_type->m_flags) : 0; }

void CXBuild::SetOptions(long options)
{
    // The options belong to the type: every build of it sees the change.
    if (m_type) m_type->m_flags = static_cast<DWORD>(options);
}

BOOL CXBuild::IsBuildable() { return m_type && (m_type->m_flags & CBuildUnitType::kBuildable) ? TRUE : FALSE; }

BOOL CXBuild::MatchesType(LPCTSTR text)
{
    if (!m_type) return FALSE;
    const CString prefix = text ? text : u"";
    return m_type->m_name.Left(prefix.GetLength()).CompareNoCase(prefix) == 0 ? TRUE : FALSE;
}

BSTR CXBuild::GetScriptsFolder() { return AllocBstr(m_type ? m_type->m_scriptsFolder.GetString() : u""); }

VARIANT CXBuild::GetUserData(const VARIANT&)
{
    VARIANT out;
    VariantInit(&out);
    if (m_type) VariantCopy(&out, &m_type->m_targets);
    return out;
}

VARIANT CXBuild::GetProperty(LPCTSTR key, const VARIANT& defaultValue)
{
    VARIANT out;
    VariantInit(&out);
    const auto it = m_properties.find(key ? key : u"");
    if (it != m_properties.end())
        VariantCopy(&out, &it->second);
    else if (defaultValue.vt != VT_ERROR)
        VariantCopy(&out, &defaultValue);
    return out;
}

BOOL CXBuild::SetProperty(LPCTSTR key, const VARIANT& value)
{
    VARIANT& slot = m_properties[key ? key : u""];
    VariantClear(&slot);
    if (value.vt != VT_ERROR) VariantCopy(&slot, &value);
    return TRUE;
}

VARIANT CXBuild::RemoveProperty(LPCTSTR key)
{
    VARIANT out;
    VariantInit(&out);
    const auto it = m_properties.find(key ? key : u"");
    if (it == m_properties.end()) return out;
    out = it->second; // taken over, not copied
    m_properties.erase(it);
    return out;
}
