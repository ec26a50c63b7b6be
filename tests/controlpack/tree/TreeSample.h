// A sample tree as the script tables make one (a class deriving from the
// control that owns its items) in a sample frame that records the tree's
// notifications and may refuse expansions.
#pragma once

#include "controlpack/tree/COXTreeCtrl.h"
#include "controlpack/tree/COXTreeSubItem.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CWinApp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace treetest {

// One tree notification, copied out of its NMTREEVIEW because that structure is good only while
// the message is handled. oldLive is whether g_liveTreeItems held the old item at that moment,
// which can't be asked later, once the item may be gone.
struct Note {
    UINT code;
    UINT action;
    HTREEITEM oldItem;
    HTREEITEM newItem;
    LPARAM oldParam;
    bool oldLive;
};

class CSampleFrame : public CFrameWnd {
public:
    std::vector<Note> notes;
    bool refuseExpanding = false;
    int endEdits = 0;
    std::u16string lastEndText;
    // Neither a row nor the list view's -1, so it stands until a label edit ends.
    int lastEndItem = -2;
    // Answers to the tree's requests for callback values, and what was set.
    std::u16string dispText = u"from the parent";
    int dispImage = 4;
    int getDispInfos = 0;
    int setDispInfos = 0;
    UINT lastSetMask = 0;

protected:
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
    {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        // The base class answers first, so that a refusal below can still overwrite its result.
        const BOOL handled = CFrameWnd::OnNotify(wParam, lParam, pResult);
        if (hdr->code == TVN_ITEMEXPANDING || hdr->code == TVN_ITEMEXPANDED || hdr->code == TVN_DELETEITEM) {
            auto* tv = reinterpret_cast<NMTREEVIEW*>(lParam);
            // Both items are kept because the Win32 notices differ in which one they fill: a
            // deletion names itemOld, an expansion itemNew.
            notes.push_back({hdr->code, tv->action, tv->itemOld.hItem, tv->itemNew.hItem, tv->itemOld.lParam,
                             g_liveTreeItems.PLookup(tv->itemOld.hItem) != nullptr});
            // A nonzero result to TVN_ITEMEXPANDING stops the expansion. The note is already
            // stored, so a refused attempt is still on record.
            if (hdr->code == TVN_ITEMEXPANDING && refuseExpanding) {
                *pResult = 1;
                return TRUE;
            }
        }
        if (hdr->code == TVN_GETDISPINFO) {
            auto* info = reinterpret_cast<NMTVDISPINFO*>(lParam);
            ++getDispInfos;
            // The pointer leads into dispText's own buffer, so the string must stay unchanged
            // while the tree reads it. Only the fields named in the mask are filled.
            if (info->item.mask & TVIF_TEXT) info->item.pszText = dispText.data();
            if (info->item.mask & TVIF_IMAGE) info->item.iImage = dispImage;
        }
        if (hdr->code == TVN_SETDISPINFO) {
            ++setDispInfos;
            lastSetMask = reinterpret_cast<NMTVDISPINFO*>(lParam)->item.mask;
        }
        if (hdr->code == LVN_ENDLABELEDIT) {
            auto* info = reinterpret_cast<NMLVDISPINFO*>(lParam);
            ++endEdits;
            lastEndItem = info->item.iItem;
            // A null text is how the list view reports a cancelled edit; it is stored as empty,
            // since a string can't be built from null.
            lastEndText = info->item.pszText ? info->item.pszText : u"";
        }
        return handled;
    }
};

class CSampleTree : public COXTreeCtrl {
public:
    HTREEITEM Add(const char16_t* text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST)
    {
        return InsertItem(text, parent, after);
    }
    static COXTreeItem* Item(HTREEITEM h) { return COXTreeItem::FromHandle(h); }
    // The texts of the rows in order, read from the items the rows carry.
    std::vector<std::u16string> Rows()
    {
        std::vector<std::u16string> rows;
        for (int i = 0; i < GetItemCount(); ++i) {
            COXTreeItem* item = GetRowItem(i);
            // A row without an item gives "?", so the result keeps one entry per row and its
            // indexes match the rows.
            rows.push_back(item ? std::u16string(GetItemText(item->Handle(), 0)) : u"?");
        }
        return rows;
    }
};

class TreeFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = new CWinApp(u"TreeTest");
        frame = new CSampleFrame;
        ASSERT_TRUE(frame->Create(nullptr, u"Tree", WS_OVERLAPPEDWINDOW, CRect(0, 0, 420, 300)));
        app->m_pMainWnd = frame;
        frame->ShowWindow(SW_SHOW);
        vesk::display::test::PumpUntilIdle();
    }
    void TearDown() override
    {
        // The tree goes while its parent window still exists. The frame is not deleted here, since
        // an MFC frame window frees itself when destroyed.
        delete tree;
        tree = nullptr;
        if (frame) frame->DestroyWindow();
        MSG msg;
        // What is left in the queue is dropped undispatched, so a WM_QUIT posted during the
        // teardown can't reach the next test.
        while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        delete app;
    }
    void MakeTree(DWORD style = TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, DWORD ex = TVOXS_COLUMNHDR,
                  CRect rect = CRect(0, 0, 400, 260))
    {
        tree = new CSampleTree;
        ASSERT_TRUE(tree->CreateTree(WS_CHILD | WS_VISIBLE | WS_BORDER | style, rect, frame, 100, ex));
        tree->SetFont(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))));
        tree->SetColumnWidth(0, 200);
    }
    void AddColumn(int col, const char16_t* title, int width, int fmt = LVCFMT_LEFT)
    {
        // The qualified name calls the list control's own InsertColumn, whatever the tree class
        // declares under that name.
        tree->CListCtrl::InsertColumn(col, title, fmt, width);
    }
    CWinApp* app = nullptr;
    CSampleFrame* frame = nullptr;
    CSampleTree* tree = nullptr;
};

} // namespace treetest
