// A host window for the list view, header and tree view tests that records
// every WM_NOTIFY its children send and lets a test answer them.
#pragma once

#include "tests/platform/win/controls/StdControlsFixture.h"

#include "platform/win/commctrl/commctrl.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace cctest {

namespace dt = vesk::display::test;

// A copy of the notification's useful fields, kept because the sender's structure may be gone once
// the message returns. Fields that don't apply to a code keep their defaults.
struct Notice {
    UINT code;
    int item = -1; // list views: iItem; headers: iItem
    HTREEITEM hItem = nullptr;
    UINT action = 0;
    UINT newState = 0, oldState = 0;
};

// SetUp hooks the host's messages. Each WM_NOTIFY is copied to a Notice, stored in `got` unless it
// is custom draw, then passed to `answer`, which may set the result. Tests send input, let the
// queue run, and read `got` directly or through Seen, Codes and CodesIn.
class CommonControlTest : public stdctl::ControlTest {
protected:
    void SetUp() override
    {
        // Registers the control classes before a test can create a window of them.
        InitCommonControls();
        stdctl::ControlTest::SetUp();
        extra = [this](UINT msg, WPARAM, LPARAM lParam, LRESULT* r) {
            if (msg != WM_NOTIFY) return false;
            auto* hdr = reinterpret_cast<NMHDR*>(lParam);
            Notice n{hdr->code};
            // Notification codes are negative numbers held as unsigned, so a family's FIRST is its
            // largest value and LAST its smallest.
            if (hdr->code >= HDN_LAST && hdr->code <= HDN_FIRST) {
                n.item = reinterpret_cast<NMHEADER*>(hdr)->iItem;
            } else if (hdr->code >= TVN_LAST && hdr->code <= TVN_FIRST && hdr->code != TVN_KEYDOWN &&
                       hdr->code != TVN_GETDISPINFO && hdr->code != TVN_SETDISPINFO && hdr->code != TVN_BEGINLABELEDIT &&
                       hdr->code != TVN_ENDLABELEDIT) {
                // The codes excluded above come with other structures, so reading them as
                // NMTREEVIEW would give wrong fields; they are recorded by code alone.
                auto* nm = reinterpret_cast<NMTREEVIEW*>(hdr);
                // Some notices, such as TVN_DELETEITEM, name their item just in itemOld.
                n.hItem = nm->itemNew.hItem ? nm->itemNew.hItem : nm->itemOld.hItem;
                n.action = nm->action;
            } else if (hdr->code >= LVN_LAST && hdr->code <= LVN_FIRST && hdr->code != LVN_KEYDOWN) {
                auto* nm = reinterpret_cast<NMLISTVIEW*>(hdr);
                n.item = nm->iItem;
                n.newState = nm->uNewState;
                n.oldState = nm->uOldState;
            }
            // Custom draw comes with painting, so recording it would make the sequences depend on
            // repaints. `answer` still gets it.
            if (hdr->code != NM_CUSTOMDRAW) got.push_back(n);
            *r = 0;
            // Runs after the recording, so the callback already finds the current notice in `got`,
            // and after the default result of 0, so it need only set what differs.
            if (answer) answer(hdr, r);
            return true;
        };
    }

    void TearDown() override
    {
        // The callback often refers to locals of the test body, which are gone by now. It must be
        // dropped before the base class tears down, when more notices may come.
        answer = nullptr;
        stdctl::ControlTest::TearDown();
    }

    int Seen(UINT code) const
    {
        int n = 0;
        for (auto& x : got)
            if (x.code == code) ++n;
        return n;
    }

    std::vector<UINT> Codes() const
    {
        std::vector<UINT> c;
        for (auto& x : got) c.push_back(x.code);
        return c;
    }

    std::vector<UINT> CodesIn(UINT first, UINT last) const // a family's range: first > last as numbers
    {
        std::vector<UINT> c;
        // The bounds go in as FIRST, then LAST; swapped, nothing would match.
        for (auto& x : got)
            if (x.code <= first && x.code >= last) c.push_back(x.code);
        return c;
    }

    static std::string SnapshotPath(const char* name)
    {
        std::filesystem::path dir = std::filesystem::path(VESK_SOURCE_DIR) / "build" / "test" / "snapshots";
        std::filesystem::create_directories(dir);
        return (dir / name).string();
    }

    // Grows through the whole test. Clear it between steps to count the notices of one step.
    std::vector<Notice> got;
    // Sets the answer of a notification (and may look into it).
    std::function<void(NMHDR*, LRESULT*)> answer;
};

// List view helpers.
inline int LvInsert(HWND lv, int at, const char16_t* text, LPARAM data = 0)
{
    LVITEM it{};
    it.mask = LVIF_TEXT | LVIF_PARAM;
    it.iItem = at;
    it.pszText = const_cast<LPWSTR>(text);
    it.lParam = data;
    // The index the item really got, which may differ from `at` in a sorted list, or -1 on
    // failure.
    return static_cast<int>(SendMessage(lv, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&it)));
}

inline void LvSetText(HWND lv, int item, int sub, const char16_t* text)
{
    // This message takes the row from wParam and needs no mask; sub 0 is the item's own text.
    LVITEM it{};
    it.iSubItem = sub;
    it.pszText = const_cast<LPWSTR>(text);
    SendMessage(lv, LVM_SETITEMTEXT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&it));
}

inline std::u16string LvText(HWND lv, int item, int sub = 0)
{
    // Zeroed, so an unanswered message reads as empty text. Longer text is cut to 255 characters
    // plus the terminator.
    WCHAR buf[256] = {};
    LVITEM it{};
    it.iSubItem = sub;
    it.pszText = buf;
    it.cchTextMax = 256;
    SendMessage(lv, LVM_GETITEMTEXT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&it));
    return buf;
}

inline void LvAddColumn(HWND lv, int at, const char16_t* text, int width, int fmt = LVCFMT_LEFT)
{
    LVCOLUMN c{};
    c.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    c.pszText = const_cast<LPWSTR>(text);
    c.cx = width;
    c.fmt = fmt;
    SendMessage(lv, LVM_INSERTCOLUMN, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&c));
}

inline RECT LvRect(HWND lv, int item, int code)
{
    RECT r{};
    // The message reads from `left` which part of the item is wanted, an LVIR_ code, then
    // overwrites it with the result.
    r.left = code;
    SendMessage(lv, LVM_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&r));
    return r;
}

inline POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// Tree view helpers.
inline HTREEITEM TvInsert(HWND tv, HTREEITEM parent, const char16_t* text, HTREEITEM after = TVI_LAST, LPARAM data = 0)
{
    TVINSERTSTRUCT ins{};
    ins.hParent = parent;
    ins.hInsertAfter = after;
    ins.item.mask = TVIF_TEXT | TVIF_PARAM;
    ins.item.pszText = const_cast<LPWSTR>(text);
    ins.item.lParam = data;
    return reinterpret_cast<HTREEITEM>(SendMessage(tv, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&ins)));
}

inline HTREEITEM TvNext(HWND tv, UINT code, HTREEITEM it = nullptr)
{
    // `it` is the item to start from; codes such as TVGN_ROOT need none.
    return reinterpret_cast<HTREEITEM>(SendMessage(tv, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(it)));
}

inline std::u16string TvText(HWND tv, HTREEITEM h)
{
    WCHAR buf[256] = {};
    TVITEM it{};
    it.mask = TVIF_TEXT;
    it.hItem = h;
    it.pszText = buf;
    it.cchTextMax = 256;
    // A marker instead of empty text, so a bad handle can't pass for an item without a label.
    if (!SendMessage(tv, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&it))) return u"<none>";
    return buf;
}

inline RECT TvRect(HWND tv, HTREEITEM h, bool textOnly)
{
    RECT r{};
    *reinterpret_cast<HTREEITEM*>(&r) = h;
    // On input the rectangle's first bytes hold the item handle. When the call fails, for instance
    // for an item under a collapsed parent, an empty rectangle is returned rather than those
    // bytes.
    if (!SendMessage(tv, TVM_GETITEMRECT, textOnly, reinterpret_cast<LPARAM>(&r))) return RECT{};
    return r;
}

} // namespace cctest
