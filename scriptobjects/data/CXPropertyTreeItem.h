// The script object "PropertyTreeItem": one option of a property tree, with
// its kind (label, check box, combo box, edit, radio group, radio button),
// the links that place it in the tree (first child and next sibling, by
// keypath), the texts shown for it, the option bits of the property made
// from it, its value and script data. The tree dialog keeps one on/off bit
// per tree depth in the state mask.
//
// Stored form (class schema 7): keypath, next keypath, child keypath, label,
// info, kind, state mask, options, data, value, cookie, value format. Older
// schemas are read too: 1 stops after the state mask, 2 to 5 carry two more
// texts after it, 4 and 5 a third value after the value, 6 has no value
// format. The inherit keypath is never stored.
#pragma once

#include "app/shared/ArchiveStreamPersist.h"
#include "app/shared/VariantArchive.h"

#include "platform/mfc/afxdisp.h"

class CXPropertyTreeItem : public CCmdTarget, public ScriptObjectLink {
    DECLARE_SERIAL(CXPropertyTreeItem)
public:
    enum Kind : int { kLabel = 0, kCheckBox = 2, kComboBox = 4, kEdit = 6, kRadioGroup = 8, kRadioButton = 13 };

    // One reference, held by the creator; state mask all ones, value format "%s".
    CXPropertyTreeItem();
    ~CXPropertyTreeItem() override;

    int m_kind = kLabel;
    DWORD m_stateMask = 0xFFFFFFFF;
    DWORD m_options = 0;
    CString m_keypath;
    CString m_nextKeypath;
    CString m_childKeypath;
    CString m_cookie;
    CString m_inheritKeypath;
    CString m_label;
    CString m_info;
    CString m_valueFormat{u"%s"};
    VARIANT m_value;
    VARIANT m_data;

    // A check box or radio button is checked when its value has text.
    bool IsChecked() const;
    void SetValue(const VARIANT& value);
    void SetValueText(LPCTSTR text);
    void SetData(const VARIANT& data);

    void Serialize(CArchive& ar) override;
    IDispatch* GetLinkedDispatch() override { return GetIDispatch(FALSE); }
    IUnknown* GetInterfaceHook(const void* iid) override { return m_persist.Answer(iid); }
    static const CLSID& ClassId();

    // Script members.
    BSTR GetLabelMember();
    void SetLabelMember(LPCTSTR text);
    BSTR GetInfoMember();
    void SetInfoMember(LPCTSTR text);
    BSTR GetKeypathMember();
    BSTR GetNextKeypathMember();
    BSTR GetChildKeypathMember();
    long GetOptionsMember();
    void SetOptionsMember(long options);
    VARIANT GetDataMember();
    void SetDataMember(const VARIANT& data);
    BSTR GetTypeMember();
    BSTR GetCookieMember();
    void SetCookieMember(LPCTSTR text);
    VARIANT GetValueMember();
    void SetValueMember(const VARIANT& value);
    BSTR GetValueFormatMember();
    void SetValueFormatMember(LPCTSTR text);
    DECLARE_DISPATCH_MAP()

private:
    ArchiveStreamPersist m_persist{*this, ClassId()};
};
