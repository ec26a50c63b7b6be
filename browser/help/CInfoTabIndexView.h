// The Index tab: a keyword box whose typing scrolls the keyword list to the
// first keyword not less than the text, over the list itself. What was
// typed is kept, newest first, in HelpEngine.map ("IndexHistoryList").
#pragma once

#include "mainframe/CZvComboBox.h"
#include "platform/mfc/CStatic.h"
#include "platform/mfc/CWnd.h"

#include <string>
#include <vector>

class CIndexList;
class CInfoTab;

class CInfoTabIndexView : public CWnd {
public:
    static constexpr UINT kKeywordBoxId = 100, kListId = 101;
    static constexpr size_t kHistoryLimit = 20;

    CInfoTabIndexView();
    ~CInfoTabIndexView() override;
    BOOL CreateView(CWnd* parent, UINT id, HFONT font, HFONT listFont);
    CIndexList* GetList() const { return m_list; }

    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT create);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnKeywordChanged();
    afx_msg void OnKeywordLostFocus();
    afx_msg LRESULT OnInfoRefresh(WPARAM, LPARAM lParam);
    afx_msg LRESULT OnListReload(WPARAM, LPARAM);
    afx_msg LRESULT OnFocusInput(WPARAM, LPARAM);
    afx_msg LRESULT OnInfoCommand(WPARAM, LPARAM lParam);
    afx_msg LRESULT OnForwardKeyDown(WPARAM key, LPARAM);
    afx_msg LRESULT OnFocusControl(WPARAM, LPARAM control);
    DECLARE_MESSAGE_MAP()

private:
    std::u16string BoxText() const;
    // The text to the front of the box and of the saved history.
    void Remember(const std::u16string& text);
    void LoadHistory();

    HFONT m_font = nullptr;
    HFONT m_listFont = nullptr;
    int m_textHeight = 12;
    CStatic m_label;
    CZvComboBox m_keywordBox;
    CIndexList* m_list = nullptr;
    std::vector<std::u16string> m_history;
};
