// An information panel: a docking bar that scripts make by name. Its key
// "InfoPanel:" + name is its window text, its bar name and its profile
// section. Its pages are the form panes scripts make in it and add as tabs.
#pragma once

#include "framework/docking/COXSizeControlBar.h"
#include "scriptobjects/ui/CSimpleTabViewContainer.h"

// Makes a form pane of a kind in the panel (lParam a FormRequest); answers
// the form, or 0 for a kind the panel does not make.
constexpr UINT UM_INFOPANEL_NEW_FORM = 35364;
// Adds a form made by the panel as its last page (lParam the form); answers
// the form, or 0 for anything else.
constexpr UINT UM_INFOPANEL_ADD_FORM = 35365;
// Brings the page lParam (0: the active page) forward; with wParam set the
// keyboard focus stays where it was, or goes to the page when it was active.
constexpr UINT UM_INFOPANEL_ACTIVATE_PANE = 35366;
// The page window at the index wParam (lParam 0), or the first whose text
// is the name lParam (letter case aside); 0 when none.
constexpr UINT UM_INFOPANEL_GET_PANE = 35369;
// Takes the page of the form lParam out of the panel and lets go of the
// reference the panel took when it was added.
constexpr UINT UM_INFOPANEL_REMOVE_PANE = 35370;
// lParam 5 shows the panel, anything else hides it.
constexpr UINT UM_INFOPANEL_SHOW = 35373;

struct FormRequest {
    CString name;
    CString kind; // "TreeForm", "ListForm", "ComboListForm", "ComboTreeForm"
    IUnknown* object = nullptr;
    CString path;
};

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
    CSimpleTabViewContainer& GetContainer() { return m_container; }
    // Takes every page out at shut-down, first to last; a page that is a
    // view of a document closes that document.
    virtual void CloseAllPanes();

protected:
    void OnLayoutChanged(int cx, int cy, BOOL bFloating, UINT nFlags) override;
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnDestroy();
    afx_msg LRESULT OnNewForm(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnAddForm(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnGetPane(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnActivatePane(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnRemovePane(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnShowPanel(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    CSimpleTabViewContainer m_container;
    CString m_strName;
    UINT m_nNextFormId = 1;
    // The forms added as pages, each with the reference the panel took.
    CPtrList m_forms;
    int m_nTabButtonsAreaWidth = 0;
};

// The panel the main window is showing, while it shows it.
extern CInfoPanel* g_pShowingInfoPanel;
