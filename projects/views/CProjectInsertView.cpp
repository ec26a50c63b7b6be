#include "projects/views/CProjectInsertView.h"

#include "app/shared/MainWndMessaging.h"
#include "app/shared/PathRoutines.h"
#include "app/shell/AppFolders.h"
#include "app/shell/AppSettings.h"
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
        m_watchFilter = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME | FILE_NOTIFY_CHANGE_ATTRIBUTES;
        m_watchWarning = u"Warning - automatic update of tools view watched directory %s failed (error: %s)\n";
        m_reloadDeletesChildren = FALSE;
    }

    bool MatchesFilter(LPCTSTR path) override
    {
        LPCTSTR ext = FindFileExtension(path);
        if (!ext || !*ext) return m_filter.IsEmpty();
        CString extension = ext;
        if (extension.GetLength() >= 64) return false;
        return FilterMatches(m_filter, path);
    }

    void ScanFolder(HTREEITEM parent) override
    {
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
                    // A link back into the folders above would show them again
                    // below themselves, without end.
                    if (IsSameOrBelow(m_currentPath, target) || IsSameOrBelow(m_rootPath, target)) continue;
                    CString title;
                    GetFileTitlePart(e.path, title);
                    if (HTREEITEM item = FolderItem(parent, title, target, kShortcutFolderImage)) recurse.push_back({target, item});
                } else if (MatchesFilter(target)) {
                    FileItem(parent, e.path, target);
                }
            } else if (MatchesFilter(e.path)) {
                FileItem(parent, e.path, e.path);
            }
        }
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
        data->m_notLoaded = TRUE;
        data->AddRef(); // ours until mapped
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
        if (HWND frame = GetMainFrameWindow(); frame && Running()) {
            const CString command = target + u":hotkey";
            ::SendMessage(frame, UM_GET_COMMAND_KEY_TEXT, reinterpret_cast<WPARAM>(command.GetString()),
                          reinterpret_cast<LPARAM>(&keyText));
        }
        if (!keyText.IsEmpty()) label += u" - " + keyText;
        if (ProjectTreeData* data = LookupItemData(target)) {
            data->m_stamp = m_scanTime;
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
END_MESSAGE_MAP()

CString CProjectInsertView::StandardToolTypes() { return CString(u".txt.script.js.info.data.htm.html.insert.url") + PictureExtensions(); }

CString CProjectInsertView::ToolsTabTypes() { return CString(u".script.insert.url.") + PictureExtensions() + u"."; }

int CProjectInsertView::Initialize(LPCTSTR name, LPCTSTR extraTypes, LPCTSTR folder, int interval)
{
    if (m_bInitialized) return 0;
    m_bInitialized = TRUE;
    if (!folder || !IsFolder(folder)) return 0;
    m_strFilter = extraTypes ? extraTypes : u"";
    AddRoot(name, folder, StandardToolTypes() + m_strFilter + u".", interval, nullptr);
    return 1;
}

int CProjectInsertView::AddPackages(const PackageList&)
{
    StartPackage(nullptr);
    return 1;
}

void CProjectInsertView::StartPackage(IPackage* package)
{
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
    HTREEITEM root = AddFolderRootItem(label, folder, package, kFolderImage, true, now);
    if (!root) return;
    StartWorker(new InsertThreadData, nullptr, root, folder, filter, &ProjectThreadData::RunFolderWorker, now, interval);
}

LRESULT CProjectInsertView::OnInfoRefresh(WPARAM, LPARAM)
{
    WakeWorkers();
    return 0;
}

void CProjectInsertView::OnLButtonDblClk(UINT flags, CPoint point)
{
    if (ProjectTreeData* data = FileToOpen(flags, point)) OpenTool(data->m_path);
}

void CProjectInsertView::OpenTool(const CString& path)
{
    LPCTSTR ext = FindFileExtension(path);
    if (!ext || !*ext) return;
    const CString extension = ext;
    if (extension.CompareNoCase(u".script") == 0) {
        if (const auto& run = GetProjectViewHost().runDoCommand) run(path);
        return;
    }
    if (extension.CompareNoCase(u".insert") == 0) {
        if (const auto& insert = GetProjectViewHost().insertIntoActiveEditor) insert(path);
        return;
    }
    OpenFile(path);
}
