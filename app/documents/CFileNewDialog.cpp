/*
 * Runs the modal File/New dialog: it fills a list with the creatable file types and their template
 * files and hands the picked row back to the caller. OnInitDialog restores the check boxes, takes
 * the threshold from the usage map and calls FillList, which a filter click calls again. A row
 * carries a raw pointer to a record in m_items, so AddRow makes the two together and FreeItems
 * drops them together. OnOK copies the record out before the records go, remembers the row text
 * and raises the type's usage count, which feeds the threshold of the next dialog.
 */
#include "app/documents/CFileNewDialog.h"

#include "app/shell/AppFolders.h"
#include "app/templates/CEditorMultiDocTemplate.h"
#include "app/shared/EventScripts.h"
#include "app/documents/CExpressDocManager.h"
#include "app/documents/FileChecks.h"
#include "app/templates/CUserMultiDocTemplate.h"
#include "app/shared/CXMapFile.h"
#include "scripting/HostScriptData.h"

#include "platform/base/file.h"
#include "platform/base/findfile.h"
#include "platform/base/wstring.h"
#include "platform/com/oleauto.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/commctrl/commctrl.h"

#include <algorithm>
#include <climits>

// Outlives each dialog object: OnOK writes it and SelectPreviousChoice reads it whenever the list
// is filled. While it is empty the first row is selected.
CString g_lastNewFileChoice;

IMPLEMENT_DYNAMIC(CFileNewDialog, CDialog)

BEGIN_MESSAGE_MAP(CFileNewDialog, CDialog)
    ON_WM_SIZE()
    ON_WM_GETMINMAXINFO()
    ON_WM_SHOWWINDOW()
    ON_MESSAGE(CFileNewDialog::UM_DIALOG_FOCUS_CONTROL, OnFocusControl)
    ON_BN_CLICKED(CFileNewDialog::IDC_TEXT, OnFilterClicked)
    ON_BN_CLICKED(CFileNewDialog::IDC_TEMPLATES, OnFilterClicked)
    ON_BN_CLICKED(CFileNewDialog::IDC_PSEUDO, OnFilterClicked)
    ON_BN_CLICKED(CFileNewDialog::IDC_COMMON, OnFilterClicked)
    ON_BN_CLICKED(CFileNewDialog::IDC_EXAMPLES, OnFilterClicked)
    ON_BN_CLICKED(CFileNewDialog::IDC_TYPES, OnTypesButton)
    ON_BN_CLICKED(CFileNewDialog::IDC_HELP_BUTTON, OnHelpButton)
    ON_NOTIFY(NM_DBLCLK, CFileNewDialog::IDC_LIST, OnListDoubleClick)
END_MESSAGE_MAP()

namespace {

constexpr LPCTSTR kShowText = u"ShowTextFiles";
constexpr LPCTSTR kShowTemplates = u"ShowTemplateFiles";
constexpr LPCTSTR kShowPseudo = u"ShowPseudoTypes";
constexpr LPCTSTR kShowCommon = u"ShowCommonTypes";
constexpr LPCTSTR kShowExamples = u"ShowExampleTypes";

// Template folders nest at most this deep below a "Templates" folder.
constexpr int kMaxTemplateDepth = 8;

// The types that are common before the user has chosen anything.
constexpr LPCTSTR kSeedExtensions[] = {u".java", u".html", u".js", u".script"};

// Built once on first use and kept static, so the reference handed to InitModalIndirect stays
// valid for as long as the program runs.
const DLGTEMPLATE& NewDialogTemplate()
{
    static const DLGTEMPLATE dialog = [] {
        using C = CFileNewDialog;
        constexpr DWORD check = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
        constexpr DWORD button = WS_VISIBLE | WS_TABSTOP;
        DLGTEMPLATE t;
        t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SETFONT | DS_CENTER;
        // Sizes are in dialog units: the list spans 7 to 217, the right column 224 to 285, and 7
        // more units of margin give the width of 292. The Image box and both Dash buttons overlap
        // other controls, which doesn't show because OnInitDialog hides them.
        t.cx = 292;
        t.cy = 190;
        t.title = u"New";
        t.items = {
            {u"SysListView32", u"", C::IDC_LIST, 7, 7, 210, 176,
             WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS |
                 LVS_NOCOLUMNHEADER},
            {u"Button", u"New", IDOK, 224, 7, 61, 14, button | BS_DEFPUSHBUTTON},
            {u"Button", u"Cancel", IDCANCEL, 224, 24, 61, 14, button},
            {u"Button", u"Types...", C::IDC_TYPES, 224, 41, 61, 14, button},
            {u"Button", u"Include Items", C::IDC_INCLUDE_GROUP, 224, 61, 61, 78, WS_VISIBLE | BS_GROUPBOX},
            {u"Button", u"Text", C::IDC_TEXT, 230, 74, 52, 10, check | WS_GROUP},
            {u"Button", u"Templates", C::IDC_TEMPLATES, 230, 87, 52, 10, check},
            {u"Button", u"Examples", C::IDC_EXAMPLES, 230, 100, 52, 10, check},
            {u"Button", u"Pseudo", C::IDC_PSEUDO, 230, 113, 52, 10, check},
            {u"Button", u"Common", C::IDC_COMMON, 230, 126, 52, 10, check},
            {u"Button", u"Image", C::IDC_IMAGE, 230, 144, 52, 10, check},
            {u"Button", u"Dash Template", C::IDC_DASH_TEMPLATE, 224, 135, 61, 14, button},
            {u"Button", u"Dash Document", C::IDC_DASH_DOCUMENT, 224, 152, 61, 14, button},
            {u"Button", u"Help...", C::IDC_HELP_BUTTON, 224, 169, 61, 14, button},
        };
        return t;
    }();
    return dialog;
}

// A usage count: a missing, empty, error or unconvertible value counts as 0.
int UsageCount(CXMapFile* counts, LPCTSTR typeName)
{
    // Without a map the count is 0, which stays below the threshold of 1 that holds when
    // PrepareUsageCounts could not open the map either.
    if (!counts) return 0;
    VARIANT value;
    ::VariantInit(&value);
    int count = 0;
    // The variant is converted in place, so a text such as "3" counts as 3. When the conversion
    // fails the old content stays, and the VariantClear below still frees it.
    if (counts->GetValue(typeName, value) && V_VT(&value) != VT_ERROR &&
        SUCCEEDED(::VariantChangeType(&value, &value, 0, VT_I4)))
        count = static_cast<int>(V_I4(&value));
    ::VariantClear(&value);
    return count;
}

// Unlike UsageCount this needs an open map, not null. An integer variant owns no memory, so
// nothing is cleared afterwards. Callers follow up with Save.
void SetUsageCount(CXMapFile* counts, LPCTSTR typeName, int count)
{
    VARIANT value;
    ::VariantInit(&value);
    V_VT(&value) = VT_I4;
    V_I4(&value) = count;
    counts->SetVariant(typeName, value);
}

bool EndsWithSeparator(const CString& path)
{
    const int n = path.GetLength();
    // Testing the length first keeps an empty path from being indexed at -1.
    return n > 0 && (path[n - 1] == u'/' || path[n - 1] == u'\\');
}

bool HasTemplateExtension(const CString& name)
{
    // Only the last dot counts: "a.b.script" has the extension ".script", while "a.script.bak" has
    // ".bak" and is refused.
    const int dot = name.ReverseFind(u'.');
    if (dot < 0) return false;
    const CString extension = name.Mid(dot);
    return extension.CompareNoCase(u".script") == 0 || extension.CompareNoCase(u".dscript") == 0;
}

struct FolderEntry {
    CString name;
    bool folder;
};

// The entries of a folder in the order the user's own system lists them (by
// name, letter case ignored), so that the rows keep one order everywhere.
std::vector<FolderEntry> ListFolder(const CString& folder)
{
    std::vector<FolderEntry> entries;
    CString pattern = folder;
    if (!EndsWithSeparator(pattern)) pattern += u"/";
    pattern += u"*";
    WIN32_FIND_DATA data;
    const HANDLE find = ::FindFirstFile(pattern, &data);
    // A folder that is missing or can't be read gives an empty list, not an error, so a scan
    // simply goes on.
    if (find == INVALID_HANDLE_VALUE) return entries;
    do {
        const CString name = data.cFileName;
        // Both dot entries are folders: ScanTemplateFolder would walk into them and list the same
        // files again or climb out of the template folder.
        if (name != u"." && name != u"..")
            entries.push_back({name, (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
    } while (::FindNextFile(find, &data));
    ::FindClose(find);
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name.CompareNoCase(b.name) < 0; });
    return entries;
}

// The type's event-handler folder: an editor type knows its own (a custom
// type may be named otherwise), else the one of its file-new name.
CString HandlerFolder(CUserMultiDocTemplate* type, const CString& name)
{
    // The cast gives null for a type of another class, which then falls through to the folder of
    // its name.
    if (auto* editor = dynamic_cast<CEditorMultiDocTemplate*>(type))
        if (!editor->m_strHandlerFolder.IsEmpty()) return editor->m_strHandlerFolder;
    return TypeHandlerFolder(name);
}

// The user's handler folder of a type: the data folder's "FileHandlers"
// followed by what follows "EventHandlers" in the type's handler folder.
CString UserHandlerFolder(const CString& handlerFolder)
{
    CString folder = g_dataPath + u"/FileHandlers";
    // The lower-cased copy serves only the search; the rest is cut from the original to keep its
    // letter case. In "C:/App/EventHandlers/Java" the word is found at 7, the cut starts at 7 + 13
    // = 20, and "/Java" is put after "FileHandlers". Without a match the bare "FileHandlers"
    // folder is returned.
    CString lower = handlerFolder;
    lower.MakeLower();
    const int at = lower.Find(u"eventhandlers");
    if (at >= 0) {
        const CString rest = handlerFolder.Mid(at + 13);
        // A rest that doesn't begin with a separator gets one, so that it can't fuse with
        // "FileHandlers" into another folder name.
        if (!rest.IsEmpty() && rest[0] != u'/' && rest[0] != u'\\') folder += u"/";
        folder += rest;
    }
    return folder;
}

} // namespace

// The vectors are copied but the templates aren't, so these must outlive the dialog and, after
// IDOK, the caller's use of m_pChosenTemplate.
CFileNewDialog::CFileNewDialog(const std::vector<CDocTemplate*>& templates,
                               const std::vector<CDocTemplate*>& customTemplates, CWnd* pParent)
    : m_resize(this), m_templates(templates), m_customTemplates(customTemplates)
{
    // The list is a common control: its class must exist before the dialog is made.
    INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX), ICC_LISTVIEW_CLASSES};
    ::InitCommonControlsEx(&classes);
    InitModalIndirect(&NewDialogTemplate(), pParent);
}

CFileNewDialog::~CFileNewDialog() = default;

// Null while the dialog has no window, which handlers that may run early have to test for.
HWND CFileNewDialog::List() const { return m_hWnd ? ::GetDlgItem(m_hWnd, IDC_LIST) : nullptr; }

int CFileNewDialog::CommonThreshold(std::vector<int> counts)
{
    // Without any counts a type must have been chosen once to be common.
    if (counts.empty()) return 1;
    // The index n - n / 3 - 1 is in range for n of at least 1. The counts 7, 1, 3, 2, 1, 4 sort to
    // 1, 1, 2, 3, 4, 7; the index is 6 - 2 - 1 = 3 and the threshold 3, which the counts 3, 4 and
    // 7 reach.
    std::sort(counts.begin(), counts.end());
    const size_t n = counts.size();
    return counts[n - n / 3 - 1];
}

bool CFileNewDialog::IsExamplesFolder(const CString& folder)
{
    CString lower = folder;
    lower.MakeLower();
    const int at = lower.Find(u"examples");
    if (at < 0) return false;
    // In "C:/T/Examples/" the word is at 5, so end is 13 and the length 14; the one character left
    // is a separator and the folder qualifies. "C:/Examples2" leaves a "2" and doesn't.
    const int end = at + 8;
    const int length = lower.GetLength();
    return end == length || (end == length - 1 && (lower[end] == u'/' || lower[end] == u'\\'));
}

BOOL CFileNewDialog::OnInitDialog()
{
    if (CWinApp* app = AfxGetApp())
        if (HICON icon = app->LoadIcon(208u)) SetIcon(icon, TRUE);
    CDialog::OnInitDialog();
    m_resize.SetUp();

    if (!HasNewDialogHelpTopic()) ::ShowWindow(::GetDlgItem(m_hWnd, IDC_HELP_BUTTON), SW_HIDE);

    const HWND list = List();
    ::SendMessage(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT | LVS_EX_ONECLICKACTIVATE,
                  LVS_EX_FULLROWSELECT | LVS_EX_ONECLICKACTIVATE);
    // The list was laid out in dialog units, so its pixel width is measured here. The column is 20
    // pixels narrower, but not below 0: a list of 300 pixels gets 280. OnSize later fits the
    // column to the client width.
    RECT rc;
    ::GetWindowRect(list, &rc);
    LVCOLUMN column{};
    column.mask = LVCF_WIDTH | LVCF_FMT;
    column.fmt = LVCFMT_LEFT;
    column.cx = std::max<int>(0, (rc.right - rc.left) - 20);
    ::SendMessage(list, LVM_INSERTCOLUMN, 0, reinterpret_cast<LPARAM>(&column));

    // The values stand in the order of the Filters members: text, image, templates, pseudo,
    // common, examples. Image starts off and has no stored setting.
    Filters filters{true, false, true, true, true, true};
    if (CWinApp* app = AfxGetApp()) {
        filters.text = app->GetProfileInt(kSection, kShowText, 1) != 0;
        filters.templates = app->GetProfileInt(kSection, kShowTemplates, 1) != 0;
        filters.pseudo = app->GetProfileInt(kSection, kShowPseudo, 1) != 0;
        filters.common = app->GetProfileInt(kSection, kShowCommon, 1) != 0;
        filters.examples = app->GetProfileInt(kSection, kShowExamples, 1) != 0;
    }
    // Examples are listed only below a type that qualified by itself, so they can't fill the list
    // alone; Common is turned on to bring in types.
    if (!filters.text && !filters.templates && !filters.pseudo) filters.common = true;
    CheckDlgButton(IDC_TEXT, filters.text ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_IMAGE, BST_UNCHECKED);
    CheckDlgButton(IDC_TEMPLATES, filters.templates ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_PSEUDO, filters.pseudo ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_COMMON, filters.common ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_EXAMPLES, filters.examples ? BST_CHECKED : BST_UNCHECKED);

    // FillList compares with m_nCommonThreshold, so the counts must be read before it runs.
    PrepareUsageCounts();
    if (!FillList(filters)) {
        FreeItems();
        EndDialog(-1);
        return TRUE;
    }

    // A hidden Image box can't be clicked, so CheckedFilters goes on reporting it as off.
    for (int id : {IDC_IMAGE, IDC_DASH_TEMPLATE, IDC_DASH_DOCUMENT}) ::ShowWindow(::GetDlgItem(m_hWnd, id), SW_HIDE);

    m_resize.Add(IDC_LIST, 0, 0, 1, 1);
    const int rightColumn[] = {IDOK,          IDCANCEL,          IDC_TYPES,  IDC_TEXT,   IDC_IMAGE,
                               IDC_TEMPLATES, IDC_INCLUDE_GROUP, IDC_PSEUDO, IDC_COMMON, IDC_EXAMPLES};
    for (int id : rightColumn) m_resize.Add(id, 1, 0, 1, 0);
    for (int id : {IDC_HELP_BUTTON, IDC_DASH_TEMPLATE, IDC_DASH_DOCUMENT}) m_resize.Add(id, 1, 1, 1, 1);
    m_resize.LoadPlacement(kSection);
    return TRUE;
}

void CFileNewDialog::PrepareUsageCounts()
{
    // If the map can't be opened, the threshold keeps its initial 1.
    CXMapFile* counts = OpenMapFile(kUsageMap);
    if (!counts) return;
    // Only an empty map is seeded, so counts the user has built up aren't reset.
    if (counts->GetCount() == 0) {
        for (CDocTemplate* pTemplate : m_templates) {
            const CString extension = TemplateDocString(pTemplate, CDocTemplate::filterExt);
            const bool seeded = std::any_of(std::begin(kSeedExtensions), std::end(kSeedExtensions),
                                            [&](LPCTSTR e) { return extension.CompareNoCase(e) == 0; });
            const CString name = TemplateDocString(pTemplate, CDocTemplate::fileNewName);
            // The map is keyed by the file-new name, so a template without one can't be seeded.
            if (seeded && !name.IsEmpty()) SetUsageCount(counts, name, 1);
        }
        counts->Save();
    }
    std::vector<int> all;
    CString key, text;
    for (POSITION pos = counts->GetStartPosition(); pos;) {
        if (!counts->GetNextString(pos, key, text)) break;
        // Read through UsageCount rather than from the text, so that the threshold rests on the
        // same conversion FillList uses; an unconvertible value enters as 0.
        all.push_back(UsageCount(counts, key));
    }
    // With four types seeded at 1 the index is 4 - 1 - 1 = 2 and the threshold 1, so all four are
    // common at once.
    m_nCommonThreshold = CommonThreshold(std::move(all));
    counts->Release();
}

CFileNewDialog::Filters CFileNewDialog::CheckedFilters() const
{
    auto on = [this](int id) { return IsDlgButtonChecked(id) == BST_CHECKED; };
    // Filters is filled by position and its members are all bool: a changed order here or in the
    // struct would still compile and silently mix up the boxes.
    return {on(IDC_TEXT), on(IDC_IMAGE), on(IDC_TEMPLATES), on(IDC_PSEUDO), on(IDC_COMMON), on(IDC_EXAMPLES)};
}

void CFileNewDialog::FreeItems()
{
    // The rows go first, as their lParam points at the records that clear() destroys. Without a
    // window only the records are left to free.
    if (const HWND list = List()) ::SendMessage(list, LVM_DELETEALLITEMS, 0, 0);
    m_items.clear();
}

bool CFileNewDialog::AddRow(const CString& text, const CString& path, CDocTemplate* pTemplate)
{
    // The record lives on the heap, so its address in lParam stays good when m_items grows. It
    // joins m_items only once the row is in; after a failed insertion it is freed on return.
    auto item = std::make_unique<Item>();
    item->path = path;
    item->pTemplate = pTemplate;
    const HWND list = List();
    LVITEM row{};
    row.mask = LVIF_TEXT | LVIF_PARAM;
    // Using the item count as the index appends the row, which keeps a type's files right below
    // the type.
    row.iItem = static_cast<int>(::SendMessage(list, LVM_GETITEMCOUNT, 0, 0));
    row.pszText = const_cast<LPTSTR>(text.GetString());
    row.lParam = reinterpret_cast<LPARAM>(item.get());
    if (::SendMessage(list, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&row)) < 0) return false;
    m_items.push_back(std::move(item));
    return true;
}

// Adds rows for the template files the filters admit, going down into subfolders. The prefix grows
// with each level: for a type "Java", "Templates/Web/Servlet.script" becomes "Java/Web - Servlet",
// a form SelectPreviousChoice takes apart again. False means that a row couldn't be inserted; an
// empty folder gives true.
bool CFileNewDialog::ScanTemplateFolder(const CString& folder, const CString& prefix, CDocTemplate* pTemplate,
                                        const Filters& filters, int depth)
{
    const CString base = EndsWithSeparator(folder) ? folder : folder + u"/";
    const bool examples = IsExamplesFolder(folder);
    // This decides only for the files directly in this folder. Subfolders are visited even when it
    // is false, since an examples folder may lie below a template folder that isn't listed.
    const bool taken = (filters.templates && filters.examples) || (filters.templates && !examples) ||
                       (filters.examples && examples);
    for (const FolderEntry& entry : ListFolder(folder)) {
        if (entry.folder) {
            // A link back to a folder above would go round for ever.
            if (depth < kMaxTemplateDepth &&
                !ScanTemplateFolder(base + entry.name, prefix + u"/" + entry.name, pTemplate, filters, depth + 1))
                return false;
            continue;
        }
        if (!taken || !HasTemplateExtension(entry.name)) continue;
        const CString title = entry.name.Left(entry.name.ReverseFind(u'.'));
        if (!AddRow(prefix + u" - " + title, base + entry.name, pTemplate)) return false;
    }
    return true;
}

bool CFileNewDialog::FillList(const Filters& filters)
{
    FreeItems();
    CXMapFile* counts = OpenMapFile(kUsageMap);
    bool ok = true;
    for (CDocTemplate* pTemplate : m_templates) {
        auto* type = dynamic_cast<CUserMultiDocTemplate*>(pTemplate);
        if (!type || !type->IsPublic() || !type->ShowsInFileNew()) continue;
        const CString name = TemplateDocString(type, CDocTemplate::fileNewName);
        if (name.IsEmpty()) continue;
        // The clauses are alternatives: a type outside the checked kinds still comes in through
        // Common once its count reaches the threshold. The usage map is consulted only when the
        // clauses before it fail.
        const bool qualifies = (filters.text && type->IsTextType()) ||
                               (filters.text && filters.image && type->IsImageType()) ||
                               (filters.image && type->IsImageType() && !type->IsCustomType()) ||
                               (filters.common && UsageCount(counts, name) >= m_nCommonThreshold);
        if (!qualifies || !CExpressDocManager::IsFileTypeEnabled(name)) continue;
        if (!AddRow(name, CString(), type)) {
            ok = false;
            break;
        }
        // No file would be taken with both filters off, so the disk isn't searched.
        if (!filters.templates && !filters.examples) continue;
        // The type's own handler folder, then the user's handler folder.
        const CString handlers = HandlerFolder(type, name);
        const CString folders[] = {handlers + u"/Templates", UserHandlerFolder(handlers) + u"/Templates"};
        for (const CString& folder : folders) {
            if (IsExistingFolder(folder) && !ScanTemplateFolder(folder, name, type, filters)) {
                ok = false;
                // This leaves only the folder loop; the test after it ends the type loop, so the
                // map is still released below.
                break;
            }
        }
        if (!ok) break;
    }
    if (counts) counts->Release();
    if (ok && filters.pseudo) {
        for (CDocTemplate* pTemplate : m_customTemplates) {
            const CString name = TemplateDocString(pTemplate, CDocTemplate::fileNewName);
            if (name.IsEmpty() || !CExpressDocManager::IsFileTypeEnabled(name)) continue;
            if (!AddRow(name, CString(), pTemplate)) {
                ok = false;
                break;
            }
        }
    }
    // Both callers answer false with FreeItems and EndDialog, which also disposes of a partly
    // filled list.
    if (!ok || m_items.empty()) return false;
    // Goes by the last accepted choice, not by the row selected before a refill, so a filter click
    // moves the selection back.
    SelectPreviousChoice();
    return true;
}

void CFileNewDialog::SelectPreviousChoice()
{
    const HWND list = List();
    const int rows = static_cast<int>(::SendMessage(list, LVM_GETITEMCOUNT, 0, 0));
    // The buffer has the same 1024 units as in OnOK, so an overlong row is cut at the same place
    // in both and still matches.
    auto rowText = [list](int row) {
        char16_t text[1024] = {};
        LVITEM item{};
        item.iSubItem = 0;
        item.pszText = text;
        item.cchTextMax = 1024;
        ::SendMessage(list, LVM_GETITEMTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
        return CString(text);
    };
    auto find = [&](const CString& text) {
        for (int row = 0; row < rows; ++row)
            if (rowText(row) == text) return row;
        return -1;
    };
    const CString& last = g_lastNewFileChoice;
    // A number is a row index (past the last row: the first row). A text is its
    // row, else the row of its part before the first '/', else before " - ":
    // a template file that went leaves its type selected. Texts that only
    // begin with a digit ("3D model") are texts.
    const bool number = !last.IsEmpty() && std::all_of(last.GetString(), last.GetString() + last.GetLength(),
                                                        [](TCHAR c) { return c >= u'0' && c <= u'9'; });
    int row = -1;
    if (number) {
        long index = 0;
        // Stopping once the index exceeds the row count keeps a long string of digits from
        // overflowing. With 12 rows "345" goes to 3, then 34, and stops; 34 is past the end, so
        // the first row is taken.
        for (int i = 0; i < last.GetLength() && index <= rows; ++i) index = index * 10 + (last[i] - u'0');
        row = index < rows ? static_cast<int>(index) : -1;
    } else if (!last.IsEmpty()) {
        row = find(last);
        // The slash is tried before the dash because a nested file has both: "Java/Web - Servlet"
        // cut at the dash gives "Java/Web", which is no type's row, while the cut at the slash
        // gives "Java".
        const int slash = last.Find(u'/');
        if (row < 0 && slash >= 0) row = find(last.Left(slash));
        const int dash = last.Find(u" - ");
        if (row < 0 && dash >= 0) row = find(last.Left(dash));
    }
    // FillList calls this only with at least one row, so row 0 exists.
    if (row < 0) row = 0;
    LVITEM state{};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    ::SendMessage(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
    ::SendMessage(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
}

void CFileNewDialog::OnFilterClicked()
{
    Filters filters = CheckedFilters();
    if (!filters.text && !filters.image && !filters.templates && !filters.pseudo && !filters.examples) {
        filters.common = true;
        // The box must show the forced filter, because OnOK reads the boxes again. Setting it by
        // code sends no click, so this handler isn't entered a second time.
        CheckDlgButton(IDC_COMMON, BST_CHECKED);
    }
    if (!FillList(filters)) {
        FreeItems();
        EndDialog(-1);
    }
}

void CFileNewDialog::OnOK()
{
    m_resize.SavePlacement(kSection);
    const Filters filters = CheckedFilters();
    if (CWinApp* app = AfxGetApp()) {
        app->WriteProfileInt(kSection, kShowText, filters.text ? 1 : 0);
        app->WriteProfileInt(kSection, kShowTemplates, filters.templates ? 1 : 0);
        app->WriteProfileInt(kSection, kShowPseudo, filters.pseudo ? 1 : 0);
        app->WriteProfileInt(kSection, kShowCommon, filters.common ? 1 : 0);
    }
    // Cleared first, so that without a selected row no earlier result is handed to the caller.
    m_pChosenTemplate = nullptr;
    m_strChosenText.Empty();
    m_strChosenPath.Empty();
    const HWND list = List();
    const int row = static_cast<int>(::SendMessage(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    if (row >= 0) {
        LVITEM item{};
        item.mask = LVIF_PARAM | LVIF_TEXT;
        item.iItem = row;
        char16_t text[1024] = {};
        item.pszText = text;
        item.cchTextMax = 1024;
        ::SendMessage(list, LVM_GETITEM, 0, reinterpret_cast<LPARAM>(&item));
        // The fields are copied here because FreeItems below destroys the record; the template
        // itself isn't owned and stays.
        if (const auto* record = reinterpret_cast<const Item*>(item.lParam)) {
            m_pChosenTemplate = record->pTemplate;
            m_strChosenPath = record->path;
        }
        m_strChosenText = text;
        g_lastNewFileChoice = m_strChosenText;
        const CString name = TemplateDocString(m_pChosenTemplate, CDocTemplate::fileNewName);
        // The count goes to the type, not to the row: choosing "Java - Main" raises "Java".
        if (m_pChosenTemplate && !name.IsEmpty()) {
            // A map that can't be opened costs only the count; the choice still stands.
            if (CXMapFile* counts = OpenMapFile(kUsageMap)) {
                const int count = UsageCount(counts, name);
                // A damaged file's huge count stays the largest rather than wrapping round.
                SetUsageCount(counts, name, count < INT_MAX ? count + 1 : INT_MAX);
                counts->Save();
                counts->Release();
            }
        }
    }
    FreeItems();
    EndDialog(IDOK);
}

// Leaves the stored placement, check states, usage counts and last choice as they were.
void CFileNewDialog::OnCancel()
{
    FreeItems();
    EndDialog(IDCANCEL);
}

void CFileNewDialog::OnTypesButton()
{
    m_resize.SavePlacement(kSection);
    FreeItems();
    // EndDialog only tells the modal loop to finish, so the script below still runs within this
    // handler, before DoModal returns.
    EndDialog(-1);
    const CString script = ResolveEventScriptPath(EventScript::EnableFileTypes);
    // The types script is a step of a macro being recorded.
    if (!script.IsEmpty()) RunDoCommand(std::u16string(script.GetString()), 0, nullptr, false, true);
}

void CFileNewDialog::OnHelpButton() { ShowHelpTopic(u"newDialog.html"); }

void CFileNewDialog::OnListDoubleClick(NMHDR*, LRESULT* result)
{
    // Takes the selected row rather than the position in the notification, and does the same
    // saving and counting as the New button.
    OnOK();
    if (result) *result = 0;
}

void CFileNewDialog::OnSize(UINT nType, int cx, int cy)
{
    CDialog::OnSize(nType, cx, cy);
    // The layout comes first, since the column below takes the list's new client width.
    m_resize.Resize();
    // A minimised dialog reports a size of 0 and keeps its column width.
    if (cx > 0 && cy > 0)
        if (const HWND list = List()) {
            RECT client;
            ::GetClientRect(list, &client);
            ::SendMessage(list, LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(client.right - client.left, 0));
        }
}

void CFileNewDialog::OnGetMinMaxInfo(MINMAXINFO* info)
{
    CDialog::OnGetMinMaxInfo(info);
    m_resize.OnGetMinMaxInfo(info);
}

void CFileNewDialog::OnShowWindow(BOOL bShow, UINT nStatus)
{
    CDialog::OnShowWindow(bShow, nStatus);
    // Posted rather than sent, so that the focus moves after the showing is done and isn't
    // overridden by it.
    if (bShow) PostMessage(UM_DIALOG_FOCUS_CONTROL);
}

LRESULT CFileNewDialog::OnFocusControl(WPARAM, LPARAM)
{
    // With TRUE as the last argument WM_NEXTDLGCTL takes a window handle; unlike a plain SetFocus
    // it also keeps the default button in step.
    if (const HWND list = List()) SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(list), TRUE);
    return 0;
}
