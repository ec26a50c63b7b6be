// The script object "Option": a named value with flags and a description,
// one choice of a list the user picks from (the drop-down rows of a
// property tree offer a list of options).
//
// Stored form: name, value, flags (32 bits), description.
#pragma once

#include "app/shared/ArchiveStreamPersist.h"
#include "app/shared/VariantArchive.h"

#include "platform/mfc/afxdisp.h"

class CXOption : public CCmdTarget, public ScriptObjectLink {
    DECLARE_SERIAL(CXOption)
public:
    // One reference, held by the creator; all empty.
    CXOption();
    // A copy of the value.
    CXOption(LPCTSTR name, const VARIANT& value, int flags, LPCTSTR description);
    ~CXOption() override;

    const CString& Name() const { return m_strName; }
    const VARIANT& Value() const { return m_value; }
    int Flags() const { return m_nFlags; }

    void Serialize(CArchive& ar) override;
    IDispatch* GetLinkedDispatch() override { return GetIDispatch(FALSE); }
    IUnknown* GetInterfaceHook(const void* iid) override { return m_persist.Answer(iid); }
    static const CLSID& ClassId();

    // Script members.
    BSTR GetType();
    VARIANT GetValueMember();
    void SetValueMember(const VARIANT& value);
    CString m_strName;
    long m_nFlags = 0;
    CString m_strDescription;
    DECLARE_DISPATCH_MAP()

private:
    VARIANT m_value;
    ArchiveStreamPersist m_persist{*this, ClassId()};
};
