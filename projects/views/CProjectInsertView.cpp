/*
 * Fills a tree with tools read from disk by a worker and acts on the one the user picks. AddRoot
 * makes a root item and hands it to an InsertThreadData, whose ScanFolder adds folders and files
 * below it; a new folder's contents wait until it is expanded. A double click goes to OpenTool,
 * which chooses by extension, while the menu commands work on m_strClickedPath, set by
 * TrackItemMenu before the menu opens. Initialize and StartPackage share m_bInitialized, so
 * whichever runs first decides what the tree starts with.
 */
#include "projects/views/CProjectInsertView.h"

#include "app/shared/EventScripts.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shared/PathRoutines.h"
#include "app/shell/AppFolders.h"
#include "app/shell/AppSettings.h"
#include "browser/webedit/CWebEditFrameWnd.h"
#include "mainframe/MainFrameMessages.h"
#include "platform/base/changenotify.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/base/findfile.h"
#include "platform/base/handle.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afxmsg.h"
#include "projects/views/ItemImages.h"
#include "projects/views/ProjectTreeData.h"
#include "projects/views/ProjectViewHost.h"

#include <vector>

namespace {

// The information panels' refresh request, also answered by tool trees.
constexpr UINT UM_INFO_REFRESH = WM_APP + 2516;

constexpr int kFolderImage = 0;
constexpr int kShortcutFolderImage = 9;
constexpr int kFileKind = 0, kFolderKind = 1;

bool IsFolder(LPCTSTR path) { return ProjectThreadData::IsFolder(path); }


class InsertThreadData : public ProjectThreadData {
public:
    InsertThreadData()
    {
        // Attribute changes are watched too, because ScanFolder skips hidden folders while
        // g_bIgnoreHiddenFolders is set: hiding or unhiding a folder changes what belongs in the
        // tree.
        m_watchFilter = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME | FILE_NOTIFY_CHANGE_ATTRIBUTES;
        m_watchWarning = u"Warning - automatic update of tools view watched directory %s failed (error: %s)\n";
        // ScanFolder finds existing items by path and stamps them with the scan time, so it counts
        // on the old children still being there when a folder is read again.
        m_reloadDeletesChildren = FALSE;
    }

    bool MatchesFilter(LPCTSTR path) override
    {
        // A file without an extension passes only an empty filter. The length limit counts the
        // dot, so an extension of 63 characters is still tested and one of 64 is refused.
        LPCTSTR ext = FindFileExtension(path);
        if (!ext || !*ext) return m_filter.IsEmpty();
        CString extension = ext;
        if (extension.GetLength() >= 64) return false;
        return FilterMatches(m_filter, path);
    }

    void ScanFolder(HTREEITEM parent) override
    {
        // One level is finished before a subfolder is entered. Folders whose children are to be
        // read are collected with their items and walked after the loop, because the walk changes
        // m_currentPath.
        std::vector<std::pair<CString, HTREEITEM>> recurse;
        for (const FolderEntry& e : ListFolder(m_currentPath)) {
            if (!Running()) break;
            if (e.folder) {
                if (e.hidden && g_bIgnoreHiddenFolders) continue;
                if (HTREEITEM item = FolderItem(parent, e.name, e.path, kFolderImage)) recurse.push_back({e.path, item});
            } else if (e.shortcut) {
                CString target = e.path;
                if (!ResolveShortcut(target) || ::GetFileAttributes(target) == INVALID_FILE_ATTRIBUTES) continue;
                if (IsFolder(target)) {
                    // A shortcut leading back to a folder above it would make the walk go round
                    // without end, so it gets no item.
                    if (LeadsUpwards(parent, target)) continue;
                    if (e.hidden && g_bIgnoreHiddenFolders) continue;
                    AddShortcutFolder(e.path, target);
                    const CString title = ShortcutLabel(e.name);
                    if (HTREEITEM item = FolderItem(parent, title, target, kShortcutFolderImage)) recurse.push_back({target, item});
                } else if (MatchesFilter(target)) {
                    // The filter has judged the target, not the shortcut's own name. Label and
                    // image come from the shortcut but the item stores the target's path, so
                    // opening it acts on the real file.
                    FileItem(parent, e.path, target);
                }
            } else if (MatchesFilter(e.path)) {
                FileItem(parent, e.path, e.path);
            }
        }
        // ScanFolder takes its folder from m_currentPath, so the member is set before each
        // recursion and put back afterwards, also when the worker is stopped halfway.
        const CString saved = m_currentPath;
        for (auto& [path, item] : recurse) {
            if (!Running()) break;
            m_currentPath = path;
            ScanFolder(item);
        }
        m_currentPath = saved;
    }

private:
    // The folder's item, made when new; answers it when its children are
    // read (it was expanded), else null.
    HTREEITEM FolderItem(HTREEITEM parent, const CString& label, const CString& path, int image)
    {
        if (ProjectTreeData* data = LookupItemData(path)) {
            data->m_stamp = m_scanTime;
            return data->m_notLoaded ? nullptr : LookupItem(path);
        }
        auto* data = new ProjectTreeData(label, m_scanTime, nullptr, kFolderKind);
        data->m_path = path;
        // Marks the folder as unread. Expanding it clears the mark and queues the read, and from
        // then on rescans go into it as well.
        data->m_notLoaded = TRUE;
        data->AddRef(); // ours until mapped
        // The path is mapped only once the item exists, so a failed insert leaves no map entry
        // without a row. The extra reference keeps data valid across both calls.
        if (HTREEITEM item = InsertSorted(parent, data, image)) MapPath(data, path, item);
        data->Release();
        return nullptr;
    }

    // A file item standing for `target`, its image and label from `shown`.
    void FileItem(HTREEITEM parent, const CString& shown, const CString& target)
    {
        CString label;
        const int image = ToolItemImageForFileName(shown, label);
        CString keyText;
        // SendMessage blocks until the main window has answered, so a local can receive the text.
        // Running() is tested first to keep a stopping worker from waiting on the window. For
        // /tools/a.script the command asked about is /tools/a.script:hotkey.
        if (HWND frame = GetMainFrameWindow(); frame && Running()) {
            const CString command = target + u":hotkey";
            ::SendMessage(frame, UM_GET_COMMAND_KEY_TEXT, reinterpret_cast<WPARAM>(command.GetString()),
                          reinterpret_cast<LPARAM>(&keyText));
        }
        if (!keyText.IsEmpty()) label += u" - " + keyText;
        if (ProjectTreeData* data = LookupItemData(target)) {
            data->m_stamp = m_scanTime;
            // The row is rewritten only when its text differs, so a rescan leaves unchanged rows
            // alone. A label a.script whose key text has become Ctrl+K turns into "a.script -
            // Ctrl+K" once and then compares equal.
            if (data->m_label != label) {
                data->m_label = label;
                SetItemText(LookupItem(target), label);
            }
            return;
        }
        auto* data = new ProjectTreeData(label, m_scanTime, nullptr, kFileKind);
        data->m_path = target;
        data->m_isFile = TRUE;
        data->AddRef();
        if (HTREEITEM item = InsertSorted(parent, data, image)) MapPath(data, target, item);
        data->Release();
    }
};

} // namespace

IMPLEMENT_DYNAMIC(CProjectInsertView, CProjectView)

BEGIN_MESSAGE_MAP(CProjectInsertView, CProjectView)
    ON_WM_LBUTTONDBLCLK()
    ON_MESSAGE(UM_INFO_REFRESH, OnInfoRefresh)
    ON_NOTIFY_REFLECT(TVN_SELCHANGED, OnSelChanged)
    ON_WM_CONTEXTMENU()
    ON_COMMAND(CProjectInsertView::kCmdOpen, OnOpenTool)
    ON_UPDATE_COMMAND_UI(CProjectInsertView::kCmdOpen, OnUpdateOpenTool)
    ON_COMMAND(CProjectInsertView::kCmdInsert, OnInsertTool)
    ON_UPDATE_COMMAND_UI(CProjectInsertView::kCmdInsert, OnUpdateInsertTool)
    ON_COMMAND(CProjectInsertView::kCmdRun, OnRunTool)
    ON_UPDATE_COMMAND_UI(CProjectInsertView::kCmdRun, OnUpdateRunTool)
    ON_COMMAND(CProjectInsertView::kCmdRunAsync, OnRunToolAsync)
    ON_UPDATE_COMMAND_UI(CProjectInsertView::kCmdRunAsync, OnUpdateRunToolAsync)
    ON_COMMAND(CProjectInsertView::kCmdHotkey, OnToolHotkey)
    ON_UPDATE_COMMAND_UI(CProjectInsertView::kCmdHotkey, OnUpdateToolHotkey)
END_MESSAGE_MAP()

CString CProjectInsertView::StandardToolTypes() { return CString(u".txt.script.js.info.data.htm.html.insert.url") + PictureExtensions(); }

CString CProjectInsertView::ToolsTabTypes() { return CString(u".script.insert.url.") + PictureExtensions() + u"."; }

int CProjectInsertView::Initialize(LPCTSTR name, LPCTSTR extraTypes, LPCTSTR folder, int interval)
{
    // Only the first call does any work. The result is 1 when a root was requested, and 0 for a
    // repeated call or a folder that cannot be used.
    if (m_bInitialized) return 0;
    m_bInitialized = TRUE;
    if (!folder || !IsFolder(folder)) return 0;
    // m_strFilter keeps only the caller's extra types; the standard ones are joined on for this
    // root. Extra types of ".pdf" make the filter end in ".pdf.", with a dot on both sides of the
    // type.
    m_strFilter = extraTypes ? extraTypes : u"";
    AddRoot(name, folder, StandardToolTypes() + m_strFilter + u".", interval, nullptr);
    return 1;
}

int CProjectInsertView::AddPackages(const PackageList&)
{
    // The list is ignored: the tree shows one tools folder however many packages there are, so a
    // single call without a package is enough.
    StartPackage(nullptr);
    return 1;
}

void CProjectInsertView::StartPackage(IPackage* package)
{
    // The flag makes repeated calls harmless and keeps the Tools root out of a view that
    // Initialize has already set up. Without a usable tools folder no root is added, and the base
    // class shows the empty text when the view appears.
    if (m_bInitialized) return;
    m_bInitialized = TRUE;
    if (!g_toolsPath.IsEmpty() && IsFolder(g_toolsPath)) AddRoot(u"Tools", g_toolsPath, ToolsTabTypes(), 0, package);
}

void CProjectInsertView::ShowEmptyText()
{
    InsertPlaceholder(u"Tools folder not found");
}

void CProjectInsertView::AddDirectory(LPCTSTR folder)
{
    if (folder && IsFolder(folder)) AddRoot(FolderRootLabel(folder), folder, m_strFilter, 0, nullptr);
}

void CProjectInsertView::AddRoot(LPCTSTR label, LPCTSTR folder, LPCTSTR filter, int interval, IPackage* package)
{
    const FILETIME now = ProjectThreadData::Now();
    // The package is recorded on the root item only. The worker is started with a null package, so
    // HasPackage in the base class passes over it.
    HTREEITEM root = AddFolderRootItem(label, folder, package, kFolderImage, true, now);
    if (!root) return;
    StartWorker(new InsertThreadData, nullptr, root, folder, filter, &ProjectThreadData::RunFolderWorker, now, interval);
}

LRESULT CProjectInsertView::OnInfoRefresh(WPARAM, LPARAM)
{
    // FileItem asks for the key text each time it meets a file, so a new scan is what brings
    // changed keys into the labels.
    WakeWorkers();
    return 0;
}

void CProjectInsertView::OnLButtonDblClk(UINT flags, CPoint point)
{
    if (ProjectTreeData* data = FileToOpen(flags, point)) OpenTool(data->m_path);
}

void CProjectInsertView::OpenTool(const CString& path)
{
    // Extensions are compared without regard to case here, so A.SCRIPT runs as well. A path
    // without an extension is ignored.
    LPCTSTR ext = FindFileExtension(path);
    if (!ext || !*ext) return;
    const CString extension = ext;
    if (extension.CompareNoCase(u".script") == 0) {
        if (const auto& run = GetProjectViewHost().runDoCommand) run(path);
    } else if (extension.CompareNoCase(u".dscript") == 0) {
        CWebEditFrameWnd::OpenScriptDialog(path);
    } else if (extension.CompareNoCase(u".htm") == 0 || extension.CompareNoCase(u".html") == 0 ||
               extension.CompareNoCase(u".url") == 0) {
        VARIANT argument;
        ::VariantInit(&argument);
        argument.vt = VT_BSTR;
        // The argument owns this string, and VariantClear frees it after the script call has
        // returned.
        argument.bstrVal = ::SysAllocString(path);
        CallScriptFunctionChecked(g_toolsPath + u"/EventHandlers/Help/onProcessTargetList.script", nullptr,
                                  u"DisplayBrowser", &argument, nullptr);
        ::VariantClear(&argument);
    } else if (extension.CompareNoCase(u".insert") == 0) {
        InsertTool(path);
    } else if (!OpenItem(path, nullptr)) {
        // OpenItem has already offered the file to the content scripts. An existing click script
        // then takes it, whatever its outcome; the application opens the document only when there
        // is no such script.
        const CString clickScript = g_toolsPath + u"/EventHandlers/File/onClickFile.script";
        if (::GetFileAttributes(clickScript) != INVALID_FILE_ATTRIBUTES) {
            VARIANT argument;
            ::VariantInit(&argument);
            argument.vt = VT_BSTR;
            argument.bstrVal = ::SysAllocString(path);
            RunEventScript(clickScript, nullptr, &argument);
            ::VariantClear(&argument);
        } else if (CWinApp* app = AfxGetApp()) {
            app->OpenDocumentFile(path);
        }
    }
}

void CProjectInsertView::InsertTool(const CString& path)
{
    // The host may not have set this callback, in which case inserting does nothing.
    if (const auto& insert = GetProjectViewHost().insertIntoActiveEditor) insert(path);
}

void CProjectInsertView::OnSelChanged(NMHDR* header, LRESULT* result)
{
    *result = 0;
    auto* change = reinterpret_cast<NMTREEVIEW*>(header);
    // When the selection is cleared the new item is null and so is its data. Folders, the
    // placeholder and files that have vanished from disk are passed over too.
    ProjectTreeData* data = ItemData(change->itemNew.hItem);
    if (!data || !data->m_isFile || ::GetFileAttributes(data->m_path) == INVALID_FILE_ATTRIBUTES) return;
    const CString script = g_toolsPath + u"/EventHandlers/Updates/onScriptSelected.script";
    // The script is looked for at each selection, so adding or removing it takes effect without
    // reopening the view.
    if (::GetFileAttributes(script) == INVALID_FILE_ATTRIBUTES) return;
    VARIANT argument;
    ::VariantInit(&argument);
    argument.vt = VT_BSTR;
    argument.bstrVal = ::SysAllocString(data->m_path);
    RunNotifyScriptArg(script, &argument);
    ::VariantClear(&argument);
}

void CProjectInsertView::OnContextMenu(CWnd*, CPoint point) { TrackItemMenu(point, kToolsMenu); }

namespace {

// The menu's tests of a tool's type compare its extension as written.
bool HasExactExtension(const CString& path, LPCTSTR wanted)
{
    // Case matters in this comparison: a.Script is not a .script to the menu, although a double
    // click treats it as one.
    LPCTSTR ext = FindFileExtension(path);
    return ext && CString(ext) == wanted;
}

bool IsExistingFile(const CString& path)
{
    // An empty path counts as missing without asking the system, and a folder is not accepted as a
    // file.
    const DWORD attributes = path.IsEmpty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace

void CProjectInsertView::OnOpenTool()
{
    // Open loads even a script as a document; running it is left to the Run commands.
    if (CWinApp* app = AfxGetApp()) app->OpenDocumentFile(m_strClickedPath);
}

void CProjectInsertView::OnUpdateOpenTool(CCmdUI* cmd) { cmd->Enable(IsExistingFile(m_strClickedPath)); }

void CProjectInsertView::OnInsertTool() { InsertTool(m_strClickedPath); }

void CProjectInsertView::OnUpdateInsertTool(CCmdUI* cmd) { cmd->Enable(TRUE); }

void CProjectInsertView::OnRunTool()
{
    // The file is checked again because it may have gone since the menu was opened.
    if (!IsExistingFile(m_strClickedPath)) return;
    if (HasExactExtension(m_strClickedPath, u".script")) {
        if (const auto& run = GetProjectViewHost().runDoCommand) run(m_strClickedPath);
    } else if (HasExactExtension(m_strClickedPath, u".dscript")) {
        CWebEditFrameWnd::OpenScriptDialog(m_strClickedPath);
    }
}

void CProjectInsertView::OnUpdateRunTool(CCmdUI* cmd)
{
    cmd->Enable(IsExistingFile(m_strClickedPath) &&
                (HasExactExtension(m_strClickedPath, u".script") || HasExactExtension(m_strClickedPath, u".dscript")));
}

void CProjectInsertView::OnRunToolAsync()
{
    // Only .script tools can run this way; a .dscript has its dialog instead and is ignored.
    if (!HasExactExtension(m_strClickedPath, u".script")) return;
    if (const auto& run = GetProjectViewHost().runAsync) run(m_strClickedPath);
}

void CProjectInsertView::OnUpdateRunToolAsync(CCmdUI* cmd) { cmd->Enable(HasExactExtension(m_strClickedPath, u".script")); }

void CProjectInsertView::OnToolHotkey()
{
    // A copy is used because m_strClickedPath changes if another item is clicked while the
    // callback is at work.
    const CString path = m_strClickedPath;
    const bool script = HasExactExtension(path, u".script");
    if (!script && !HasExactExtension(path, u".dscript")) return;
    const auto& edit = GetProjectViewHost().editHotkey;
    if (!edit) return;
    CString label;
    ToolItemImageForFileName(path, label);
    // A false result leaves the label as it is.
    if (!edit(path, label, script)) return;
    // The label shows the new key at once; the worker keeps it so.
    if (HTREEITEM item = GetSelectedItem(); item && ::IsWindow(m_hWnd)) {
        ProjectTreeData* data = ItemData(item);
        // The selection may have moved meanwhile, so the row is rewritten only if it still stands
        // for this path.
        if (data && data->m_path == path) {
            CString keyText;
            if (HWND frame = GetMainFrameWindow()) {
                const CString command = path + u":hotkey";
                ::SendMessage(frame, UM_GET_COMMAND_KEY_TEXT, reinterpret_cast<WPARAM>(command.GetString()),
                              reinterpret_cast<LPARAM>(&keyText));
            }
            if (!keyText.IsEmpty()) label += u" - " + keyText;
            // The stored label changes together with the row's text, since FileItem compares
            // against the stored one to decide whether to rewrite the row.
            data->m_label = label;
            SetItemText(item, label);
        }
    }
}

void CProjectInsertView::OnUpdateToolHotkey(CCmdUI* cmd)
{
    cmd->Enable(HasExactExtension(m_strClickedPath, u".script") || HasExactExtension(m_strClickedPath, u".dscript"));
}
