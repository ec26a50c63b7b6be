// The script object "Association": a key and a value, each any value, with
// an `info` value a producer attaches, a `sortValue` text that lists sort by
// before the key, and a free `name`. Maps hand out their entries as
// associations; the program hands one to a script to be filled (a click
// handler names a file and a line in it) and reads it back afterwards.
// Stored: name, key and value (info and sort value are not).
#pragma once

#include "app/shared/ArchiveStreamPersist.h"
#include "app/shared/VariantArchive.h"

#include "platform/mfc/afxdisp.h"

class CXAssociation : public CCmdTarget, public ScriptObjectLink {
    DECLARE_SERIAL(CXAssociation)
public:
    // One reference, held by the creator.
    CXAssociation();
    ~CXAssociation() override;

    const VARIANT& Key() const { return m_key; }
    const VARIANT& Value() const { return m_value; }
    const VARIANT& Info() const { return m_info; }
    // The key as text; empty when it has no text form.
    CString KeyText() const;
    // The value as an integer; `otherwise` when it has no integer form.
    int ValueInt(int otherwise) const;

    // The setters clear key and value first.
    void SetStrings(LPCTSTR key, LPCTSTR value);
    // The value a copy of `value`, or empty when null.
    void SetValue(LPCTSTR key, const VARIANT* value);
    void SetBool(LPCTSTR key, bool flag);
    // The value the object's dispatch (a reference added), when given.
    void SetObject(LPCTSTR key, CCmdTarget* object);
    void SetObjects(CCmdTarget* key, CCmdTarget* value);
    // Replaces only the info value.
    void SetInfoObject(CCmdTarget* object);

    void Serialize(CArchive& ar) override;
    IDispatch* GetLinkedDispatch() override { return GetIDispatch(FALSE); }
    // Stream persistence over Serialize.
    IUnknown* GetInterfaceHook(const void* iid) override { return m_persist.Answer(iid); }
    static const CLSID& ClassId();

    // Script members.
    BSTR GetType();
    VARIANT GetKey();
    void SetKey(const VARIANT& key);
    VARIANT GetValue();
    void SetValueMember(const VARIANT& value);
    VARIANT GetInfo();
    void SetInfo(const VARIANT& value);
    CString m_strName;
    CString m_strSortValue;
    DECLARE_DISPATCH_MAP()

private:
    void ClearKeyAndValue();
    VARIANT m_key;
    VARIANT m_value;
    VARIANT m_info;
    ArchiveStreamPersist m_persist{*this, ClassId()};
};
