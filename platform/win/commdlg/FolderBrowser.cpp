// The folder browser: a tree of folders (a tree view whose children are read
// when a folder is first expanded), a status line and OK/Cancel, with the
// callback's BFFM_ notifications and messages.
#include "platform/win/commdlg/FolderBrowser.h"

#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/base/findfile.h"
#include "platform/base/wstring.h"
#include "platform/win/commctrl/commctrl.h"
#include "platform/win/commctrl/commctrl_common.h"
#include "platform/win/commdlg/CommDlgInternal.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Shows a modal tree of folders and returns the picked one as an id list, which here is just a
// malloc block holding a null-terminated path. SHBrowseForFolder keeps a State on its stack while
// the dialog runs, and BrowseProc reaches it through DWLP_USER. Insert ties a tree item to its
// path by an index into State::paths, Fill adds children when an item opens, and Select walks down
// one level at a time using both. OK copies the selected path to State::chosen, and the result is
// built from it once the dialog has closed.
struct ITEMIDLIST {
    char16_t path[1]; // a null-terminated path; the record is as long as it needs
};

namespace {

using U16 = std::u16string;

constexpr int IdTree = 0x3741;
constexpr int IdTitle = 0x3742;
constexpr int IdStatus = 0x3743;

struct State {
    LPBROWSEINFO bi = nullptr;
    HWND dlg = nullptr;
    // Grows only at the end and is never reordered, so an index stored in an item stays valid as
    // long as the dialog lives.
    std::vector<U16> paths; // the folder of each tree item, by its lParam
    U16 chosen;
};

// Allocates length + 1 units, so "/home" takes six char16_t and the text runs on past the declared
// one-element array. Returns null when malloc fails. The block must be released with free, as
// ILFree does.
LPITEMIDLIST Make(const U16& path)
{
    auto* p = static_cast<ITEMIDLIST*>(std::malloc((path.size() + 1) * sizeof(char16_t)));
    if (!p) return nullptr;
    std::copy(path.begin(), path.end(), p->path);
    p->path[path.size()] = u'\0';
    return p;
}

U16 Leaf(const U16& path)
{
    // The root has no name after its slash, so without this case its label would be empty. A path
    // with no slash comes back whole, because npos + 1 wraps to 0.
    if (path == u"/") return path;
    return path.substr(path.find_last_of(u'/') + 1);
}

// Decides whether an item gets an expand button before its children are read. The filter must
// match the one in Fill, or a button could open onto nothing. The scan stops at the first match,
// so a folder with many subfolders costs little.
bool HasSubfolders(const U16& path)
{
    WIN32_FIND_DATA fd;
    HANDLE f = FindFirstFile((path == u"/" ? path + u"*" : path + u"/*").c_str(), &fd);
    if (f == INVALID_HANDLE_VALUE) return false;
    bool any = false;
    do {
        U16 n = fd.cFileName;
        if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && n != u"." && n != u".." && n[0] != u'.') any = true;
    } while (!any && FindNextFile(f, &fd));
    FindClose(f);
    return any;
}

HTREEITEM Insert(State& st, HTREEITEM parent, const U16& path)
{
    // The path is stored first, so that its index, size - 1, can go into lParam: the third folder
    // inserted gets 2.
    st.paths.push_back(path);
    U16 text = Leaf(path);
    TVINSERTSTRUCT ins{};
    ins.hParent = parent;
    ins.hInsertAfter = TVI_LAST;
    ins.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_CHILDREN;
    // Points into the local string, which stays alive until the synchronous insert message
    // returns.
    ins.item.pszText = text.data();
    ins.item.lParam = static_cast<LPARAM>(st.paths.size() - 1);
    ins.item.cChildren = HasSubfolders(path) ? 1 : 0;
    return reinterpret_cast<HTREEITEM>(
        SendDlgItemMessage(st.dlg, IdTree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&ins)));
}

HTREEITEM Child(HWND tree, HTREEITEM item)
{
    return reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item)));
}
HTREEITEM Next(HWND tree, HTREEITEM item)
{
    return reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)));
}
LPARAM Param(HWND tree, HTREEITEM item)
{
    TVITEM it{};
    it.mask = TVIF_PARAM | TVIF_HANDLE;
    it.hItem = item;
    SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&it));
    return it.lParam;
}

// Reads the subfolders of an item the first time it opens, sorted without
// regard to case.
void Fill(State& st, HTREEITEM item)
{
    HWND tree = GetDlgItem(st.dlg, IdTree);
    // An item that already has children was read before, and reading it again would insert them
    // twice. A folder that yielded none is scanned again on its next expansion.
    if (Child(tree, item)) return;
    // Must be a copy: Insert below appends to st.paths, which may reallocate and would leave a
    // reference dangling.
    U16 path = st.paths[static_cast<size_t>(Param(tree, item))];
    std::vector<U16> names;
    WIN32_FIND_DATA fd;
    HANDLE f = FindFirstFile((path == u"/" ? path + u"*" : path + u"/*").c_str(), &fd);
    if (f != INVALID_HANDLE_VALUE) {
        do {
            U16 n = fd.cFileName;
            if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && n != u"." && n != u".." && n[0] != u'.')
                names.push_back(n);
        } while (FindNextFile(f, &fd));
        FindClose(f);
    }
    // Names are gathered and sorted before any insertion because Insert appends with TVI_LAST, so
    // the order of the calls is the order shown.
    std::sort(names.begin(), names.end(), [](const U16& a, const U16& b) { return lstrcmpi(a.c_str(), b.c_str()) < 0; });
    for (auto& n : names) Insert(st, item, path == u"/" ? path + n : path + u"/" + n);
}

int Callback(State& st, UINT msg, LPARAM lParam)
{
    return st.bi->lpfn ? st.bi->lpfn(st.dlg, msg, lParam, st.bi->lParam) : 0;
}

// Opens the tree down to `path` and selects it; false when it is not below
// the root.
bool Select(State& st, U16 path)
{
    // Stored paths use forward slashes, so the input is brought to that form, and trailing slashes
    // go too: "\home\work\" becomes "/home/work". The size check keeps "/" itself.
    std::replace(path.begin(), path.end(), u'\\', u'/');
    while (path.size() > 1 && path.back() == u'/') path.pop_back();
    HWND tree = GetDlgItem(st.dlg, IdTree);
    auto item = reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
    if (!item) return false;
    U16 root = st.paths[static_cast<size_t>(Param(tree, item))];
    auto below = [](const U16& p, const U16& folder) {
        if (folder == u"/") return !p.empty() && p[0] == u'/';
        // The character after the prefix must be a slash, so "/home2" does not count as below
        // "/home".
        return p == folder || (p.size() > folder.size() && p.starts_with(folder) && p[folder.size()] == u'/');
    };
    if (!below(path, root)) return false;
    // Each round goes one level deeper. From root "/home" to "/home/work/docs", the item moves to
    // "/home/work", then to "/home/work/docs", where the comparison ends the loop. It gives up
    // when no child leads towards the path; levels already opened stay open.
    for (;;) {
        U16 here = st.paths[static_cast<size_t>(Param(tree, item))];
        if (lstrcmpi(here.c_str(), path.c_str()) == 0) break;
        // Children must exist before Child can look among them.
        Fill(st, item);
        SendMessage(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item));
        HTREEITEM c = Child(tree, item);
        while (c && !below(path, st.paths[static_cast<size_t>(Param(tree, c))])) c = Next(tree, c);
        if (!c) return false;
        item = c;
    }
    SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    return true;
}

// Built once on the first call and shared by later dialogs. The ids given here are the ones
// BrowseProc uses to find its controls.
const DLGTEMPLATE& Template()
{
    static const DLGTEMPLATE t = [] {
        DLGTEMPLATE d;
        d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
        d.cx = 220;
        d.cy = 200;
        d.title = u"Browse for Folder";
        d.items = {
            {u"Static", u"", IdTitle, 7, 6, 206, 16, WS_VISIBLE | SS_LEFT},
            {u"Static", u"", IdStatus, 7, 24, 206, 8, WS_VISIBLE | SS_LEFT | SS_NOPREFIX},
            {WC_TREEVIEW, u"", IdTree, 7, 36, 206, 138,
             WS_VISIBLE | WS_BORDER | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS},
            {u"Button", u"OK", IDOK, 109, 180, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
            {u"Button", u"Cancel", IDCANCEL, 163, 180, 50, 14, WS_VISIBLE | WS_TABSTOP},
        };
        return d;
    }();
    return t;
}

INT_PTR CALLBACK BrowseProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* st = reinterpret_cast<State*>(GetWindowLongPtr(dlg, DWLP_USER));
    if (msg == WM_INITDIALOG) {
        st = reinterpret_cast<State*>(lParam);
        st->dlg = dlg;
        // Must come before the tree is filled, since the notifications this causes find the State
        // through this slot.
        SetWindowLongPtr(dlg, DWLP_USER, lParam);
        SetDlgItemText(dlg, IdTitle, st->bi->lpszTitle ? st->bi->lpszTitle : u"");
        if (!(st->bi->ulFlags & BIF_STATUSTEXT)) ShowWindow(GetDlgItem(dlg, IdStatus), SW_HIDE);
        U16 root = st->bi->pidlRoot ? U16(st->bi->pidlRoot->path) : U16(u"/");
        HTREEITEM top = Insert(*st, TVI_ROOT, root);
        Fill(*st, top);
        SendDlgItemMessage(dlg, IdTree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(top));
        SendDlgItemMessage(dlg, IdTree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(top));
        // Sent when the root is already inserted and selected, so a callback may answer with
        // BFFM_SETSELECTION straight away.
        Callback(*st, BFFM_INITIALIZED, 0);
        SetFocus(GetDlgItem(dlg, IdTree));
        // FALSE tells the dialog manager to leave the focus on the tree, where the line above put
        // it.
        return FALSE;
    }
    // Messages can arrive before WM_INITDIALOG has stored the State.
    if (!st) return FALSE;
    switch (msg) {
    case WM_NOTIFY: {
        auto* n = reinterpret_cast<NMTREEVIEW*>(lParam);
        if (n->hdr.idFrom != static_cast<UINT_PTR>(IdTree)) return FALSE;
        if (n->hdr.code == TVN_ITEMEXPANDING) {
            // Also reached when an item collapses; Fill then returns at once because the children
            // are there.
            Fill(*st, n->itemNew.hItem);
        } else if (n->hdr.code == TVN_SELCHANGED && n->itemNew.hItem) {
            U16 path = st->paths[static_cast<size_t>(Param(GetDlgItem(dlg, IdTree), n->itemNew.hItem))];
            LPITEMIDLIST pidl = Make(path);
            Callback(*st, BFFM_SELCHANGED, reinterpret_cast<LPARAM>(pidl));
            // The list lives only for the duration of the callback, which must copy what it wants
            // to keep.
            std::free(pidl);
        }
        // A result of 0 lets the expansion go ahead. Returning TRUE only says that the message was
        // handled; the result itself travels in DWLP_MSGRESULT.
        SetWindowLongPtr(dlg, DWLP_MSGRESULT, 0);
        return TRUE;
    }
    case BFFM_SETSELECTION: {
        bool ok = false;
        if (lParam) {
            // A nonzero wParam means lParam is a path string, zero means it is an id list.
            U16 path = wParam ? U16(reinterpret_cast<LPCWSTR>(lParam)) : U16(reinterpret_cast<LPCITEMIDLIST>(lParam)->path);
            ok = Select(*st, path);
        }
        SetWindowLongPtr(dlg, DWLP_MSGRESULT, ok);
        return TRUE;
    }
    case BFFM_ENABLEOK: EnableWindow(GetDlgItem(dlg, IDOK), lParam != 0); return TRUE;
    case BFFM_SETSTATUSTEXT:
        SetDlgItemText(dlg, IdStatus, lParam ? reinterpret_cast<LPCWSTR>(lParam) : u"");
        return TRUE;
    case BFFM_SETOKTEXT: SetDlgItemText(dlg, IDOK, lParam ? reinterpret_cast<LPCWSTR>(lParam) : u"OK"); return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            HWND tree = GetDlgItem(dlg, IdTree);
            auto sel = reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
            // With nothing selected OK does nothing and the dialog stays open.
            if (!sel) return TRUE;
            st->chosen = st->paths[static_cast<size_t>(Param(tree, sel))];
            EndDialog(dlg, IDOK);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dlg, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

} // namespace

// Returns null on cancel, on failure to open the dialog and when the result cannot be allocated.
// Otherwise the caller owns the list and frees it with ILFree.
LPITEMIDLIST SHBrowseForFolder(LPBROWSEINFO bi)
{
    if (!bi) return nullptr;
    InitCommonControls();
    State st;
    st.bi = bi;
    if (DialogBoxIndirectParam(nullptr, &Template(), bi->hwndOwner, BrowseProc, reinterpret_cast<LPARAM>(&st)) != IDOK)
        return nullptr;
    if (bi->pszDisplayName) {
        // The display name is only the last part, "docs" for "/home/work/docs", cut to MAX_PATH -
        // 1 units to leave room for the terminator. The caller's buffer must hold MAX_PATH units.
        U16 leaf = Leaf(st.chosen).substr(0, MAX_PATH - 1);
        std::copy(leaf.begin(), leaf.end(), bi->pszDisplayName);
        bi->pszDisplayName[leaf.size()] = u'\0';
    }
    return Make(st.chosen);
}

BOOL SHGetPathFromIDList(LPCITEMIDLIST pidl, LPWSTR path)
{
    if (!pidl || !path) return FALSE;
    size_t n = std::char_traits<char16_t>::length(pidl->path);
    // The terminator needs a place too, so a path of MAX_PATH units is already too long. The
    // caller gets an empty string and FALSE, not a cut path.
    if (n >= MAX_PATH) {
        path[0] = u'\0';
        return FALSE;
    }
    std::copy(pidl->path, pidl->path + n + 1, path);
    return TRUE;
}

// Accepts files as well as folders, since the attributes are used only to check that the path
// exists. Null comes back for a null or nonexistent path, or when allocation fails.
LPITEMIDLIST ILCreateFromPath(LPCWSTR path)
{
    if (!path) return nullptr;
    U16 p = path;
    std::replace(p.begin(), p.end(), u'\\', u'/');
    DWORD a = GetFileAttributes(p.c_str());
    if (a == INVALID_FILE_ATTRIBUTES) return nullptr;
    return Make(p);
}

void ILFree(LPITEMIDLIST pidl) { std::free(pidl); }
