// The script object "CmdUI": what a command's DoUpdate handler gets while
// the framework updates a menu item or toolbar button of the command. It
// sets the element's text, check mark and enabled state. The element lives
// only for its update pass: afterwards the object is inert (its setters do
// nothing, its getters answer defaults), however long a script keeps it.
#pragma once

#include "platform/mfc/afxdisp.h"

class CCmdUI;

class CXCmdUI : public CCmdTarget {
    DECLARE_DYNAMIC(CXCmdUI)
public:
    // One reference, held by the creator. `commandSet` is the document
    // type's extension or ".main"; the cookie a copy of `parameter`.
    CXCmdUI(CCmdUI* cmdUI, LPCTSTR commandSet, const VARIANT* parameter);
    ~CXCmdUI() override;

    // Every object made for this element lets go of it: its pass is over.
    static void EndPass(CCmdUI* cmdUI);

    // Script members.
    BSTR GetType();
    VARIANT GetCookie();
    void SetCookie(const VARIANT& value);
    long GetCommandID();
    long GetIndex();
    void SetText(LPCTSTR text, const VARIANT& accelerator);
    void SetCheck(long state);
    void Enable(BOOL on);
    BSTR GetText();
    BOOL GetCheck();
    BOOL GetEnable();
    DECLARE_DISPATCH_MAP()

private:
    HMENU MenuHandle() const;
    CCmdUI* m_pCmdUI;
    CString m_strCommandSet;
    VARIANT m_cookie;
};
