// The Search tab: an expression searched by wild cards, Soundex or a regular
// expression (without or with letter case) over every keyword of the active
// subset on a worker thread; the targets found are listed as "label -
// location" and Display shows the one chosen. The method, the expressions
// typed and the last result are kept in HelpEngine.map.
#pragma once

#include "browser/help/HelpIndexCollection.h"
#include "mainframe/CZvComboBox.h"
#include "mainframe/CZvListBox.h"
#include "platform/mfc/CButton.h"
#include "platform/mfc/CStatic.h"
#include "platform/mfc/CWnd.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class CInfoTab;

class CInfoTabSearchView : public CWnd {
public:
    static constexpr UINT kExpressionBoxId = 1, kResultListId = 2, kSearchId = 3, kDisplayId = 4, kMethodBoxId = 5;
    static constexpr size_t kHistoryLimit = 20;

    CInfoTabSearchView();
    ~CInfoTabSearchView() override;
    BOOL CreateView(CWnd* parent, UINT id, HFONT font);

    // Starts a search of the expression by the method (a running one is
    // stopped and its result dropped).
    void StartSearch(const std::u16string& expression, int method);
    // Stops a running search and waits for its thread.
    void StopSearch();
    const std::vector<HelpIndexCollection::Target>& Results() const { return m_results; }

    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT create);
    afx_msg void OnDestroy();
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnSearch();
    afx_msg void OnDisplay();
    afx_msg void OnResultSelected();
    afx_msg void OnExpressionLostFocus();
    afx_msg LRESULT OnInfoRefresh(WPARAM, LPARAM lParam);
    afx_msg LRESULT OnListReload(WPARAM, LPARAM);
    afx_msg LRESULT OnFocusInput(WPARAM, LPARAM);
    afx_msg LRESULT OnSearchDone(WPARAM generation, LPARAM lParam);
    afx_msg LRESULT OnInfoCommand(WPARAM, LPARAM lParam);
    afx_msg LRESULT OnForwardKeyDown(WPARAM key, LPARAM);
    afx_msg LRESULT OnListEnter(WPARAM, LPARAM);
    afx_msg LRESULT OnDocumentsUpdate(WPARAM, LPARAM);
    afx_msg LRESULT OnFocusControl(WPARAM, LPARAM control);
    DECLARE_MESSAGE_MAP()

private:
    struct Job {
        std::atomic<bool> stop{false};
        std::vector<HelpIndexCollection::Target> results;
    };
    void ShowResults(bool searched);
    void Remember(const std::u16string& text);
    std::u16string ExpressionText() const;
    void SaveResults() const;
    void LoadResults();

    HFONT m_font = nullptr;
    int m_textHeight = 12;
    CStatic m_methodLabel, m_expressionLabel;
    CZvComboBox m_methodBox, m_expressionBox;
    CButton m_displayButton, m_searchButton;
    CZvListBox m_resultList;
    int m_method = 0;
    CInfoTab* m_collection = nullptr;
    std::vector<std::u16string> m_history;
    std::vector<HelpIndexCollection::Target> m_results;
    std::shared_ptr<Job> m_job;
    std::thread m_thread;
    unsigned m_generation = 0;
};
