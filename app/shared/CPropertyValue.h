// The request record of the property messages between script threads and
// the user-interface thread: a name and a value. The sender owns it.
#pragma once

#include "platform/base/CString.h"
#include "platform/com/oaidl.h"
#include "platform/com/oleauto.h"

struct CPropertyValue {
    CString m_name;
    VARIANT m_value;
    CPropertyValue() { VariantInit(&m_value); }
    explicit CPropertyValue(LPCTSTR name) : m_name(name) { VariantInit(&m_value); }
    ~CPropertyValue() { VariantClear(&m_value); }
    CPropertyValue(const CPropertyValue&) = delete;
    CPropertyValue& operator=(const CPropertyValue&) = delete;
};
