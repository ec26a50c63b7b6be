// The Favorites tab: the targets shown recently ("label - location", newest
// first, at most 30) in a history box, and the targets the user chose to
// keep in a list, both kept in HelpEngine.map.
#pragma once

#include "browser/help/HelpIndexCollection.h"
#include "mainframe/CZvComboBox.h"
#include "mainframe/CZvListBox.h"
#include "platform/mfc/CButton.h"
#include "platform/mfc/CStatic.h"
#include "platform/mfc/CWnd.h"

#include <string>
#include <vector>

class CInfoTab;

class CInfoTabFavoritesView : public CWnd {
public:
    static constexpr UINT kDisplayId = 1, kRemoveId = 2, kAddId = 3, kHistoryBoxId = 4, kListId = 5, kShowHistoryId = 6,
                          kEditId = 7;
    static constexpr size_t kHistoryLimit = 30;

    CInfoTabFavoritesView();
    ~CInfoTabFavoritesView() override;
    BOOL CreateView(CWnd* parent, UINT id, HFONT font);

    // A target just shown goes to the front of the history.
    void AddToHistory(const HelpIndexCollection::Target& target);
    // Keeps a target; one whose label (any letter case) is kept already
    // takes the new location instead of a second line.
    void AddFavorite(const HelpIndexCollection::Target& target);
    void RemoveFavorite(int line);
    const std::vector<HelpIndexCollection::Target>& Favorites() const { return m_favorites; }

    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT create);
    afx_msg void OnDestroy();
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnDisplay();
    afx_msg void OnShowHistory();
    afx_msg void OnAdd();
    afx_msg void OnRemove();
    afx_msg void OnEdit();
    afx_msg void OnListSelected();
    afx_msg LRESULT OnInfoRefresh(WPARAM, LPARAM lParam);
    afx_msg LRESULT OnFocusInput(WPARAM, LPARAM);
    afx_msg LRESULT OnListEnter(WPARAM, LPARAM);
    afx_msg LRESULT OnFocusControl(WPARAM, LPARAM control);
    DECLARE_MESSAGE_MAP()

private:
    void FillList();
    void Show(const HelpIndexCollection::Target& target);
    // The selected favourite's index, or -1.
    int SelectedFavorite() const;
    static bool Split(const std::u16string& line, HelpIndexCollection::Target& target);

    HFONT m_font = nullptr;
    int m_textHeight = 12;
    CStatic m_label;
    CZvComboBox m_historyBox;
    CButton m_display, m_showHistory, m_add, m_remove, m_edit;
    CZvListBox m_list;
    CInfoTab* m_collection = nullptr;
    std::vector<std::u16string> m_history;
    std::vector<HelpIndexCollection::Target> m_favorites;
};

// The Favorites view once it is made (null before and after).
extern CInfoTabFavoritesView* g_theFavoritesView;
