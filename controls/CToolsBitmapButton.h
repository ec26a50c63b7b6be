// The bitmap button of a project panel tab: it shows a bitmap read from a
// file or, failing that, the built-in tab picture, mapped to the current
// system colours and rebuilt when they change, with a tooltip. A press
// released outside the button makes its tab the panel's current one.
#pragma once

#include "platform/mfc/CBitmapButton.h"

class CToolsBitmapButton : public CBitmapButton {
    DECLARE_DYNCREATE(CToolsBitmapButton)
public:
    enum { IDB_DEFAULT = 294 };

    CToolsBitmapButton() = default;
    // The project panel gives each tab's button the tab's index.
    explicit CToolsBitmapButton(int commandId) : m_nCommandId(commandId) {}

    // A path that does not load as a bitmap falls back to the built-in
    // picture but is kept, so a colour change tries it again.
    void SetBitmapFile(LPCTSTR path);
    void SetBitmapResource(UINT id);

    INT_PTR OnToolHitTest(CPoint point, TTTOOLINFOW* pTI) const override;

    CString m_strBitmapFile;
    CString m_strToolTip;
    // The window that had the keyboard focus when the button was pressed.
    CWnd* m_pFocusWnd = nullptr;
    int m_nCommandId = 0;
    UINT m_nBitmapId = IDB_DEFAULT;

protected:
    void PreSubclassWindow() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    bool LoadFile();
};
