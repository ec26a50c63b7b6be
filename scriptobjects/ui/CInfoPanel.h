// An information panel: a docking bar that scripts make by name. Its key
// "InfoPanel:" + name is its window text, its bar name and its profile
// section. The tabs it shows are added by the scripts that own it.
#pragma once

#include "framework/docking/COXSizeControlBar.h"

class CInfoPanel : public COXSizeControlBar {
    DECLARE_DYNAMIC(CInfoPanel)
public:
    static constexpr LPCTSTR kKeyPrefix = u"InfoPanel:";

    explicit CInfoPanel(LPCTSTR key);
    ~CInfoPanel() override;

    // Creates the bar's window as a child of `parent` at `rect` with the bar
    // id; false when the window could not be made.
    BOOL CreateBar(CWnd* parent, const CRect& rect, UINT id);

    const CString& GetName() const { return m_strName; }
    int GetTabButtonsAreaWidth() const { return m_nTabButtonsAreaWidth; }
    void SetTabButtonsAreaWidth(int width) { m_nTabButtonsAreaWidth = width; }

private:
    CString m_strName;
    int m_nTabButtonsAreaWidth = 0;
};

// The panel the main window is showing, while it shows it.
extern CInfoPanel* g_pShowingInfoPanel;
