// The workspace panel's information tab: the active-subset box of the help
// index collection over a tab strip with its five views (Documents,
// Contents, Index, Search, Favorites). It owns the collection, which a
// loader thread reads at start-up and hands over by a posted message.
#pragma once

#include "browser/help/HelpIndexCollection.h"
#include "mainframe/CZvComboBox.h"
#include "platform/mfc/CStatic.h"
#include "platform/mfc/CTabCtrl.h"
#include "platform/mfc/CWnd.h"
#include "projects/IInfoTab.h"

#include <memory>
#include <string>
#include <thread>
#include <vector>

class CIndexList;
class CTreeCtrl;
class CXList;

class CInfoTab : public CWnd, public IInfoTab {
public:
    static constexpr int kViewCount = 5;
    static constexpr UINT kSubsetBoxId = 9999, kTabStripId = 1000;

    CInfoTab();
    ~CInfoTab() override;

    // Makes the tab as a hidden child "INFOTAB"; the maker the workspace
    // panel is handed.
    static CWnd* Make(CWnd* parent, UINT id);
    BOOL CreateTab(CWnd* parent, UINT id);

    // Starts the loader thread (once); it reads the index folder (the
    // documents folder) and the cache in the data folder.
    void StartLoading();
    bool IsLoaded() const { return m_loaded; }
    const HelpIndexCollection& Collection() const { return m_collection; }
    CIndexList* GetIndexList() const { return m_indexList; }

    // The tree of the Contents ("Contents") or Documents ("Documents")
    // view, for item paths of "Info/Contents" and "Info/Documents"; null for
    // other parts.
    CTreeCtrl* GetPageTree(LPCTSTR part) const;
    void SelectTab(int index);
    void SelectTabByName(LPCTSTR name) override;
    void StopWork(std::vector<DWORD>* threadIds) override;
    void BroadcastToViews(LPARAM lParam);
    int GetCurrentTab() const { return m_currentTab; }

    // The entry's targets to the target-list script.
    void ShowEntry(uint32_t entry);
    // Every target of the keyword in the active subset to the target-list
    // script: 1 when there were targets and the script was called.
    int ShowKeyword(const std::u16string& keyword);
    // A new list of the keyword's targets (associations of label and location).
    CXList* LookupKeyword(const std::u16string& keyword) const;
    // Hands targets to the target-list script with the word first; false
    // when there are none or the script is missing.
    bool ShowTargets(const std::u16string& word, const std::vector<HelpIndexCollection::Target>& targets);
    // The same for a script on any thread: the loaded tab answers on its
    // own thread (null / 0 before the load).
    static int ShowKeywordFromAnyThread(const std::u16string& keyword);
    static CXList* LookupKeywordFromAnyThread(const std::u16string& keyword);

    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT create);
    afx_msg void OnDestroy();
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnShowWindow(BOOL show, UINT status);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnTabChange(NMHDR* header, LRESULT* result);
    afx_msg LRESULT OnInfoCommand(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnInfoRefresh(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnScriptRequest(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void Layout(int cx, int cy);
    void OnSubsetChanged();

    HelpIndexCollection m_collection;
    std::thread m_loader;
    std::vector<CString> m_loaderOutput;
    bool m_loaded = false;
    HFONT m_font = nullptr;
    HFONT m_viewFont = nullptr;
    int m_textHeight = 12;
    CStatic m_subsetLabel;
    CZvComboBox m_subsetBox;
    CTabCtrl m_tabStrip;
    int m_currentTab = -1;
    CWnd* m_views[kViewCount] = {};
    CIndexList* m_indexList = nullptr;
};
