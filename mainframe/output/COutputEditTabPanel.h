// The output editor of one page of the output panel's tab container. Its
// scroll bars are the container's shared ones: any page may read them, only
// the active page sets them.
#pragma once

#include "mainframe/output/COutputEditPanel.h"

class COXTabViewContainer;
class CScrollBar;

class COutputEditTabPanel : public COutputEditPanel {
    DECLARE_DYNCREATE(COutputEditTabPanel)
public:
    COutputEditTabPanel() = default;

    void SetContainer(COXTabViewContainer* container) { m_pContainer = container; }
    COXTabViewContainer* GetContainer() const { return m_pContainer; }
    // Whether this editor is the container's active page.
    bool IsActivePage() const;

    int SetViewScrollInfo(int bar, LPSCROLLINFO info, BOOL redraw) override;
    BOOL GetViewScrollInfo(int bar, LPSCROLLINFO info, UINT mask) override;
    int SetViewScrollPos(int bar, int position, BOOL redraw) override;
    int GetViewScrollPos(int bar) override;
    int GetViewScrollLimit(int bar) override;

private:
    CScrollBar* SharedBar(int bar) const;
    COXTabViewContainer* m_pContainer = nullptr;
};
