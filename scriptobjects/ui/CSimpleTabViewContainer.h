// The tab container of an information panel. A script may name a function
// to hear about the user's tab changes: at every change of the active page
// the main window is asked (by a posted message) to call it with the page's
// script object; never while the program shuts down, never for a page
// that was active already.
#pragma once

#include "framework/tabs/COXTabViewContainer.h"

#include <mutex>

struct IDispatch;

class CSimpleTabViewContainer : public COXTabViewContainer {
    DECLARE_DYNAMIC(CSimpleTabViewContainer)
public:
    CSimpleTabViewContainer() = default;
    ~CSimpleTabViewContainer() override;

    BOOL SetActivePageIndex(int index) override;
    // The row of four scroll buttons and the tab buttons along the bottom,
    // the page above it: no scroll bars, splitter or size box.
    void CalcLayout() override;
    void UpdateScrollStyle(DWORD bits, BOOL force) override;
    void TakeOverPageScrollBars() override;

    // The function with one reference for the caller, or null. Any thread.
    IDispatch* OnChangeTab() const;
    // Keeps a reference to the function (null: none) and lets the old one go.
    void SetOnChangeTab(IDispatch* function);

private:
    mutable std::mutex m_lock;
    IDispatch* m_onChangeTab = nullptr;
};
