// A sample dialog with an option tree, as the program's dialogs build one:
// a top-level owner that logs every notification the tree sends (and can
// refuse the ones that may be refused), the tree, and a button outside it.
#pragma once

#include "controls/optiontree/COptionTree.h"
#include "controls/optiontree/COptionTreeItemCheckBox.h"
#include "controls/optiontree/COptionTreeItemDate.h"
#include "controls/optiontree/COptionTreeItemEdit.h"
#include "controls/optiontree/COptionTreeItemIPAddress.h"
#include "controls/optiontree/COptionTreeItemRadio.h"

#include "platform/base/utf.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/winuser.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace otsample {

inline std::string NameOf(COptionTreeItem* item)
{
    if (!item) return "null";
    return vesk::Utf16ToUtf8(item->GetLabelText().View());
}

inline const char* CodeName(int code)
{
    switch (code) {
    case OTREEN_ITEMINSERTED: return "INSERTED";
    case OTREEN_ITEMDELETING: return "DELETING";
    case OTREEN_ITEMCHANGED: return "CHANGED";
    case OTREEN_SELCHANGED: return "SELCHANGED";
    case OTREEN_ITEMEXPANDING: return "EXPANDING";
    case OTREEN_COLUMNDRAG: return "COLUMNDRAG";
    case OTREEN_ITEMCLICK: return "CLICK";
    default: return "?";
    }
}

// The owner: logs "CODE item" per notification; answers `refuse[code]`.
class Owner : public CWnd {
public:
    std::vector<std::string> log;
    std::map<int, LRESULT> refuse;
    bool logInserts = false;

    BOOL CreateSample(int width, int height)
    {
        LPCTSTR cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW),
                                          reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1)));
        return CreateEx(0, cls, u"Options", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE | WS_CLIPCHILDREN, 40, 40, width,
                        height, nullptr, nullptr);
    }
    std::vector<std::string> Take() { return std::exchange(log, {}); }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_NOTIFY) {
            const auto* record = reinterpret_cast<const OTREENOTIFY*>(lParam);
            const int code = static_cast<int>(record->hdr.code);
            if (code != OTREEN_ITEMINSERTED || logInserts)
                log.push_back(std::string(CodeName(code)) + " " + NameOf(record->otiItem));
            const auto answer = refuse.find(code);
            return answer == refuse.end() ? 0 : answer->second;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// The sample: categories General (expanded: Name, Password, a check box
// without a label, Backups), Indent (expanded: two radio items) and Advanced
// (collapsed: Notes, multi-line).
struct Sample {
    std::unique_ptr<Owner> owner = std::make_unique<Owner>();
    std::unique_ptr<COptionTree> tree = std::make_unique<COptionTree>();
    CWnd button;
    COptionTreeItem *general = nullptr, *indent = nullptr, *advanced = nullptr;
    COptionTreeItemEdit *name = nullptr, *password = nullptr, *notes = nullptr;
    COptionTreeItemCheckBox *wrap = nullptr, *backups = nullptr;
    COptionTreeItemRadio *tabs = nullptr, *spaces = nullptr;

    static COptionTreeItem* Category(COptionTree& tree, const char16_t* label, const char16_t* info)
    {
        auto* item = new COptionTreeItem;
        item->SetLabelText(label);
        item->SetInfoText(info);
        item->SetCategory(TRUE);
        return tree.InsertItem(nullptr, item);
    }
    static COptionTreeItemEdit* Edit(COptionTree& tree, COptionTreeItem* parent, const char16_t* label,
                                     const char16_t* text, DWORD options = 0)
    {
        auto* item = new COptionTreeItemEdit;
        item->SetLabelText(label);
        item->SetInfoText(CString(u"The ") + label + u" of the sample.");
        tree.InsertItem(parent, item);
        item->CreateEditItem();
        if (options) item->SetOption(options, TRUE);
        item->SetEditText(text);
        return item;
    }
    template <typename T>
    static T* Toggle(COptionTree& tree, COptionTreeItem* parent, const char16_t* label, const char16_t* on,
                     const char16_t* off, BOOL checked)
    {
        auto* item = new T;
        item->SetLabelText(label);
        tree.InsertItem(parent, item);
        if constexpr (std::is_same_v<T, COptionTreeItemRadio>) {
            item->CreateRadioItem(checked);
            item->SetRadioText(on, off);
        } else {
            item->CreateCheckBoxItem(checked);
            item->SetCheckText(on, off);
        }
        return item;
    }

    // Builds the dialog: tree at (10, 10) of `treeWidth` × `treeHeight`.
    bool Build(int treeWidth = 320, int treeHeight = 320)
    {
        if (!owner->CreateSample(treeWidth + 40, treeHeight + 90)) return false;
        if (!tree->Create(CRect(10, 10, 10 + treeWidth, 10 + treeHeight), owner.get())) return false;
        if (!button.Create(u"BUTTON", u"OK", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON,
                           CRect(10, treeHeight + 20, 90, treeHeight + 44), owner.get(), IDOK))
            return false;
        tree->LayoutPanes(owner.get());
        tree->SetDefInfoText(TRUE);
        tree->GetRootItem()->SetLabelText(u"Sample options");
        tree->GetRootItem()->SetInfoText(u"Options of the sample dialog.");
        general = Category(*tree, u"General", u"Everyday settings.");
        name = Edit(*tree, general, u"Name", u"Vesk");
        password = Edit(*tree, general, u"Password", u"secret", OTREEED_PASSWORD);
        wrap = Toggle<COptionTreeItemCheckBox>(*tree, general, u"", u"Wrap long lines", u"Wrap long lines", FALSE);
        backups = Toggle<COptionTreeItemCheckBox>(*tree, general, u"Backups", u"On", u"Off", TRUE);
        indent = Category(*tree, u"Indent", u"How lines are indented.");
        tabs = Toggle<COptionTreeItemRadio>(*tree, indent, u"", u"Tabs", u"Tabs", TRUE);
        spaces = Toggle<COptionTreeItemRadio>(*tree, indent, u"", u"Spaces", u"Spaces", FALSE);
        advanced = Category(*tree, u"Advanced", u"Rarely changed.");
        notes = Edit(*tree, advanced, u"Notes", u"First line\nSecond line", OTREEED_MULTILINE);
        general->Expand(TRUE);
        indent->Expand(TRUE);
        tree->UpdateView();
        owner->Take();
        return true;
    }
    ~Sample()
    {
        // The tree's window goes with the owner; the tree object deletes the
        // items afterwards.
        if (owner->m_hWnd) owner->DestroyWindow();
        tree.reset();
    }
    HWND List() const { return tree->GetListWindow()->m_hWnd; }
    // The middle of an item's label and value, in the list's client
    // coordinates, as last painted.
    POINT LabelPoint(COptionTreeItem* item) const
    {
        return POINT{30, item->GetLocation().y - tree->GetScrollOffset() + item->GetHeight() / 2};
    }
    POINT ValuePoint(COptionTreeItem* item) const
    {
        const RECT r = item->GetValueRect();
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    // The box of a check or radio item in its value area.
    POINT BoxPoint(COptionTreeItem* item) const
    {
        const RECT r = item->GetValueRect();
        return POINT{r.left + 8, r.top + 11};
    }
};

// The date row (14 March 2027 as "yyyy-MM-dd") and the IP row that the
// date and address checks share, under the sample's "General" category;
// null where a row's window could not be made.
struct DateAndIpRows {
    COptionTreeItemDate* date = nullptr;
    COptionTreeItemIPAddress* ip = nullptr;
};
inline DateAndIpRows AddDateAndIpRows(Sample& s)
{
    DateAndIpRows rows;
    auto* date = new COptionTreeItemDate;
    date->SetLabelText(u"Expires");
    s.tree->InsertItem(s.general, date);
    if (date->CreateDateItem(u"yyyy-MM-dd")) rows.date = date;
    SYSTEMTIME day{};
    day.wYear = 2027;
    day.wMonth = 3;
    day.wDay = 14;
    date->SetTime(&day);
    auto* ip = new COptionTreeItemIPAddress;
    ip->SetLabelText(u"Server");
    s.tree->InsertItem(s.general, ip);
    if (ip->CreateIPAddressItem()) rows.ip = ip;
    return rows;
}

} // namespace otsample
