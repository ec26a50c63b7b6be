// The script object "Association": a key and a value, each any value. The
// program hands one to a script to be filled (a click handler names a file
// and a line in it) and reads it back afterwards.
#pragma once

#include "platform/mfc/afxdisp.h"

class CXAssociation : public CCmdTarget {
    DECLARE_DYNAMIC(CXAssociation)
public:
    // One reference, held by the creator.
    CXAssociation();
    ~CXAssociation() override;

    const VARIANT& Key() const { return m_key; }
    const VARIANT& Value() const { return m_value; }
    // The key as text; empty when it has no text form.
    CString KeyText() const;
    // The value as an integer; `otherwise` when it has no integer form.
    int ValueInt(int otherwise) const;

    // Script members.
    BSTR GetType();
    VARIANT GetKey();
    void SetKey(const VARIANT& key);
    VARIANT GetValue();
    void SetValue(const VARIANT& value);
    DECLARE_DISPATCH_MAP()

private:
    VARIANT m_key;
    VARIANT m_value;
};
