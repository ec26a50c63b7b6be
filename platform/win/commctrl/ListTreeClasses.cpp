// Registration of the list view, header and tree view classes.
#include "platform/win/WinInternal.h"
#include "platform/win/commctrl/Header.h"
#include "platform/win/commctrl/ListView.h"
#include "platform/win/commctrl/TreeView.h"
#include "platform/win/commctrl/commctrl.h"

namespace vesk::cc {

// Registers the header, list view and tree view window classes from one table. CS_GLOBALCLASS
// makes the classes usable from other modules, and CS_DBLCLKS has their windows receive
// double-click messages. Each window also gets extra bytes for one pointer, which start out as
// zero.
void RegisterListTreeClasses()
{
    struct Entry {
        LPCWSTR name;
        WNDPROC proc;
        UINT style;
    };
    const Entry entries[] = {
        {WC_HEADER, HeaderProc, CS_DBLCLKS},
        {WC_LISTVIEW, ListViewProc, CS_DBLCLKS},
        {WC_TREEVIEW, TreeViewProc, CS_DBLCLKS},
    };
    for (const Entry& e : entries) {
        WNDCLASSEX wc{};
        wc.cbSize = sizeof wc;
        wc.style = e.style | CS_GLOBALCLASS;
        wc.lpfnWndProc = e.proc;
        wc.cbWndExtra = sizeof(void*);
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.lpszClassName = e.name;
        vesk::win::RegisterSystemClassEx(wc);
    }
}

} // namespace vesk::cc
