// The frame of a popup text editor: a small captioned, sizable window over
// the main window whose one child is the editor view (child 59397). Closing
// it hands a changed text to the page's save callback first.
#pragma once

#include "platform/mfc/CFrameWnd.h"
#include "platform/com/oaidl.h"

class CDocTemplate;
class CSourceEdit;
class CWebEdit;

constexpr UINT kPopupEditorViewId = 59397;

class CPopupFrameWnd : public CFrameWnd {
    DECLARE_DYNCREATE(CPopupFrameWnd)
public:
    CPopupFrameWnd() = default;

    // Opens a popup editor of the template's type titled `title` at
    // `screenRect` over the main window: its document, the mini editor view
    // the template's view class chooses, filled by the load callback. The
    // frame joins the owner's popup frames. The view, null when no window
    // could be made.
    static CSourceEdit* Open(CDocTemplate* docTemplate, LPCTSTR title, BOOL readOnly, const CRect& screenRect,
                             CWebEdit* owner, const VARIANT& load, const VARIANT& save, const VARIANT& data);
    // What a script asks for when it opens a popup editor over a page's
    // view: the file type (an extension, with or without its dot), the
    // title, whether the text may only be read, the rectangle in the view's
    // client area, and the callbacks with their data. The sender keeps it.
    struct OpenRequest {
        CString fileType;
        CString title;
        BOOL readOnly = FALSE;
        CRect rect;
        CWebEdit* owner = nullptr;
        HWND ownerWindow = nullptr;
        const VARIANT* load = nullptr;
        const VARIANT* save = nullptr;
        const VARIANT* data = nullptr;
        // The answer: the popup view's Editor object, one reference for the
        // sender; null when nothing opened.
        IDispatch* editor = nullptr;
    };
    // On the main window's thread: opens the request's popup editor when the
    // main window knows a template of the type and the owner's window still
    // lives. True when it opened.
    static bool OpenFor(OpenRequest& request);

    // The mini editor view class for a template's view class name.
    static CRuntimeClass* MiniViewClassFor(const char* viewClassName);

    // The editor view of the popup frame that is active, null when none is.
    static CWnd* ActivePopupEditor();

    CWnd* GetEditorView() const { return GetDlgItem(kPopupEditorViewId); }

protected:
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnClose();
    afx_msg void OnDestroy();
    afx_msg void OnContextMenu(CWnd*, CPoint) {}
    DECLARE_MESSAGE_MAP()
};
