// The framework's HTML view for editing: a view whose client area the
// browser control fills (child id 0xE900), which hands the control's focus
// on and follows the view's size, and which offers the editing operations
// on the control's page: the page's HTML set as a page to edit and read
// back, design mode, and the editing commands by id with their status. The
// view hears the control's events (BrowserEvents); a view deriving from it
// overrides those it needs.
#pragma once

#include "platform/html/BrowserEvents.h"
#include "platform/mfc/CView.h"

#include <string>
#include <string_view>

namespace vesk::html {
class WebBrowserControl;
}

class CHtmlEditView : public CView, public vesk::html::BrowserEvents {
    DECLARE_DYNAMIC(CHtmlEditView)
public:
    static constexpr UINT kControlId = 0xE900;

    // The hosted control: null before the window is made, after it is
    // destroyed, and without a display that shows pages.
    vesk::html::WebBrowserControl* GetControl() const { return m_pControl; }

    // Shows `html` as the page to edit standing for the file `path` (names
    // in it resolve against the file's folder; its scripts do not run).
    void SetDocumentHTML(std::u16string_view html, std::u16string_view path);
    // The page's serialised HTML; false without a page.
    bool GetDocumentHTML(std::u16string* html);
    // The page made editable or not; false without a page.
    bool SetDesignMode(bool on);
    // An editing command by id (copy 15, paste 26, select all 31, delete
    // 2007): S_OK, or the command target's refusal; E_FAIL without a control.
    long ExecCommand(unsigned id);
    // The command's status bits (supported 1, enabled 2); 0 without a control.
    unsigned QueryStatus(unsigned id);

    void OnDraw(CDC* pDC) override;

protected:
    CHtmlEditView() = default;
    ~CHtmlEditView() override = default;

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

protected:
    // The hosted control (GetControl).
    vesk::html::WebBrowserControl* m_pControl = nullptr;
};
