// The list of a popup list: a one-column report list view that a script
// fills with values and shows next to a point (in a CPopup). The user picks
// a row with the keys, by typing the start of its text, or with the mouse;
// the pick is posted to the main window, which runs the script's notify
// script with the owner object and the picked value.
//
// Every popup list alive is in one program-wide list, newest last: a new
// list hides the newest one before it, and a list going away shows the
// newest one that is left.
#pragma once

#include "languages/views/popup/IPopupCtrlEvent.h"

#include "platform/base/CString.h"
#include "platform/com/oaidl.h"
#include "platform/mfc/CListCtrl.h"

#include <vector>

class CImageList;
class CXList;
class CXPoint;

class CPopupListBox : public CListCtrl {
    DECLARE_DYNAMIC(CPopupListBox)
public:
    // The notify script and the owner object (an Editor, may be null; a
    // reference is held) are what a pick reports; `typedPrefix` is what the
    // user is taken to have typed already.
    CPopupListBox(LPCTSTR notifyScript, IDispatch* owner, LPCTSTR typedPrefix);
    ~CPopupListBox() override;

    // What a script asks for: where (screen), how big, the values and
    // their images. `size` (may be null) receives the size the list took
    // when it sizes itself.
    struct Request {
        CPoint at;
        CXPoint* size = nullptr;
        const CXList* items = nullptr;
        CString notifyScript;
        CString typedPrefix;
        const VARIANT* images = nullptr; // a bitmap resource number; empty: the member images
        IDispatch* owner = nullptr;
        CWnd* parent = nullptr;          // the main window
    };
    // Makes, fills, sizes and shows a popup list; null when there is nothing
    // to show or it could not be shown.
    static CPopupListBox* ShowFor(const Request& request);

    // A row showing `text` with image `image` (-1 none) that stands for a
    // copy of `value`; its index, -1 when refused.
    int AddValue(LPCTSTR text, int image, const VARIANT& value);
    // The value of a row, null past the rows.
    const VARIANT* GetValue(int item) const;
    int GetSelectedIndex() const;
    // Selects and focuses the row and scrolls it into view.
    void SelectIndex(int item);
    // The first row whose text starts with `prefix` (without case), -1 none.
    int FindPrefix(const CString& prefix) const;
    // The list's small images; the list owns them.
    void SetOwnedImageList(CImageList* images);
    const CString& GetTypedPrefix() const { return m_strTypedPrefix; }
    int GetChosenIndex() const { return m_xPopupCtrlEvent.m_nChosen; }
    IPopupCtrlEvent* GetSink() { return &m_xPopupCtrlEvent; }

    // The popup lists alive, newest last.
    static const std::vector<CPopupListBox*>& OpenLists();

    // The image of a row for a Token of the kind and attribute bits; -1 none.
    static int TokenImage(const CString& tokenType, long attributes);

    class XPopupCtrlEvent : public IPopupCtrlEvent {
    public:
        XPopupCtrlEvent(CPopupListBox& list, LPCTSTR notifyScript, IDispatch* owner);
        ~XPopupCtrlEvent() override;
        BOOL OnInit() override;
        void OnShow() override;
        void OnClose(int result) override;
        int OnKeyDown(UINT key, UINT repeatCount, UINT flags) override;
        int OnChar(UINT ch, UINT repeatCount, UINT flags) override;
        int OnLButtonDown(UINT flags, int x, int y) override;
        int OnLButtonUp(UINT flags, int x, int y) override;
        IPopupCtrlEvent* GetSinkFor(HWND) override { return nullptr; }

        int m_nChosen = -1;
        CString m_strNotifyScript;
        IDispatch* m_pOwner = nullptr; // one reference held

    private:
        // Selects the first row matching the typed prefix unless it is
        // the selected one already.
        void SelectPrefixMatch();
        CPopupListBox& m_list;
    };
    XPopupCtrlEvent m_xPopupCtrlEvent;

    CString m_strTypedPrefix;
    CImageList* m_pImageList = nullptr;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg LRESULT OnPopupShow(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPopupHide(WPARAM wParam, LPARAM lParam);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    std::vector<VARIANT*> m_values; // one per row, in row order
};
