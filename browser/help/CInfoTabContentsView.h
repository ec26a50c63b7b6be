// The Contents tab: each index file of the active subset as a book tree,
// read one level at a time as books are opened. Opening a topic (double
// click, Enter, Alt+click) hands its target to the target-list script.
#pragma once

#include "platform/mfc/CTreeCtrl.h"
#include "platform/mfc/CWnd.h"

#include <vector>

class CInfoTab;

class CInfoTabContentsView : public CWnd {
public:
    static constexpr UINT kTreeId = 1;

    CInfoTabContentsView();
    ~CInfoTabContentsView() override;
    BOOL CreateView(CWnd* parent, UINT id, HFONT font);
    CTreeCtrl& GetTree() { return m_tree; }
    // Shows the target of the topic item (nothing for a book).
    void OpenTopic(HTREEITEM item);

    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT create);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnItemExpanding(NMHDR* header, LRESULT* result);
    afx_msg void OnDoubleClick(NMHDR* header, LRESULT* result);
    afx_msg LRESULT OnInfoRefresh(WPARAM, LPARAM lParam);
    afx_msg LRESULT OnListReload(WPARAM, LPARAM);
    afx_msg LRESULT OnFocusInput(WPARAM, LPARAM);
    afx_msg LRESULT OnFocusControl(WPARAM, LPARAM control);
    DECLARE_MESSAGE_MAP()

private:
    struct Node {
        unsigned file = 0;
        const void* book = nullptr; // the list of a book not read yet
        long item = -1;             // a topic's item
        bool read = false;
    };
    void Fill();
    // Inserts the nodes of a book below the parent.
    void InsertNodes(HTREEITEM parent, unsigned file, const void* book);
    HTREEITEM InsertNode(HTREEITEM parent, const std::u16string& label, Node node, bool hasChildren);

    HFONT m_font = nullptr;
    CTreeCtrl m_tree;
    CInfoTab* m_collection = nullptr;
    std::vector<Node> m_nodes; // item data: index + 1
};
