// File open and save dialogs from a template table: a folder combo with the
// ancestors of the current folder, an up button, a list of folders (first)
// and files matching the current filter, the name field, the type combo and
// the read-only box. A hook and child template run as a child dialog placed
// below the standard controls.
//
// The Explorer style shows the list as a list view inside a container window
// (id 1121, the list view its first child), which programs reach with the
// list view's messages; the old style keeps a list box (lst1).
#include "platform/win/commdlg/FileDialog.h"

#include "platform/base/environment.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/base/findfile.h"
#include "platform/base/wstring.h"
#include "platform/win/WinInternal.h"
#include "platform/win/commdlg/CommDlgInternal.h"
#include "platform/win/commdlg/commdlg.h"
#include "platform/win/commctrl/commctrl.h"
#include "platform/win/commctrl/toolbar.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Shared with the other common dialogs on this thread through SetError. Run clears it on entry, so
// FALSE with a zero here means the user cancelled.
thread_local DWORD t_lastError = 0;

using U16 = std::u16string;

// Init puts at least one pattern in every filter, "*" when the caller's list has none.
struct Filter {
    U16 name;
    std::vector<U16> patterns;
};

// The name is bare; the '/' that marks a folder is added by Shown for display only.
struct Entry {
    U16 name;
    bool dir = false;
};

// One run of the dialog. It lives on Run's stack and is reached through the dialog's DWLP_USER
// and, for the list container, GWLP_USERDATA.
struct State {
    LPOPENFILENAME ofn = nullptr;
    bool save = false;
    HWND dlg = nullptr;
    HWND hook = nullptr;
    HWND view = nullptr;  // the Explorer style's list view; null in the old style
    bool selectionPending = false; // a selection change not yet put into the name field
    int nameId = edt1;    // the name field: cmb13 explorer-style, edt1 old-style
    U16 folder;           // current folder, no trailing '/' except the root
    U16 typedSpec;        // a wildcard typed into the name field
    U16 defExt;
    std::vector<Filter> filters;
    int filterIndex = 0;  // 0-based
    U16 result;           // the full path(s) chosen
    std::vector<Entry> entries; // the list's rows, in their order
};

constexpr int kListContainerId = 1121;
constexpr int kListViewId = 1;
constexpr LPCWSTR kListContainerClass = u"SHELLDLL_DefView";
// Posted to the dialog after selection changes in the list view: one update
// of the name field for a whole run of them (selecting every row changes
// each row in turn). Clear of the CDM_ range.
constexpr UINT kSelectionChanged = WM_USER + 300;

// Folds A to Z only, so filter patterns treat other letters as case-sensitive, while the sorting
// in FillList uses the wider ToLower16.
char16_t Lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c; }

// Matches the whole name, with '*' for any run and '?' for exactly one character. A star recurses
// on each tail: "*.txt" against "a.b.txt" fails at ".b.txt" and succeeds at ".txt".
bool Match(const char16_t* p, const char16_t* s)
{
    for (; *p; ++p) {
        if (*p == u'*') {
            while (p[1] == u'*') ++p;
            if (!p[1]) return true;
            for (const char16_t* t = s; *t; ++t)
                if (Match(p + 1, t)) return true;
            // The loop stops before the terminator, so the empty tail is tried here. This is how
            // "*.*" accepts "readme": the rest, ".*", meets an empty name and takes the dot case
            // below.
            return Match(p + 1, s + std::char_traits<char16_t>::length(s));
        }
        if (*p == u'.' && !*s) { // "x.*" and "*." also match names without a dot
            ++p;
            while (*p == u'*') ++p;
            // Only stars may follow the dot: "readme.*" matches "readme", but "readme.txt"
            // doesn't.
            return !*p;
        }
        if (!*s) return false;
        if (*p != u'?' && Lower(*p) != Lower(*s)) return false;
        ++s;
    }
    // Characters left over in the name mean no match: "a" does not match "ab".
    return !*s;
}

bool HasWildcard(const U16& s) { return s.find_first_of(u"*?") != U16::npos; }

DWORD Attributes(const U16& path) { return GetFileAttributes(path.c_str()); }
bool IsDir(const U16& path)
{
    DWORD a = Attributes(path);
    // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit too, so without the first test
    // a missing path would count as a folder.
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}
bool Exists(const U16& path) { return Attributes(path) != INVALID_FILE_ATTRIBUTES; }

U16 Join(const U16& folder, const U16& name)
{
    // The root already ends in '/', so "/" and "usr" give "/usr", not "//usr".
    if (folder.empty() || folder.back() == u'/') return folder + name;
    return folder + u"/" + name;
}

// "/usr/lib" gives "/usr" and "/usr" gives "/". The root is its own parent, so code that walks
// upwards has to stop there itself.
U16 Parent(const U16& folder)
{
    size_t slash = folder.find_last_of(u'/');
    if (slash == U16::npos || slash == 0) return u"/";
    return folder.substr(0, slash);
}

// "." and ".." components folded, separators made '/', no trailing '/'.
U16 Normalize(U16 path)
{
    std::replace(path.begin(), path.end(), u'\\', u'/');
    std::vector<U16> parts;
    size_t i = 0;
    // Empty parts, from doubled or trailing slashes, are dropped: "/a/../b//" ends as "/b". The <=
    // lets the last part run to the end of the string; i then becomes size + 1 and ends the loop.
    while (i <= path.size()) {
        size_t j = path.find(u'/', i);
        if (j == U16::npos) j = path.size();
        U16 part = path.substr(i, j - i);
        if (part == u"..") {
            // A ".." at the root has nothing to remove and is ignored.
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != u".") {
            parts.push_back(part);
        }
        i = j + 1;
    }
    U16 out;
    // Every result starts with '/', so a relative "a/b" would become "/a/b"; Resolve therefore
    // joins the current folder first.
    for (auto& p : parts) out += u"/" + p;
    return out.empty() ? U16(u"/") : out;
}

U16 Home()
{
    char16_t buf[MAX_PATH];
    DWORD n = GetEnvironmentVariable(u"HOME", buf, MAX_PATH);
    // When the buffer is too small the call returns the size needed, which the second test
    // catches; the root then stands in.
    return (n > 0 && n < MAX_PATH) ? U16(buf, n) : U16(u"/");
}

// A typed name made absolute: '~' is the home folder, a relative name joins
// the current folder.
U16 Resolve(const State& st, U16 typed)
{
    std::replace(typed.begin(), typed.end(), u'\\', u'/');
    // Only a lone "~" or "~/" is expanded; a name such as "~notes" stays an ordinary file name.
    if (typed == u"~" || typed.starts_with(u"~/")) typed = Home() + typed.substr(1);
    if (typed.empty() || typed[0] != u'/') typed = Join(st.folder, typed);
    return Normalize(typed);
}

U16 Text(HWND dlg, int id)
{
    HWND h = GetDlgItem(dlg, id);
    int n = h ? GetWindowTextLength(h) : 0;
    // One more character than the text for the terminator; the resize then cuts to what was really
    // copied, in case the text changed between the two calls.
    U16 s(static_cast<size_t>(n) + 1, u'\0');
    if (h) s.resize(static_cast<size_t>(GetWindowText(h, s.data(), n + 1)));
    else s.clear();
    return s;
}

U16 Trim(const U16& s)
{
    size_t b = s.find_first_not_of(u' ');
    if (b == U16::npos) return {};
    size_t e = s.find_last_not_of(u' ');
    return s.substr(b, e - b + 1);
}

// The names of a multi-selection as typed: "a" "b"; or one plain name.
std::vector<U16> SplitNames(const U16& text)
{
    std::vector<U16> names;
    // With no quote the whole text is one name, so a name with spaces needs no quotes when typed
    // alone.
    if (text.find(u'"') == U16::npos) {
        if (!text.empty()) names.push_back(text);
        return names;
    }
    size_t i = 0;
    while ((i = text.find(u'"', i)) != U16::npos) {
        size_t j = text.find(u'"', i + 1);
        // An unclosed quote runs to the end of the text. Whatever stands between one closing quote
        // and the next opening one is skipped.
        if (j == U16::npos) j = text.size();
        U16 n = text.substr(i + 1, j - i - 1);
        if (!n.empty()) names.push_back(n);
        i = j + 1;
    }
    return names;
}

// Sends a CDN_ notice to the hook's child dialog and returns its answer, or 0 when there is none.
LRESULT Notify(State& st, UINT code, LPWSTR file = nullptr)
{
    if (!st.hook) return 0;
    OFNOTIFY n{};
    n.hdr.hwndFrom = st.dlg;
    n.hdr.idFrom = 0;
    n.hdr.code = code;
    n.lpOFN = st.ofn;
    n.pszFile = file;
    // A dialog answers through DWLP_MSGRESULT; it is cleared first so that a hook that ignores
    // this notice doesn't seem to repeat an earlier answer.
    SetWindowLongPtr(st.hook, DWLP_MSGRESULT, 0);
    SendMessage(st.hook, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
    return GetWindowLongPtr(st.hook, DWLP_MSGRESULT);
}

// Falls back to "*" when the caller gave no filters or the index is out of range, including the -1
// of a combo without a selection. The fallback is static because a reference is returned.
const std::vector<U16>& Patterns(const State& st)
{
    static const std::vector<U16> all{u"*"};
    if (st.filterIndex >= 0 && st.filterIndex < static_cast<int>(st.filters.size()))
        return st.filters[static_cast<size_t>(st.filterIndex)].patterns;
    return all;
}

U16 Shown(const Entry& e) { return e.dir ? e.name + u"/" : e.name; }

// Reads st.folder anew and replaces st.entries and the rows shown. A row number in either kind of
// list is an index into st.entries, so the two must always be refilled together.
void FillList(State& st)
{
    std::vector<Entry> entries;
    WIN32_FIND_DATA fd;
    HANDLE f = FindFirstFile(Join(st.folder, u"*").c_str(), &fd);
    if (f != INVALID_HANDLE_VALUE) {
        do {
            U16 name = fd.cFileName;
            if (name == u"." || name == u"..") continue;
            // Names with a leading dot are the hidden ones here, folders included.
            if (name[0] == u'.' && !(st.ofn->Flags & OFN_FORCESHOWHIDDEN)) continue;
            bool dir = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            if (!dir) {
                bool ok = false;
                // A wildcard typed by the user replaces the chosen filter until it is cleared.
                // Folders skip this test, so they can always be opened.
                if (!st.typedSpec.empty()) ok = Match(st.typedSpec.c_str(), name.c_str());
                else
                    for (auto& p : Patterns(st)) ok = ok || Match(p.c_str(), name.c_str());
                if (!ok) continue;
            }
            entries.push_back({name, dir});
        } while (FindNextFile(f, &fd));
        FindClose(f);
    }
    // Folders first, then by name without regard to case. Each name is
    // folded once: a folder of many thousand files would otherwise fold
    // both names of every comparison.
    std::vector<U16> folded(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        folded[i] = entries[i].name;
        for (char16_t& c : folded[i]) c = vesk::ToLower16(c);
    }
    // Indices are sorted instead of the entries, because folded[i] belongs to entries[i] and
    // moving the entries would break that pairing.
    std::vector<size_t> order(entries.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Names that differ only in case compare equal and keep the order in which the folder listed
    // them.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (entries[a].dir != entries[b].dir) return entries[a].dir;
        return folded[a] < folded[b];
    });
    st.entries.clear();
    st.entries.reserve(order.size());
    for (size_t i : order) st.entries.push_back(std::move(entries[i]));
    if (st.view) {
        // The rows are the dialog's own; the list asks for their text as it
        // paints them. Emptied first, so no old row keeps its selection.
        SendMessage(st.view, LVM_SETITEMCOUNT, 0, 0);
        SendMessage(st.view, LVM_SETITEMCOUNT, st.entries.size(), 0);
        return;
    }
    HWND list = GetDlgItem(st.dlg, lst1);
    SendMessage(list, WM_SETREDRAW, FALSE, 0);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    // The list box is made without LBS_SORT, so the rows stay in the order of st.entries.
    for (auto& e : st.entries) SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Shown(e).c_str()));
    SendMessage(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
}

bool IsFolderRow(const State& st, int i) { return i >= 0 && i < static_cast<int>(st.entries.size()) && st.entries[static_cast<size_t>(i)].dir; }

// The row with the keyboard focus (the caret of the list box), -1 for none.
int FocusedRow(const State& st)
{
    if (st.view) return static_cast<int>(SendMessage(st.view, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
    return static_cast<int>(SendDlgItemMessage(st.dlg, lst1, LB_GETCARETINDEX, 0, 0));
}

std::vector<int> SelectedRows(const State& st)
{
    std::vector<int> rows;
    if (st.view) {
        // Starting at -1 asks for the first selected row; each row found is where the next search
        // begins, until a negative answer.
        for (int i = -1; (i = static_cast<int>(SendMessage(st.view, LVM_GETNEXTITEM, static_cast<WPARAM>(i), LVNI_SELECTED))) >= 0;)
            rows.push_back(i);
        return rows;
    }
    HWND list = GetDlgItem(st.dlg, lst1);
    // LB_GETCURSEL tells the selection only in a single-selection list; with several allowed, each
    // row has to be asked.
    if (!(st.ofn->Flags & OFN_ALLOWMULTISELECT)) {
        int cur = static_cast<int>(SendMessage(list, LB_GETCURSEL, 0, 0));
        if (cur >= 0) rows.push_back(cur);
        return rows;
    }
    int count = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i)
        if (SendMessage(list, LB_GETSEL, i, 0) > 0) rows.push_back(i);
    return rows;
}

// Lists the folder with its ancestors, root first: "/usr/lib" gives "/", "/usr", "/usr/lib", with
// the last one selected.
void FillFolders(State& st)
{
    HWND combo = GetDlgItem(st.dlg, cmb2);
    SendMessage(combo, CB_RESETCONTENT, 0, 0);
    std::vector<U16> chain;
    // Parent ends at "/" for any input, which guarantees that the loop stops.
    for (U16 f = st.folder;; f = Parent(f)) {
        chain.push_back(f);
        if (f == u"/") break;
    }
    std::reverse(chain.begin(), chain.end());
    for (auto& f : chain) SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.c_str()));
    SendMessage(combo, CB_SETCURSEL, chain.size() - 1, 0);
}

void Navigate(State& st, const U16& folder, bool notify = true)
{
    st.folder = folder;
    FillFolders(st);
    FillList(st);
    if (notify) Notify(st, CDN_FOLDERCHANGE);
}

bool Ask(State& st, const U16& text, UINT type, int yes)
{
    char16_t title[256];
    GetWindowText(st.dlg, title, 256);
    return MessageBox(st.dlg, text.c_str(), title, type) == yes;
}

void Complain(State& st, const U16& text) { Ask(st, text, MB_OK | MB_ICONWARNING, IDOK); }

bool HasExtension(const U16& path)
{
    size_t slash = path.find_last_of(u'/');
    size_t dot = path.find_last_of(u'.');
    // A dot in a folder name doesn't count: "/a.d/file" has no extension. A leading dot does:
    // "/.profile" has one.
    return dot != U16::npos && (slash == U16::npos || dot > slash);
}

// Checks one chosen file against the flags; false keeps the dialog open.
bool Validate(State& st, U16& path)
{
    DWORD fl = st.ofn->Flags;
    // Done before any check, so the overwrite question is about the final name: "report" with
    // "txt" is tested as "report.txt". The caller's path is changed in place.
    if (st.save && !st.defExt.empty() && !HasExtension(path)) path += u"." + st.defExt;
    if (fl & OFN_NOVALIDATE) return true;
    bool exists = Exists(path);
    if (!IsDir(Parent(path)) && (fl & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST))) {
        Complain(st, path + u"\nThe path does not exist.\nCheck the path and try again.");
        return false;
    }
    if (!exists && (fl & OFN_FILEMUSTEXIST) && !st.save) {
        Complain(st, path + u"\nFile not found.\nCheck the file name and try again.");
        return false;
    }
    // When opening with OFN_FILEMUSTEXIST a missing file was already refused above, so the
    // question comes up only where a new file is allowed.
    if (!exists && (fl & OFN_CREATEPROMPT)) {
        return Ask(st, path + u" does not exist.\nDo you want to create it?", MB_YESNO | MB_ICONQUESTION, IDYES);
    }
    if (exists && st.save && (fl & OFN_OVERWRITEPROMPT)) {
        return Ask(st, path + u" already exists.\nDo you want to replace it?", MB_YESNO | MB_ICONWARNING, IDYES);
    }
    return true;
}

// Writes the choice into the record; false when the buffer is too small.
bool Store(State& st, const std::vector<U16>& paths)
{
    LPOPENFILENAME ofn = st.ofn;
    U16 out;
    WORD offset = 0, ext = 0;
    if (paths.size() == 1) {
        out = paths[0];
        size_t slash = out.find_last_of(u'/');
        // For "/usr/a.txt" the offset is 5, the start of the name, and the extension 7, just after
        // the dot. Without a dot in the name the extension stays 0.
        offset = static_cast<WORD>(slash + 1);
        size_t dot = out.find_last_of(u'.');
        ext = (dot != U16::npos && dot > slash) ? static_cast<WORD>(dot + 1) : 0;
    } else {
        // Several files become the folder and then the bare names, each after a null: "/usr" with
        // a and b gives "/usr", "a", "b" and an offset of 5.
        out = st.folder;
        offset = static_cast<WORD>(out.size() + 1);
        for (auto& p : paths) {
            out.push_back(u'\0');
            out += p.substr(p.find_last_of(u'/') + 1);
        }
    }
    bool multi = (ofn->Flags & OFN_ALLOWMULTISELECT) != 0;
    // The flag decides on the second null, not the number of files, so a caller that allows
    // several always finds a double null at the end. "/usr" with a and b needs 8 + 2 = 10
    // characters.
    size_t need = out.size() + (multi ? 2 : 1);
    if (need > ofn->nMaxFile) {
        t_lastError = FNERR_BUFFERTOOSMALL;
        // Nothing of the choice is stored; the first character carries the size needed instead,
        // held to 0xFFFF so it fits.
        if (ofn->nMaxFile >= 1) ofn->lpstrFile[0] = static_cast<char16_t>(std::min<size_t>(need, 0xFFFF));
        return false;
    }
    std::copy(out.begin(), out.end(), ofn->lpstrFile);
    ofn->lpstrFile[out.size()] = u'\0';
    if (multi) ofn->lpstrFile[out.size() + 1] = u'\0';
    ofn->nFileOffset = offset;
    ofn->nFileExtension = ext;
    // The title is cut to fit its buffer, and left untouched when several files were chosen.
    if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0 && paths.size() == 1) {
        U16 title = paths[0].substr(offset);
        size_t n = std::min<size_t>(title.size(), ofn->nMaxFileTitle - 1);
        std::copy(title.begin(), title.begin() + static_cast<ptrdiff_t>(n), ofn->lpstrFileTitle);
        ofn->lpstrFileTitle[n] = u'\0';
    }
    return true;
}

INT_PTR Finish(State& st, const std::vector<U16>& paths)
{
    // Set before CDN_FILEOK, so a hook that asks for CDM_GETFILEPATH while handling the notice
    // gets the final path rather than the typed text.
    st.result = paths.size() == 1 ? paths[0] : st.folder;
    if (Notify(st, CDN_FILEOK)) return TRUE; // the hook vetoed
    LPOPENFILENAME ofn = st.ofn;
    if (IsDlgButtonChecked(st.dlg, chx1) == BST_CHECKED) ofn->Flags |= OFN_READONLY;
    else ofn->Flags &= ~OFN_READONLY;
    ofn->nFilterIndex = static_cast<DWORD>(st.filterIndex + 1);
    bool ok = Store(st, paths);
    if (ok && !(ofn->Flags & OFN_NOCHANGEDIR)) SetCurrentDirectory(st.folder.c_str());
    // -2 differs from the -1 of a dialog that couldn't be made, so Run keeps the error Store has
    // set.
    EndDialog(st.dlg, ok ? IDOK : -2);
    return TRUE;
}

void SelectionToName(State& st)
{
    std::vector<U16> names;
    for (int i : SelectedRows(st))
        if (i < static_cast<int>(st.entries.size()) && !st.entries[static_cast<size_t>(i)].dir)
            names.push_back(st.entries[static_cast<size_t>(i)].name);
    // With nothing or only folders selected, the field keeps what the user typed.
    if (names.empty()) return;
    U16 text;
    // A single name goes in plain; several are quoted and parted by spaces, the form SplitNames
    // reads back.
    if (names.size() == 1) text = names[0];
    else
        for (auto& n : names) text += (text.empty() ? u"\"" : u" \"") + n + u"\"";
    SetDlgItemText(st.dlg, st.nameId, text.c_str());
}

// A selection change of the list view reaches the name field and the hook.
void SelectionChanged(State& st)
{
    // Cleared before the hook is told, so a selection the hook changes in its answer gets an
    // update of its own.
    st.selectionPending = false;
    SelectionToName(st);
    Notify(st, CDN_SELCHANGE);
}

// The row must be a folder row; callers check with IsFolderRow. Join makes a new string, so the
// path survives FillList replacing the entries it came from.
void OpenFolderRow(State& st, int row)
{
    Navigate(st, Join(st.folder, st.entries[static_cast<size_t>(row)].name));
    SetDlgItemText(st.dlg, st.nameId, u"");
}

// OK, Enter or a double click: a folder navigates, a wildcard filters,
// names are checked and returned.
INT_PTR OnOk(State& st)
{
    // The posted update may still be waiting in the queue; without this, OK would act on the name
    // of the previous selection. The late message then finds the flag cleared and does nothing.
    if (st.selectionPending) SelectionChanged(st);
    const int focused = FocusedRow(st);
    // Enter on a folder selected in the list opens it, whatever the name
    // field holds (a folder never goes into the field).
    if (st.view && GetFocus() == st.view && IsFolderRow(st, focused) &&
        (SendMessage(st.view, LVM_GETITEMSTATE, static_cast<WPARAM>(focused), LVIS_SELECTED) & LVIS_SELECTED)) {
        OpenFolderRow(st, focused);
        return TRUE;
    }
    U16 text = Trim(Text(st.dlg, st.nameId));
    if (text.empty()) {
        if (IsFolderRow(st, focused)) OpenFolderRow(st, focused);
        return TRUE;
    }
    std::vector<U16> names = SplitNames(text);
    if (names.size() == 1) {
        U16 path = Resolve(st, names[0]);
        if (HasWildcard(names[0])) {
            U16 dir = Parent(path);
            st.typedSpec = path.substr(path.find_last_of(u'/') + 1);
            if (IsDir(dir) && dir != st.folder) Navigate(st, dir);
            else FillList(st);
            SetDlgItemText(st.dlg, st.nameId, st.typedSpec.c_str());
            return TRUE;
        }
        if (IsDir(path)) {
            // Cleared before Navigate, so the new folder is listed with the chosen filter.
            st.typedSpec.clear();
            Navigate(st, path);
            SetDlgItemText(st.dlg, st.nameId, u"");
            return TRUE;
        }
        // A name typed with a folder moves there first, so the result's
        // folder and the dialog's agree.
        if (Parent(path) != st.folder && IsDir(Parent(path))) st.folder = Parent(path);
        if (!Validate(st, path)) return TRUE;
        // The path may have gained the default extension in Validate, so the changed copy is the
        // one passed on.
        return Finish(st, {path});
    }
    if (!(st.ofn->Flags & OFN_ALLOWMULTISELECT)) {
        Complain(st, text + u"\nThe file name is not valid.");
        return TRUE;
    }
    std::vector<U16> paths;
    for (auto& n : names) {
        U16 p = Resolve(st, n);
        // Store writes one folder and bare names, so a file from elsewhere could not be expressed
        // in the result.
        if (Parent(p) != st.folder) {
            Complain(st, n + u"\nAll selected files must be in the current folder.");
            return TRUE;
        }
        // The first refused name ends the attempt and keeps the dialog open; nothing is stored
        // until all have passed.
        if (!Validate(st, p)) return TRUE;
        paths.push_back(p);
    }
    return Finish(st, paths);
}

// The answer of a CDM_GET message: copied as far as it fits, size needed.
INT_PTR Answer(HWND dlg, const U16& s, WPARAM size, LPARAM buffer)
{
    auto* out = reinterpret_cast<LPWSTR>(buffer);
    if (out && size > 0) {
        // One place is kept for the terminator: "abc" into a size of 3 gives "ab", and the answer
        // is 4, the size the whole text needs.
        size_t n = std::min<size_t>(s.size(), size - 1);
        std::copy(s.begin(), s.begin() + static_cast<ptrdiff_t>(n), out);
        out[n] = u'\0';
    }
    // The value has to go through DWLP_MSGRESULT, since the TRUE returned only says that the
    // message was handled.
    SetWindowLongPtr(dlg, DWLP_MSGRESULT, static_cast<LONG_PTR>(s.size() + 1));
    return TRUE;
}

INT_PTR OnCdm(State& st, UINT msg, WPARAM wParam, LPARAM lParam)
{
    HWND dlg = st.dlg;
    switch (msg) {
    case CDM_GETSPEC: return Answer(dlg, Trim(Text(dlg, st.nameId)), wParam, lParam);
    case CDM_GETFOLDERPATH: return Answer(dlg, st.folder, wParam, lParam);
    case CDM_GETFILEPATH: {
        U16 text = Trim(Text(dlg, st.nameId));
        U16 path = text.empty() ? st.folder : Resolve(st, text);
        // Once a choice has been made it takes precedence over the text in the name field.
        if (!st.result.empty()) path = st.result;
        return Answer(dlg, path, wParam, lParam);
    }
    case CDM_SETCONTROLTEXT:
        SetDlgItemText(dlg, static_cast<int>(wParam), reinterpret_cast<LPCWSTR>(lParam));
        return TRUE;
    case CDM_HIDECONTROL:
        if (HWND c = GetDlgItem(dlg, static_cast<int>(wParam))) {
            ShowWindow(c, SW_HIDE);
            EnableWindow(c, FALSE);
        }
        return TRUE;
    case CDM_SETDEFEXT:
        st.defExt = lParam ? reinterpret_cast<LPCWSTR>(lParam) : u"";
        return TRUE;
    default:
        SetWindowLongPtr(dlg, DWLP_MSGRESULT, -1);
        return TRUE;
    }
}

// The explorer-style dialog takes the name in an editable combo box (cmb13),
// the old-style one in an edit (edt1); hooks and child templates written for
// either look the field up by that id.
constexpr int kToolbarId = 1088;

// Both layouts are built on the first call and kept. The choice must agree with st.nameId, since
// the name field's id tells the rest of the code which controls exist.
const DLGTEMPLATE& Template(bool explorer)
{
    auto make = [](bool withCombo) {
        DLGTEMPLATE d;
        d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_3DLOOK;
        d.cx = 290;
        d.cy = 172;
        d.items = {
            {u"Static", u"Look &in:", stc4, 7, 9, 44, 8, WS_VISIBLE | SS_LEFT},
            {u"ComboBox", u"", cmb2, 54, 7, 168, 120, WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST},
            // Explorer style: the Up button sits on a toolbar that programs
            // may add their own buttons to; the old style keeps a push button.
            withCombo ? DLGITEMTEMPLATE{TOOLBARCLASSNAME, u"", kToolbarId, 226, 5, 30, 16,
                                        WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_LIST | TBSTYLE_TOOLTIPS | CCS_NORESIZE |
                                            CCS_NODIVIDER | CCS_NOPARENTALIGN}
                      : DLGITEMTEMPLATE{u"Button", u"&Up", psh1, 228, 6, 55, 14, WS_VISIBLE | WS_TABSTOP},
            withCombo ? DLGITEMTEMPLATE{kListContainerClass, u"", kListContainerId, 7, 26, 276, 88, WS_VISIBLE, WS_EX_CONTROLPARENT}
                      : DLGITEMTEMPLATE{u"ListBox", u"", lst1, 7, 26, 276, 88,
                                        WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY |
                                            LBS_NOINTEGRALHEIGHT | LBS_WANTKEYBOARDINPUT},
            {u"Static", u"File &name:", stc3, 7, 124, 50, 8, WS_VISIBLE | SS_LEFT},
            withCombo ? DLGITEMTEMPLATE{u"ComboBox", u"", cmb13, 60, 122, 162, 80,
                                        WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL}
                      : DLGITEMTEMPLATE{u"Edit", u"", edt1, 60, 122, 162, 13,
                                        WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
            {u"Button", u"&Open", IDOK, 228, 121, 55, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
            {u"Static", u"Files of &type:", stc2, 7, 142, 50, 8, WS_VISIBLE | SS_LEFT},
            {u"ComboBox", u"", cmb1, 60, 140, 162, 80, WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST},
            {u"Button", u"Cancel", IDCANCEL, 228, 139, 55, 14, WS_VISIBLE | WS_TABSTOP},
            {u"Button", u"Open as &read-only", chx1, 60, 157, 120, 10, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX},
        };
        return d;
    };
    static const DLGTEMPLATE explorerStyle = make(true);
    static const DLGTEMPLATE oldStyle = make(false);
    return explorer ? explorerStyle : oldStyle;
}

// Stands in when a child template comes without a hook; FALSE leaves each message to the default
// handling.
INT_PTR CALLBACK HooklessProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// The hook's child dialog below the standard controls; the dialog grows to
// hold it.
void MakeChild(State& st)
{
    LPOPENFILENAME ofn = st.ofn;
    LPCDLGTEMPLATE tmpl = nullptr;
    static const DLGTEMPLATE empty = [] {
        DLGTEMPLATE d;
        d.style = WS_CHILD | DS_CONTROL | DS_SETFONT;
        return d;
    }();
    // With this flag hInstance is the template itself rather than a module, and it wins over a
    // template name.
    if (ofn->Flags & OFN_ENABLETEMPLATEHANDLE) tmpl = reinterpret_cast<LPCDLGTEMPLATE>(ofn->hInstance);
    else if (ofn->Flags & OFN_ENABLETEMPLATE) tmpl = FindDialogTemplate(ofn->hInstance, ofn->lpTemplateName);
    if (!tmpl && !(ofn->Flags & OFN_ENABLEHOOK)) return;
    // A hook without a template still needs a window to receive the notices, so it gets an empty
    // child.
    if (!tmpl) tmpl = &empty;
    // Changed in a copy, so the caller's template stays as it was and can be used again.
    DLGTEMPLATE child = *tmpl;
    child.style = (child.style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME)) | WS_CHILD | DS_CONTROL;
    auto proc = (ofn->Flags & OFN_ENABLEHOOK) && ofn->lpfnHook ? reinterpret_cast<DLGPROC>(ofn->lpfnHook) : HooklessProc;
    st.hook = CreateDialogIndirectParam(ofn->hInstance, &child, st.dlg, proc, reinterpret_cast<LPARAM>(ofn));
    if (!st.hook) return;
    // The standard height is in dialog units; MapDialogRect turns it into the pixels used below.
    RECT std{0, 0, 0, Template(st.nameId == cmb13).cy};
    MapDialogRect(st.dlg, &std);
    RECT cr;
    GetClientRect(st.hook, &cr);
    SetWindowPos(st.hook, HWND_BOTTOM, 0, std.bottom, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    ShowWindow(st.hook, SW_SHOWNA);
    RECT wr, dc;
    GetWindowRect(st.dlg, &wr);
    GetClientRect(st.dlg, &dc);
    int w = std::max<int>(dc.right, cr.right);
    int h = std.bottom + cr.bottom;
    // The size given is the outer one, so only the growth of the client area is added and the
    // frame is kept. A client of 400 by 300 with a child of 500 by 80 grows by 100 and 80.
    SetWindowPos(st.dlg, nullptr, 0, 0, (wr.right - wr.left) + (w - dc.right), (wr.bottom - wr.top) + (h - dc.bottom),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The toolbar's Up button: text only, command psh1 like the old push button.
void FillToolbar(HWND dlg)
{
    HWND bar = GetDlgItem(dlg, kToolbarId);
    if (!bar) return;
    // A toolbar has to know the size of the button record before buttons are added.
    SendMessage(bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    SendMessage(bar, WM_SETFONT, SendMessage(dlg, WM_GETFONT, 0, 0), FALSE);
    // The string list must end in two nulls: the literal writes one and the compiler adds the
    // other. The index returned goes into iString.
    const LRESULT text = SendMessage(bar, TB_ADDSTRINGW, 0, reinterpret_cast<LPARAM>(u"Up\0"));
    TBBUTTON up{};
    up.iBitmap = I_IMAGENONE;
    up.idCommand = psh1;
    up.fsState = TBSTATE_ENABLED;
    up.fsStyle = BTNS_BUTTON | BTNS_AUTOSIZE | BTNS_SHOWTEXT;
    up.iString = text;
    SendMessage(bar, TB_ADDBUTTONSW, 1, reinterpret_cast<LPARAM>(&up));
}

// The list view fills its container; its one column spans the width.
void FitListView(HWND container, HWND view)
{
    RECT r{};
    GetClientRect(container, &r);
    MoveWindow(view, 0, 0, r.right, r.bottom, TRUE);
    RECT inner{};
    GetClientRect(view, &inner);
    // Room for the vertical scroll bar is left free, so its appearance doesn't force a horizontal
    // one; the width never drops below 1.
    SendMessage(view, LVM_SETCOLUMNWIDTH, 0, std::max<LONG>(1, inner.right - GetSystemMetrics(SM_CXVSCROLL)));
}

LRESULT OnListNotify(State& st, NMHDR* hdr)
{
    switch (hdr->code) {
    case LVN_GETDISPINFO: {
        auto* di = reinterpret_cast<NMLVDISPINFO*>(hdr);
        const int i = di->item.iItem;
        if (i < 0 || i >= static_cast<int>(st.entries.size())) return 0;
        if ((di->item.mask & LVIF_TEXT) && di->item.pszText && di->item.cchTextMax > 0) {
            const U16 text = Shown(st.entries[static_cast<size_t>(i)]);
            // The text is cut to the list's buffer with one place kept for the null.
            const size_t n = std::min<size_t>(text.size(), static_cast<size_t>(di->item.cchTextMax - 1));
            std::copy_n(text.data(), n, di->item.pszText);
            di->item.pszText[n] = u'\0';
        }
        if (di->item.mask & LVIF_IMAGE) di->item.iImage = I_IMAGENONE;
        return 0;
    }
    case LVN_ITEMCHANGED: {
        const auto* nm = reinterpret_cast<NMLISTVIEW*>(hdr);
        // The exclusive-or picks out changes of the selected bit, so moving the focus alone is
        // ignored. If 500 rows change in turn, the first posts one message and the rest find the
        // flag set.
        if ((nm->uChanged & LVIF_STATE) && ((nm->uNewState ^ nm->uOldState) & LVIS_SELECTED) && !st.selectionPending) {
            st.selectionPending = true;
            PostMessage(st.dlg, kSelectionChanged, 0, 0);
        }
        return 0;
    }
    case NM_DBLCLK: {
        const int i = reinterpret_cast<NMITEMACTIVATE*>(hdr)->iItem;
        // A double click on the empty area below the rows carries no row.
        if (i < 0) return 0;
        if (IsFolderRow(st, i)) OpenFolderRow(st, i);
        else OnOk(st);
        return 0;
    }
    case LVN_KEYDOWN:
        // Backspace goes up one folder.
        if (reinterpret_cast<NMLVKEYDOWN*>(hdr)->wVKey == VK_BACK && st.folder != u"/") Navigate(st, Parent(st.folder));
        return 0;
    default: return 0;
    }
}

LRESULT CALLBACK ListContainerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Null until MakeListView stores it, and st->view stays null until the list view's creation
    // returns, hence the tests in each case.
    auto* st = reinterpret_cast<State*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
    switch (msg) {
    case WM_SIZE:
        if (st && st->view) FitListView(hwnd, st->view);
        return 0;
    case WM_SETFOCUS:
        if (st && st->view) SetFocus(st->view);
        return 0;
    case WM_NOTIFY: {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        if (st && st->view && hdr && hdr->hwndFrom == st->view) return OnListNotify(*st, hdr);
        return 0;
    }
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

void RegisterListContainer()
{
    // The static's initialiser runs once per process, however many dialogs are opened.
    static const bool registered = [] {
        WNDCLASSEX wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = ListContainerProc;
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
        wc.lpszClassName = kListContainerClass;
        vesk::win::RegisterSystemClassEx(wc);
        return true;
    }();
    (void)registered;
}

// The Explorer style's list view, made in its container: one selection
// unless the caller allows several.
void MakeListView(State& st)
{
    HWND container = GetDlgItem(st.dlg, kListContainerId);
    if (!container) return;
    SetWindowLongPtr(container, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&st));
    // With LVS_OWNERDATA the control keeps no row text: it asks through LVN_GETDISPINFO, answered
    // from st.entries in OnListNotify.
    DWORD style = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_NOCOLUMNHEADER |
                  LVS_SHOWSELALWAYS | LVS_OWNERDATA;
    if (!(st.ofn->Flags & OFN_ALLOWMULTISELECT)) style |= LVS_SINGLESEL;
    st.view = CreateWindowEx(0, WC_LISTVIEW, u"", style, 0, 0, 0, 0, container,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListViewId)), nullptr, nullptr);
    if (!st.view) return;
    SendMessage(st.view, WM_SETFONT, SendMessage(st.dlg, WM_GETFONT, 0, 0), FALSE);
    SendMessage(st.view, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    LVCOLUMN column{};
    column.mask = LVCF_WIDTH;
    // Holds only until FitListView sets the real width below.
    column.cx = 100;
    SendMessage(st.view, LVM_INSERTCOLUMN, 0, reinterpret_cast<LPARAM>(&column));
    FitListView(container, st.view);
}

// Fills the dialog in a fixed order: the starting folder is found first, the list control is made
// next, then Navigate fills it, and the hook's child comes last, so that it starts with a complete
// dialog.
void Init(State& st)
{
    LPOPENFILENAME ofn = st.ofn;
    HWND dlg = st.dlg;
    FillToolbar(dlg);
    SetWindowText(dlg, ofn->lpstrTitle ? ofn->lpstrTitle : (st.save ? u"Save As" : u"Open"));
    if (st.save) SetDlgItemText(dlg, IDOK, u"&Save");
    st.defExt = ofn->lpstrDefExt ? ofn->lpstrDefExt : u"";
    // Filters: pairs of display name and ';'-separated patterns.
    HWND types = GetDlgItem(dlg, cmb1);
    for (LPCWSTR p = ofn->lpstrFilter; p && *p;) {
        Filter f;
        f.name = p;
        p += f.name.size() + 1;
        U16 spec = p;
        // For "Text", "*.txt;*.log" this steps over the second string and its null. After an empty
        // pattern string it stays on the null, so a list that ends right after a name stops the
        // loop instead of being read past its end.
        p += spec.size() + (*p || spec.size() ? 1 : 0);
        size_t i = 0;
        while (i <= spec.size()) {
            size_t j = spec.find(u';', i);
            if (j == U16::npos) j = spec.size();
            U16 pat = Trim(spec.substr(i, j - i));
            if (!pat.empty()) f.patterns.push_back(pat == u"*.*" ? U16(u"*") : pat);
            i = j + 1;
        }
        if (f.patterns.empty()) f.patterns.push_back(u"*");
        SendMessage(types, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.name.c_str()));
        st.filters.push_back(std::move(f));
    }
    // The caller counts from 1: 2 selects index 1, while 0 or a number beyond the list selects the
    // first filter.
    st.filterIndex = ofn->nFilterIndex >= 1 && ofn->nFilterIndex <= st.filters.size() ? static_cast<int>(ofn->nFilterIndex) - 1 : 0;
    SendMessage(types, CB_SETCURSEL, static_cast<WPARAM>(st.filterIndex), 0);
    if (st.filters.empty()) EnableWindow(types, FALSE);
    // The first folder: the one of the file passed in, the initial folder,
    // or the current folder.
    U16 initialName;
    U16 folder;
    char16_t cwd[MAX_PATH];
    DWORD cwdLength = GetCurrentDirectory(MAX_PATH, cwd);
    // Set before the file name is looked at, because Resolve joins relative names to st.folder.
    st.folder = (cwdLength > 0 && cwdLength < MAX_PATH) ? Normalize(U16(cwd, cwdLength)) : U16(u"/");
    if (ofn->lpstrFile && ofn->lpstrFile[0]) {
        U16 given = Resolve(st, ofn->lpstrFile);
        U16 raw = ofn->lpstrFile;
        if (IsDir(given)) {
            folder = given;
        } else if (raw.find_first_of(u"/\\") != U16::npos && IsDir(Parent(given))) {
            folder = Parent(given);
            initialName = given.substr(given.find_last_of(u'/') + 1);
        } else {
            // The text stays as given and folder stays empty, so the initial folder below still
            // gets its chance.
            initialName = raw;
        }
    }
    if (folder.empty() && ofn->lpstrInitialDir && ofn->lpstrInitialDir[0]) {
        U16 d = ofn->lpstrInitialDir;
        std::replace(d.begin(), d.end(), u'\\', u'/');
        if (IsDir(d)) folder = Normalize(d);
    }
    if (folder.empty()) folder = st.folder;
    SetDlgItemText(dlg, st.nameId, initialName.c_str());
    if (st.nameId == cmb13) MakeListView(st);
    else if (ofn->Flags & OFN_ALLOWMULTISELECT) {
        // The list box is remade with extended selection.
        HWND old = GetDlgItem(dlg, lst1);
        RECT r;
        GetWindowRect(old, &r);
        // GetWindowRect answers in screen coordinates, but a child is placed in those of its
        // parent.
        MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&r), 2);
        HWND list = CreateWindowEx(0, u"ListBox", u"",
                                   WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY |
                                       LBS_NOINTEGRALHEIGHT | LBS_EXTENDEDSEL | LBS_WANTKEYBOARDINPUT,
                                   r.left, r.top, r.right - r.left, r.bottom - r.top, dlg,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(lst1)), nullptr, nullptr);
        SendMessage(list, WM_SETFONT, SendMessage(old, WM_GETFONT, 0, 0), FALSE);
        // Placed right after the old list, so it keeps that place in the Tab order once the old
        // one is destroyed.
        SetWindowPos(list, old, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        DestroyWindow(old);
    }
    if (ofn->Flags & OFN_HIDEREADONLY) {
        ShowWindow(GetDlgItem(dlg, chx1), SW_HIDE);
        EnableWindow(GetDlgItem(dlg, chx1), FALSE);
    }
    CheckDlgButton(dlg, chx1, (ofn->Flags & OFN_READONLY) ? BST_CHECKED : BST_UNCHECKED);
    // No notice is sent, as the hook's child doesn't exist yet; CDN_INITDONE follows from
    // FileDlgProc.
    Navigate(st, folder, false);
    MakeChild(st);
}

INT_PTR CALLBACK FileDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* st = reinterpret_cast<State*>(GetWindowLongPtr(dlg, DWLP_USER));
    if (msg == WM_INITDIALOG) {
        st = reinterpret_cast<State*>(lParam);
        st->dlg = dlg;
        SetWindowLongPtr(dlg, DWLP_USER, lParam);
        Init(*st);
        Notify(*st, CDN_INITDONE);
        SetFocus(GetDlgItem(dlg, st->nameId));
        if (st->nameId == cmb13) SendDlgItemMessage(dlg, cmb13, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
        else SendDlgItemMessage(dlg, edt1, EM_SETSEL, 0, -1);
        // FALSE keeps the dialog manager from moving the focus just set.
        return FALSE;
    }
    if (!st) return FALSE;
    if (msg >= CDM_FIRST && msg <= CDM_LAST) return OnCdm(*st, msg, wParam, lParam);
    if (msg == kSelectionChanged) {
        if (st->selectionPending) SelectionChanged(*st);
        return TRUE;
    }
    if (msg == WM_VKEYTOITEM) {
        // Backspace in the list goes up one folder; other keys work as usual.
        if (LOWORD(wParam) != VK_BACK) return -1;
        if (st->folder != u"/") Navigate(*st, Parent(st->folder));
        // -2 tells the list box that the key is fully dealt with; -1 asks for its usual action.
        return -2;
    }
    if (msg != WM_COMMAND) return FALSE;
    int id = LOWORD(wParam), code = HIWORD(wParam);
    switch (id) {
    case IDOK: return OnOk(*st);
    case IDCANCEL: EndDialog(dlg, IDCANCEL); return TRUE;
    case psh1:
        if (code == BN_CLICKED && st->folder != u"/") Navigate(*st, Parent(st->folder));
        return TRUE;
    case cmb2:
        if (code == CBN_SELCHANGE) {
            LRESULT i = SendDlgItemMessage(dlg, cmb2, CB_GETCURSEL, 0, 0);
            U16 f(static_cast<size_t>(SendDlgItemMessage(dlg, cmb2, CB_GETLBTEXTLEN, i, 0)) + 1, u'\0');
            f.resize(static_cast<size_t>(SendDlgItemMessage(dlg, cmb2, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(f.data()))));
            // Choosing the folder already shown does not read it again.
            if (!f.empty() && f != st->folder) Navigate(*st, f);
        }
        return TRUE;
    case cmb1:
        if (code == CBN_SELCHANGE) {
            st->filterIndex = static_cast<int>(SendDlgItemMessage(dlg, cmb1, CB_GETCURSEL, 0, 0));
            // Written to the caller's record at once, so the hook finds the new filter there when
            // CDN_TYPECHANGE arrives.
            st->ofn->nFilterIndex = static_cast<DWORD>(st->filterIndex + 1);
            st->typedSpec.clear();
            FillList(*st);
            Notify(*st, CDN_TYPECHANGE);
        }
        return TRUE;
    case lst1:
        if (code == LBN_SELCHANGE) {
            SelectionToName(*st);
            Notify(*st, CDN_SELCHANGE);
        } else if (code == LBN_DBLCLK) {
            // An empty field sends OnOk down the path that opens the focused folder; a leftover
            // file name would be taken as the choice instead.
            if (IsFolderRow(*st, FocusedRow(*st))) SetDlgItemText(dlg, st->nameId, u"");
            return OnOk(*st);
        }
        return TRUE;
    default: return FALSE;
    }
}

// Checks the record before any window is made, each refusal with its own error, then runs the
// dialog and reports TRUE only for OK.
BOOL Run(LPOPENFILENAME ofn, bool save)
{
    t_lastError = 0;
    if (!ofn) {
        t_lastError = CDERR_INITIALIZATION;
        return FALSE;
    }
    if (ofn->lStructSize != sizeof(OPENFILENAME)) {
        t_lastError = CDERR_STRUCTSIZE;
        return FALSE;
    }
    // The buffer is required: it supplies the first name and receives the result, and Store relies
    // on its having room for at least one character.
    if (!ofn->lpstrFile || ofn->nMaxFile == 0) {
        t_lastError = CDERR_INITIALIZATION;
        return FALSE;
    }
    if ((ofn->Flags & OFN_ENABLEHOOK) && !ofn->lpfnHook) {
        t_lastError = CDERR_NOHOOK;
        return FALSE;
    }
    if ((ofn->Flags & OFN_ENABLETEMPLATE) && !(ofn->Flags & OFN_ENABLETEMPLATEHANDLE) &&
        !FindDialogTemplate(ofn->hInstance, ofn->lpTemplateName)) {
        t_lastError = CDERR_FINDRESFAILURE;
        return FALSE;
    }
    if ((ofn->Flags & OFN_ENABLETEMPLATEHANDLE) && !ofn->hInstance) {
        t_lastError = CDERR_NOHINSTANCE;
        return FALSE;
    }
    InitCommonControls(); // the Explorer style's toolbar and list view
    // The template names the container's class, so it has to be registered before the dialog is
    // created.
    RegisterListContainer();
    State st;
    st.ofn = ofn;
    st.save = save;
    st.nameId = (ofn->Flags & OFN_EXPLORER) ? cmb13 : edt1;
    // Returns only after EndDialog, so the pointers to st held by the windows stay valid
    // throughout.
    INT_PTR r = DialogBoxIndirectParam(nullptr, &Template(st.nameId == cmb13), ofn->hwndOwner, FileDlgProc, reinterpret_cast<LPARAM>(&st));
    if (r == -1) t_lastError = CDERR_DIALOGFAILURE;
    return r == IDOK;
}

} // namespace

// Reading doesn't clear the value; it stays until the next common dialog on this thread.
DWORD CommDlgExtendedError() { return t_lastError; }

void vesk::commdlg::SetError(DWORD error) { t_lastError = error; }

BOOL GetOpenFileName(LPOPENFILENAME ofn) { return Run(ofn, false); }
BOOL GetSaveFileName(LPOPENFILENAME ofn) { return Run(ofn, true); }
