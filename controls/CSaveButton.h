// The OK button of a save dialog: a name typed without an extension gets
// the extension of the selected file type before the dialog reads it.
#pragma once

#include "platform/mfc/CButton.h"

class CSaveButton : public CButton {
    DECLARE_DYNAMIC(CSaveButton)
public:
    CSaveButton() = default;

    // The extension to add, without its dot; empty adds only the dot.
    void SetExtension(LPCTSTR extension) { m_strExtension = extension ? extension : u""; }
    const CString& GetExtension() const { return m_strExtension; }
    // The name as last read from the file-name box, completed.
    const CString& GetTypedName() const { return m_strTypedName; }

    // Reads the parent dialog's file-name box (g_nFileDialogNameControl) and,
    // when the name has no extension or ends in its dot, completes it there.
    void CompleteTypedName();

protected:
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    CString m_strExtension;
    CString m_strTypedName;
};
