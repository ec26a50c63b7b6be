// The script object "WebEdit": a page's handle on the web-edit view that
// shows it (its editor window) or on an HTML view. Through it a script opens
// popup text editors over the view, whose text it fills and takes back
// through callbacks, shows, hides and closes them, and closes the view's
// window. It keeps window handles only: every member first checks that its
// window still lives and answers empty, false or nothing otherwise.
#pragma once

#include "platform/base/CString.h"
#include "platform/mfc/afxdisp.h"

class CWebEdit;

class CXWebEdit : public CCmdTarget {
    DECLARE_DYNAMIC(CXWebEdit)
public:
    CXWebEdit();
    ~CXWebEdit() override;

    // Binds the object to a web-edit view (leaving the one it had) and takes
    // the view's serial number as its signature.
    void SetEditorWindow(CWebEdit* view);
    // Binds it to an HTML view.
    void SetHtmlWindow(CWnd* view);
    // The views call this when they go away: both windows are forgotten.
    void ReleaseEditor();

    // The editor window while it lives, else null.
    CWebEdit* EditorWindow() const;
    HWND EditorHandle() const;
    HWND HtmlHandle() const;

    CString m_strSignature;

    const DispatchTable* GetDispatchTable() const override;
    static const DispatchTable& GetThisDispatchTable();

private:
    void Attach(HWND window);
    void Detach(HWND window);

    CWebEdit* m_pEditorWindow = nullptr;
    HWND m_hwndEditor = nullptr;
    CWnd* m_pHtmlWindow = nullptr;
    HWND m_hwndHtml = nullptr;
};
