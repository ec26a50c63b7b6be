// A sample dialog holding a shortcut bar the way the Customize dialog binds
// it: the bar subclasses the dialog's static control 1000, takes the style
// 0x5D3, and each page becomes an item of the group named after its kind,
// sorted within its group, with the page object as item data. The dialog
// logs every notification and refuses the codes a test asks it to.
#pragma once

#include "controlpack/shortcutbar/COXSHBListCtrl.h"
#include "controlpack/shortcutbar/COXShortcutBar.h"

#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CImageList.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/commctrl/commctrl_common.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace shb_sample {

namespace dt = vesk::display::test;

// One notification as the owner saw it.
struct Seen {
    UINT code;
    HSHBGROUP group;
    int item;
    std::u16string text; // for the codes whose lParam is a string
};

class CSampleDialog : public CWnd {
public:
    std::vector<Seen> seen;
    std::set<UINT> refuse;
    std::u16string tipText; // written into tip requests of headers and items
    COXShortcutBar bar;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_NOTIFY) {
            auto* nm = reinterpret_cast<NMSHORTCUTBAR*>(lParam);
            if (nm->hdr.hwndFrom == bar.m_hWnd) {
                Seen s{nm->hdr.code, nm->hGroup, nm->nItem, {}};
                if ((nm->hdr.code == SHB_NOTIFY_END_RENAME_GROUP || nm->hdr.code == SHB_NOTIFY_END_RENAME_ITEM ||
                     nm->hdr.code == SHB_NOTIFY_BEGIN_RENAME_ITEM || nm->hdr.code == SHB_NOTIFY_BEGIN_RENAME_GROUP) &&
                    nm->lParam)
                    s.text = reinterpret_cast<LPCTSTR>(nm->lParam);
                seen.push_back(s);
                if ((nm->hdr.code == SHB_NOTIFY_GET_TIP_TEXT || nm->hdr.code == SHB_NOTIFY_GET_ITEM_TIP_TEXT) &&
                    nm->lParam) {
                    auto* tip = reinterpret_cast<SHBINFOTIP*>(nm->lParam);
                    const std::u16string text = tipText + u" " + std::u16string(1, char16_t(u'0' + nm->nItem + 1));
                    std::char_traits<char16_t>::copy(tip->szText, text.c_str(), std::min<size_t>(text.size(), 79));
                    return 7;
                }
                return refuse.count(nm->hdr.code) ? 1 : 0;
            }
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    int Count(UINT code) const
    {
        int n = 0;
        for (const Seen& s : seen) n += s.code == code;
        return n;
    }
    const Seen* Last(UINT code) const
    {
        for (auto it = seen.rbegin(); it != seen.rend(); ++it)
            if (it->code == code) return &*it;
        return nullptr;
    }
};

// Solid squares of the given colours.
inline void FillImages(CImageList& list, int size, const std::vector<COLORREF>& colours)
{
    list.Create(size, size, ILC_COLOR32 | ILC_MASK, 0, 4);
    CClientDC screen(nullptr);
    for (COLORREF colour : colours) {
        CDC dc;
        dc.CreateCompatibleDC(&screen);
        CBitmap bitmap;
        bitmap.CreateCompatibleBitmap(&screen, size, size);
        CBitmap* old = dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, size, size, colour);
        dc.SelectObject(old);
        list.Add(&bitmap, RGB(255, 0, 255));
    }
}

// A page of the sample: its group, its title and an address as item data.
struct Page {
    const char16_t* group;
    const char16_t* title;
};

class ShortcutBarSampleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::InitCommonControls();
        app = std::make_unique<CWinApp>(u"ShortcutBarSample");
        ASSERT_TRUE(dialog.CreateEx(0, nullptr, u"Customize", WS_POPUP | WS_CAPTION | WS_VISIBLE, 20, 20, 260, 420,
                                    nullptr, nullptr));
        CRect client;
        dialog.GetClientRect(&client);
        HWND placeholder = ::CreateWindowEx(0, u"STATIC", u"", WS_CHILD | WS_VISIBLE, 10, 10, 200, 360,
                                            dialog.m_hWnd, reinterpret_cast<HMENU>(1000), nullptr, nullptr);
        ASSERT_TRUE(placeholder);
        ASSERT_TRUE(dialog.bar.SubclassWindow(placeholder));
        subclassedStyle = dialog.bar.GetBarStyle();
        ASSERT_TRUE(dialog.bar.SetBarStyle(0x5D3));
        dialog.bar.SendMessageToDescendants(SHB_MSG_BAR_CHANGED, 0, SHB_BC_BAR_STYLE);
        FillImages(pageImages, 32, {RGB(200, 40, 40), RGB(40, 160, 40), RGB(40, 40, 200), RGB(200, 160, 0)});
        dt::PumpUntilIdle();
    }
    void TearDown() override
    {
        if (::IsWindow(dialog.bar.m_hWnd)) dialog.bar.DeleteAllGroups();
        dialog.DestroyWindow();
        dt::PumpUntilIdle();
    }

    // The framework's own loop: windows see their keys in PreTranslateMessage.
    void Pump()
    {
        MSG m;
        while (::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (app->PreTranslateMessage(&m)) continue;
            ::TranslateMessage(&m);
            ::DispatchMessage(&m);
        }
    }
    // Adds a page as the Customize dialog does; the item index.
    int AddPage(const Page& page, int image)
    {
        HSHBGROUP group = dialog.bar.FindGroupByTitle(page.group);
        if (!group) group = dialog.bar.AddGroup(page.group);
        if (!group) return -1;
        dialog.bar.SetGroupListImageList(group, &pageImages);
        pages.push_back(std::make_unique<int>(static_cast<int>(pages.size())));
        return dialog.bar.InsertGroupListItem(group, dialog.bar.GetGroupListItemCount(group), page.title, image,
                                              reinterpret_cast<LPARAM>(pages.back().get()));
    }
    // Sorts every group and activates the first item of the group at position 0.
    void Initialise()
    {
        for (int order = 0; order < dialog.bar.GetGroupCount(); ++order)
            dialog.bar.SortGroupListItems(dialog.bar.FindGroupByOrder(order));
        const HSHBGROUP first = dialog.bar.FindGroupByOrder(0);
        dialog.bar.ExpandGroup(first);
        if (COXSHBListCtrl* list = dialog.bar.GetGroupList(first)) list->SetSelectedItem(0);
        dt::PumpUntilIdle();
    }
    std::vector<std::u16string> Titles() const
    {
        std::vector<std::u16string> out;
        for (int order = 0; order < dialog.bar.GetGroupCount(); ++order)
            out.push_back(static_cast<LPCTSTR>(dialog.bar.GetGroupText(dialog.bar.FindGroupByOrder(order))));
        return out;
    }
    std::vector<std::u16string> Items(HSHBGROUP group) const
    {
        std::vector<std::u16string> out;
        COXSHBListCtrl* list = dialog.bar.GetGroupList(group);
        for (int i = 0; list && i < list->GetItemCount(); ++i)
            out.push_back(static_cast<LPCTSTR>(list->GetItemText(i, 0)));
        return out;
    }
    CPoint HeaderCentre(HSHBGROUP group) const
    {
        CRect r;
        dialog.bar.GetHeaderRect(group, &r);
        return r.CenterPoint();
    }
    CPoint ItemCentre(COXSHBListCtrl* list, int item) const
    {
        CRect r;
        list->GetItemRect(item, &r, LVIR_ICON);
        return r.CenterPoint();
    }
public:
    static std::string SnapshotPath(const std::string& name)
    {
        const auto dir = std::filesystem::path(VESK_SOURCE_DIR) / "build" / "test" / "snapshots";
        std::filesystem::create_directories(dir);
        return (dir / name).string();
    }

protected:

    std::unique_ptr<CWinApp> app;
    CSampleDialog dialog;
    CImageList pageImages;
    std::vector<std::unique_ptr<int>> pages;
    DWORD subclassedStyle = 0;
};

} // namespace shb_sample
