/*
 * Shows a remote folder of an FTP site as a tree and acts on its files. Initialize inserts the one
 * root and starts the one FtpScanThread worker that fills it; m_strFilter holds the site and each
 * node's m_path the remote path. Selecting and hovering read size and time from the node without
 * asking the server, a double click goes to the local counterpart, and the menu's open command
 * turns the clicked path into a download request.
 */
#include "projects/views/CProjectFTPView.h"

#include "projects/ftp/FtpDownloadThread.h"
#include "projects/views/FTPThreadData.h"
#include "projects/views/FTPTreeData.h"
#include "projects/views/ItemImages.h"

#include "app/shared/EventScripts.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shared/PathRoutines.h"
#include "app/shell/GlobalObjects.h"
#include "mainframe/MainFrameMessages.h"
#include "mainframe/MainFramePayloads.h"
#include "platform/base/CTime.h"
#include "platform/com/oleauto.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/commctrl/tooltips.h"

#include <cstdlib>
#include <cstring>

IMPLEMENT_DYNAMIC(CProjectFTPView, CProjectView)

BEGIN_MESSAGE_MAP(CProjectFTPView, CProjectView)
    ON_WM_CREATE()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_CONTEXTMENU()
    ON_NOTIFY_REFLECT(TVN_SELCHANGED, OnSelChanged)
    ON_COMMAND(CProjectFTPView::kCmdOpen, OnOpen)
    ON_UPDATE_COMMAND_UI(CProjectFTPView::kCmdOpen, OnUpdateOpen)
    ON_COMMAND(CProjectFTPView::kCmdDelete, OnDelete)
    ON_UPDATE_COMMAND_UI(CProjectFTPView::kCmdDelete, OnUpdateDelete)
END_MESSAGE_MAP()

namespace {

bool IsZero(const FILETIME& time) { return time.dwLowDateTime == 0 && time.dwHighDateTime == 0; }

} // namespace

CProjectFTPView::CProjectFTPView() { m_strBusySuffix = u" [Processing...]"; }

CString CProjectFTPView::RootLabel(const CString& site, const CString& remoteFolder)
{
    CString label = site;
    // All trailing separators of the site go, but just one leading one of the folder: "@web//" and
    // "//docs" give "@web//docs". An empty folder gives "@web/".
    label.TrimRight(u"\\/");
    CString folder = remoteFolder;
    if (!folder.IsEmpty() && (folder[0] == u'/' || folder[0] == u'\\')) folder = folder.Mid(1);
    return label + u"/" + folder;
}

CString CProjectFTPView::StatusText(int64_t size, const FILETIME& lastWrite)
{
    CString text;
    const CString when = IsZero(lastWrite) ? CString() : CTime(lastWrite).Format(u"%c");
    if (when.IsEmpty())
        text.Format(u"File size: %I64i - no write time available", static_cast<long long>(size));
    else
        text.Format(u"File size: %I64i - last write: %s", static_cast<long long>(size), when.GetString());
    return text;
}

CString CProjectFTPView::TipText(int64_t size, const FILETIME& lastWrite)
{
    // A size of 0 counts as unknown here even when there is a write time, while StatusText would
    // print both.
    const CString text = size == 0 ? CString(u"file size and time not available") : StatusText(size, lastWrite);
    return text.Left(80);
}

int CProjectFTPView::OnCreate(LPCREATESTRUCT create)
{
    if (CProjectView::OnCreate(create) == -1) return -1;
    // Comes after the base class has succeeded, as tool tips need an existing window.
    EnableToolTips(TRUE);
    return 0;
}

INT_PTR CProjectFTPView::OnToolHitTest(CPoint point, TTTOOLINFOW* info) const
{
    UINT hit = 0;
    HTREEITEM item = HitTest(point, &hit);
    if (!item || !(hit & TVHT_ONITEMLABEL)) return -1;
    const auto* data = dynamic_cast<const FTPTreeData*>(ItemData(item));
    if (!data || !data->m_isFile) return -1;
    // A caller that wants just the hit code passes no info.
    if (info) {
        info->hwnd = m_hWnd;
        info->uId = reinterpret_cast<UINT_PTR>(item);
        info->uFlags = 0;
        CRect label;
        GetItemRect(item, &label, TRUE);
        info->rect = label;
        const CString text = TipText(data->m_size, data->m_lastWrite);
        // Counts the closing zero: 10 characters take 22 bytes.
        const size_t bytes = (static_cast<size_t>(text.GetLength()) + 1) * sizeof(WCHAR);
        // From malloc because MFC releases the tip text with free. When memory runs out, lpszText
        // stays as the caller set it.
        if (auto* copy = static_cast<LPWSTR>(std::malloc(bytes))) {
            std::memcpy(copy, text.GetString(), bytes);
            info->lpszText = copy;
        }
    }
    // Derived from the item, so moving to another file normally changes the code and brings a new
    // tip. The mask keeps the result from being negative, since -1 means no hit.
    return static_cast<INT_PTR>(reinterpret_cast<UINT_PTR>(item) & 0x7FFFFFFF);
}

int CProjectFTPView::Initialize(LPCTSTR name, LPCTSTR filter, LPCTSTR folder, int flags)
{
    if (m_bInitialized) return 0;
    m_bInitialized = TRUE;
    m_strName = name ? name : u"";
    m_strFilter = filter ? filter : u"";
    const CString remote = folder ? folder : u"";
    RemoveEmptyText();
    const FILETIME now = ProjectThreadData::Now();
    auto* data = new FTPTreeData(RootLabel(m_strFilter, remote), remote, now);
    HTREEITEM root = InsertRoot(data, 0);
    if (!root) return 0;
    SetItemState(root, TVIS_EXPANDED, TVIS_EXPANDED);
    // m_strFilter is the site in this view, not a list of file types, so it goes to the thread
    // data and the worker's own filter stays empty.
    StartWorker(new FTPThreadData(m_strFilter), nullptr, root, remote, u"", &FtpScanThread, now, flags);
    return 1;
}

void CProjectFTPView::ShowEmptyText() { InsertPlaceholder(u"FTP site not found"); }

int CProjectFTPView::AddPackages(const PackageList&)
{
    // Packages have no place in this tree: StartPackage is empty here, and the call still reports
    // 1.
    StartPackage(nullptr);
    return 1;
}

void CProjectFTPView::OnSelChanged(NMHDR* header, LRESULT* result)
{
    *result = 0;
    const auto* tree = reinterpret_cast<NMTREEVIEW*>(header);
    const auto* data = dynamic_cast<const FTPTreeData*>(ItemData(tree->itemNew.hItem));
    // A folder posts nothing, so the status text shown before is left as it is.
    if (!data || !data->m_isFile || g_bShuttingDown) return;
    // On the heap because the posted message outlives this handler.
    auto* text = new PostedString;
    text->text = StatusText(data->m_size, data->m_lastWrite);
    PostToMainFrame(UM_POST_STATUS_TEXT, 0, reinterpret_cast<LPARAM>(text));
}

void CProjectFTPView::OnLButtonDblClk(UINT flags, CPoint point)
{
    // Nothing for a plain folder (the tree opened or closed it) and for
    // anything but the selected file.
    const auto* data = dynamic_cast<const FTPTreeData*>(ItemToOpen(flags, point));
    if (!data) return;
    // A server's name that would lead elsewhere on this disk opens nothing.
    if (LocalFolderForRemote(u"/", data->m_path).IsEmpty()) return;
    LPCTSTR ext = FindFileExtension(data->m_path);
    // The test for an empty extension matters: searching for an empty string finds it at 0, which
    // would make a file without an extension a picture.
    if (ext && *ext && CString(PictureExtensions()).Find(ext) >= 0) {
        VARIANT path;
        ::VariantInit(&path);
        path.vt = VT_BSTR;
        path.bstrVal = ::SysAllocString(data->m_path);
        RunEventScript(GetToolsFolder() + EventScript::FileFolder + EventScript::ShowBitmapFile, nullptr, &path);
        ::VariantClear(&path);
        return;
    }
    // The local copy: the site's named folder and the remote path.
    if (CWinApp* app = AfxGetApp()) app->OpenDocumentFile(m_strFilter + data->m_path);
}

void CProjectFTPView::OnContextMenu(CWnd*, CPoint point)
{
    TrackItemMenu(point, kFtpMenu);
}

void CProjectFTPView::OnOpen()
{
    // Splits at the last slash: "/docs/a.txt" gives "/docs" and "a.txt". For "/a.txt" the slash is
    // at 0 and the part before it empty, so "/" is put in. A path without a slash starts no
    // download.
    const int slash = m_strClickedPath.ReverseFind(u'/');
    if (slash < 0) return;
    FtpDownloadRequest request;
    request.site = m_strFilter;
    request.remoteFolder = slash == 0 ? CString(u"/") : m_strClickedPath.Left(slash);
    request.fileName = m_strClickedPath.Mid(slash + 1);
    StartFtpDownload(request);
}

void CProjectFTPView::OnUpdateOpen(CCmdUI* cmd)
{
    HTREEITEM item = GetSelectedItem();
    cmd->Enable(item && !ItemHasChildren(item));
}

// Kept for the context-menu scripts, which may hang their own work on it.
void CProjectFTPView::OnDelete() {}

void CProjectFTPView::OnUpdateDelete(CCmdUI* cmd) { cmd->Enable(FALSE); }
