// The window list of Window/More Windows...: every visible editor window
// with its name and path ("*" marks unsaved ones); the selected windows are
// activated, saved or closed from here. Its placement is remembered.
//
// It also counts windows: the number of a view's frame among its document's
// frames (the child frames number their titles by it) and the number of
// frames a document has.
#pragma once

#include "controls/CKeyListCtrl.h"
#include "controls/CResize.h"

#include "platform/mfc/CDialog.h"

class CDocument;
class CView;

class CWindowsDialog : public CDialog {
    DECLARE_DYNAMIC(CWindowsDialog)
public:
    enum {
        IDD = 259,
        IDC_LIST = 1274,
        IDC_ACTIVATE = 1275,
        IDC_SAVE = 1276,
        IDC_CLOSE = 1277,
    };
    static constexpr UINT UM_DIALOG_FOCUS_CONTROL = WM_APP + 2591;
    static constexpr LPCTSTR kSection = u"Dialog:WindowList";

    explicit CWindowsDialog(CWnd* pParent = nullptr);
    ~CWindowsDialog() override;

    // 1 for the first frame of the view's document, 2 for the second...:
    // the distinct parent frames of the document's views up to the view.
    static int CountViewFrameIndex(CView* view);
    // The distinct parent frames of the document's views.
    static int CountDocumentFrames(CDocument* doc);
    // The row text of a view: file name (or the window's text without a
    // document), "(n)" for its frame's number past 1, "*" when unsaved.
    static CString DisplayName(CView* view);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* info);
    afx_msg LRESULT OnFocusControl(WPARAM, LPARAM);
    afx_msg void OnActivate();
    afx_msg void OnSave();
    afx_msg void OnCloseWindows();
    afx_msg void OnListChanged(NMHDR* header, LRESULT* result);
    afx_msg void OnListSelectionChanged();
    afx_msg LRESULT OnKeyListSelectionChanged(WPARAM, LPARAM);
    afx_msg LRESULT OnListDefaultAction(WPARAM, LPARAM);
    afx_msg LRESULT OnForwardKeyDown(WPARAM wParam, LPARAM);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    HWND List() const;
    CView* RowView(int row) const;
    void SetRowTexts(int row, const CString& name, const CString& path);
    void UpdateButtons();

    CResize m_resize;
    CKeyListCtrl m_list;
    // The key filter window the program had before this dialog took it.
    HWND m_hOldKeyFilter = nullptr;
};
