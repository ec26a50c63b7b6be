// The script object "Build": one build of a registered build type, with its
// own option values by keypath ("java\build\buildName"). A build made for a
// type (as the type's initialiser gets it) has no values of its own yet.
#pragma once

#include "platform/mfc/afxdisp.h"

#include <map>
#include <string>

class CBuildUnitType;

class CXBuild : public CCmdTarget {
    DECLARE_DYNAMIC(CXBuild)
public:
    // One reference, held by the creator; the type is not owned.
    explicit CXBuild(CBuildUnitType* type);
    ~CXBuild() override;

    CBuildUnitType* GetBuildType() const { return m_type; }
    // The text of an own value (the value of a Property object), or empty.
    CString GetPropertyText(const CString& keypath);

    // Script members.
    BSTR GetType();
    BSTR GetName();
    void SetIgnored(LPCTSTR) {}
    BSTR GetRootKeypath();
    BSTR GetPackageType();
    long GetOptions();
    void SetOptions(long options);
    BOOL IsBuildable();
    BOOL MatchesType(LPCTSTR text);
    BSTR GetScriptsFolder();
    VARIANT GetUserData(const VARIANT&);
    VARIANT GetProperty(LPCTSTR key, const VARIANT& defaultValue);
    BOOL SetProperty(LPCTSTR key, const VARIANT& value);
    VARIANT RemoveProperty(LPCTSTR key);
    DECLARE_DISPATCH_MAP()

private:
    CBuildUnitType* m_type;
    std::map<std::u16string, VARIANT> m_properties;
};
