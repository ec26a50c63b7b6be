// The main window's own menu and toolbar commands: panels and bars, the
// repair resets carried out at exit, help and links, configuration
// information, and deleting or archiving the active file.

#include "mainframe/CMainFrame.h"

#include "app/layout/COleEditorsDoc.h"
#include "app/shared/AppServices.h"
#include "app/shared/BrowserControl.h"
#include "app/shared/EventScripts.h"
#include "app/shared/FolderPrompts.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shared/NamedFolders.h"
#include "app/shared/PathRoutines.h"
#include "app/shell/AppFolders.h"
#include "app/shell/AppSettings.h"
#include "app/shell/GlobalObjects.h"
#include "browser/webedit/CWebEditFrameWnd.h"
#include "editor/document/CEditorsDoc.h"
#include "mainframe/IAppDocumentOperations.h"
#include "mainframe/MainFrameMessages.h"
#include "mainframe/dialogs/CFullScreenHandler.h"
#include "mainframe/output/COutputEdit.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/base/shellexec.h"
#include "platform/base/stringtable.h"
#include "platform/com/objbase.h"
#include "platform/com/oleauto.h"
#include "platform/mfc/CCmdUI.h"
#include "platform/mfc/CMDIChildWnd.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/shellapi.h"

#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// The framework's message for a help engine that could not be started.
constexpr UINT kFailedToLaunchHelp = 61703;
// The support address the shut-down message also names.
constexpr UINT kSupportAddressString = 61600;
constexpr LPCTSTR kHomePage = u"https://www.veskpro.example/";

} // namespace

void CMainFrame::RegisterCommandStrings()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // In the entries with a line break, the framework shows the part before it in the status
        // bar and the part after it as the tooltip.
        static const vesk::StringTableEntry kStrings[] = {
            {kFailedToLaunchHelp, u"Failed to launch help."},
            {CMainFrame::kCmdExpandCollapse, u"Expand/colaspe\nExapand/colaspe items"},
            {CMainFrame::kCmdConfigurationInfo, u"Displays configuration information"},
            {CMainFrame::kCmdDeleteFile,
             u"Close and remove this file from the file system by moving it to the trash"},
            {CMainFrame::kCmdArchiveAndDelete, u"Archive this file, close it, and then remove it from its current "
                                               u"location by moving it to the trash"},
            {ID_HELP_FINDER, u"List Help topics\nHelp Topics"},
        };
        vesk::RegisterStringTable(kStrings, std::size(kStrings));
    });
}

namespace {

// Whether any open document still has this file.
bool IsFileOpen(const CString& path)
{
    CWinApp* app = AfxGetApp();
    CDocManager* manager = app ? app->m_pDocManager : nullptr;
    // A document that was never saved has an empty path, so an empty argument would match it; it
    // is answered with false before the walk.
    if (!manager || path.IsEmpty()) return false;
    // Walks each template and its documents. Paths are compared exactly, so another spelling of
    // the same file does not count as open.
    for (POSITION t = manager->GetFirstDocTemplatePosition(); t;) {
        CDocTemplate* pTemplate = manager->GetNextDocTemplate(t);
        for (POSITION d = pTemplate ? pTemplate->GetFirstDocPosition() : nullptr; d;)
            if (pTemplate->GetNextDoc(d)->GetPathName() == path) return true;
    }
    return false;
}

bool FileExists(const CString& path)
{
    // Only asks whether the path has attributes, so an existing folder also gives true.
    return !path.IsEmpty() && ::GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES;
}

// The trash workers started so far. Each is short; the program joins them
// when it ends (a thread still joinable at exit would abort it), tests as
// soon as they look for the result.
std::mutex g_deletionLock;
// A worker that has finished stays in the list, still joinable, until WaitForFileDeletion takes it
// or this destructor joins it.
struct DeletionWorkers {
    std::vector<std::thread> threads;
    ~DeletionWorkers()
    {
        for (std::thread& worker : threads)
            if (worker.joinable()) worker.join();
    }
} g_deletions;

// Moves one file to the recycle bin on a thread of its own, so the window does not wait for the
// shell. The caller must have closed the document first and settled any question with the user,
// because nothing is asked here.
void TrashOnWorker(HWND owner, const CString& path)
{
    // SHFileOperation reads a list of paths that ends with two null characters. One is appended
    // here and c_str() supplies the other; without the pair the shell would read past the path.
    std::u16string list(path.GetString());
    list += u'\0';
    std::lock_guard<std::mutex> lock(g_deletionLock);
    // The path list is captured by value, since the worker may outlive this call and its locals.
    g_deletions.threads.emplace_back([owner, list] {
        // COM is initialised per thread, so the worker needs its own call.
        const HRESULT ole = ::CoInitialize(nullptr);
        SHFILEOPSTRUCT operation{};
        operation.hwnd = owner;
        operation.wFunc = FO_DELETE;
        operation.pFrom = list.c_str();
        // FOF_ALLOWUNDO is what sends the file to the recycle bin instead of erasing it; the other
        // two flags suppress the confirmation and the progress window.
        operation.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT;
        // The deletion reports nothing: a file that could not go stays.
        ::SHFileOperation(&operation);
        // Each successful CoInitialize, including one that reports COM as already initialised,
        // needs its matching CoUninitialize; a failed one must not get any.
        if (SUCCEEDED(ole)) ::CoUninitialize();
    });
}

} // namespace

// OnArchiveAndDelete asks for the folder through this pointer, so another function with the same
// signature can stand in for the dialog. A false return means no folder was chosen.
bool (*CMainFrame::s_pfnChooseArchiveFolder)(LPCTSTR, LPCTSTR, CString&, HWND) = ChooseFolder;

void CMainFrame::WaitForFileDeletion()
{
    std::vector<std::thread> running;
    {
        // The list is taken under the lock but joined outside it, so TrashOnWorker can add a
        // thread meanwhile without blocking. A worker added after the swap is not waited for here.
        std::lock_guard<std::mutex> lock(g_deletionLock);
        running.swap(g_deletions.threads);
    }
    for (std::thread& worker : running) worker.join();
}

// --- Panels -------------------------------------------------------------------------

void CMainFrame::OnViewOutputPanel()
{
    if (!m_wndOutputPanel.m_hWnd) return;
    const BOOL show = !IsOutputPanelVisible();
    // The flag holds the wanted state; OnUpdateViewOutputPanel later sets it again from what is
    // really visible.
    g_bShowOutputPanel = show ? 1 : 0;
    ShowControlBar(&m_wndOutputPanel, show, FALSE);
    // The shown panel's editor is the one the user works in next.
    if (show)
        if (CWnd* tab = m_wndOutputPanel.GetActiveTabView())
            if (auto* editor = dynamic_cast<COutputEdit*>(tab)) editor->SetFocus();
    if (m_wndTabClient.IsAttached() && (m_wndTabClient.m_workspace.GetStyle() & TCS_MULTILINE))
        m_wndTabClient.m_workspace.UpdateContents();
}

void CMainFrame::OnUpdateViewOutputPanel(CCmdUI* pCmdUI)
{
    const BOOL visible = IsOutputPanelVisible();
    pCmdUI->Enable(!g_fullScreenHandler.IsFullScreen() && m_wndOutputPanel.m_hWnd != nullptr);
    pCmdUI->SetCheck(visible ? 1 : 0);
    // Takes the remembered state from the window, so that a panel shown or hidden in some other
    // way is recorded too. Before the panel exists the flag keeps its earlier value.
    if (m_wndOutputPanel.m_hWnd) g_bShowOutputPanel = visible ? 1 : 0;
}

// The toolbar's counterpart of OnUpdateViewOutputPanel: it leaves the remembered flag alone and
// does not ask whether the panel's window exists.
void CMainFrame::OnUpdateToolOutputPanel(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(!g_fullScreenHandler.IsFullScreen());
    pCmdUI->SetCheck(IsOutputPanelVisible() ? 1 : 0);
}

void CMainFrame::OnViewWorkspacePanel() { ShowWorkspacePanel(!IsProjectPanelVisible()); }

void CMainFrame::OnUpdateViewWorkspacePanel(CCmdUI* pCmdUI)
{
    const BOOL visible = IsProjectPanelVisible();
    pCmdUI->Enable(!g_fullScreenHandler.IsFullScreen() && m_wndProjectPanel.m_hWnd != nullptr);
    pCmdUI->SetCheck(visible ? 1 : 0);
    // As with the output panel, the flag follows the real window, and only once that window
    // exists.
    if (m_wndProjectPanel.m_hWnd) g_bShowProjectPanel = visible ? 1 : 0;
}

void CMainFrame::OnUpdateToolWorkspacePanel(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(!g_fullScreenHandler.IsFullScreen());
    pCmdUI->SetCheck(IsProjectPanelVisible() ? 1 : 0);
}

void CMainFrame::OnToggleBar(UINT nID)
{
    // The first bar with the id; the menu bar is never hidden from here.
    for (POSITION pos = m_listControlBars.GetHeadPosition(); pos;) {
        auto* bar = static_cast<CControlBar*>(m_listControlBars.GetNext(pos));
        if (!bar || !bar->m_hWnd || static_cast<UINT>(bar->GetDlgCtrlID()) != nID || IsMenuBar(bar)) continue;
        // The new state is the opposite of the bar's own WS_VISIBLE bit, and FALSE asks for the
        // change at once rather than delayed.
        ShowControlBar(bar, (bar->GetStyle() & WS_VISIBLE) == 0, FALSE);
        return;
    }
}

// --- Preference scripts ---------------------------------------------------------------

void CMainFrame::OnToolbarsDialog() { RunEventScript(EventScript::ShowToolBars, nullptr, nullptr); }

void CMainFrame::OnAssociateFileTypes() { RunEventScript(EventScript::AssociateFileTypes, nullptr, nullptr); }

void CMainFrame::OnSmartKeys()
{
    VARIANT empty;
    ::VariantInit(&empty);
    // The variant owns the allocated string, so it is cleared only after the script has run.
    empty.vt = VT_BSTR;
    empty.bstrVal = ::SysAllocString(u"");
    RunNotifyScriptArg(EventScript::SmartKeys, &empty);
    ::VariantClear(&empty);
}

void CMainFrame::OnUpdateSmartKeys(CCmdUI* pCmdUI) { pCmdUI->Enable(g_bSmartKeys != 0); }

void CMainFrame::OnExpandCollapse() {}

void CMainFrame::OnUpdateExpandCollapse(CCmdUI* pCmdUI) { pCmdUI->Enable(g_bCodeFolding != 0); }

void CMainFrame::OnNothing() {}

// --- Configuration and repair ---------------------------------------------------------

void CMainFrame::OnConfigurationInfo()
{
    const CString text = CString(u"Your configuration files for ") + kAppName + u" are stored in \n" + g_dataPath;
    ::MessageBox(m_hWnd, text, kAppName, MB_OK);
}

void CMainFrame::OnUpdateConfigurationInfo(CCmdUI*) {}

// Only sets a flag that is read at exit; no data is touched while the program runs. Once the flag
// is set the command returns at once, so choosing it again neither asks nor withdraws the reset.
void CMainFrame::OnResetAllData()
{
    if (g_bResetAllData) return;
    const CString question = CString(u"Do you want to reset all your ") + kAppName +
                             u" configuration data and\npreferences by creating a new data folder when you exit " +
                             kAppName + u"?";
    if (::MessageBox(m_hWnd, question, kAppName, MB_YESNO | MB_ICONQUESTION) == IDYES) g_bResetAllData = 1;
}

void CMainFrame::OnUpdateResetAllData(CCmdUI* pCmdUI) { pCmdUI->SetCheck(g_bResetAllData ? 1 : 0); }

// Works like OnResetAllData with a flag of its own, so either reset can be requested without the
// other.
void CMainFrame::OnResetPanels()
{
    if (g_bResetPanels) return;
    const CString question = CString(u"Do you want to reset your ") + kAppName +
                             u" workspace panels and\ntoolbars to their initial settings when you exit " + kAppName +
                             u"?";
    if (::MessageBox(m_hWnd, question, kAppName, MB_YESNO | MB_ICONQUESTION) == IDYES) g_bResetPanels = 1;
}

void CMainFrame::OnUpdateResetPanels(CCmdUI* pCmdUI) { pCmdUI->SetCheck(g_bResetPanels ? 1 : 0); }

void CMainFrame::OnResetSolutions() { g_bResetSolutions = !g_bResetSolutions; }

void CMainFrame::OnUpdateResetSolutions(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }

// --- Help and links -------------------------------------------------------------------

void CMainFrame::OnEditorHelp()
{
    // The message text comes from the string table, so the table must be registered before
    // LoadString. Repeated calls cost nothing, as the registration runs once.
    RegisterCommandStrings();
    // No engine for the application's contents-style help file exists here,
    // so starting it fails the way a missing engine does.
    CString text;
    text.LoadString(kFailedToLaunchHelp);
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

void CMainFrame::OnHelpTopics() { ShowHelpTopic(u"contents.html"); }

void CMainFrame::OnSupportMail()
{
    CString address;
    // The fixed address is the fallback for when the string table has no entry for the number.
    if (!address.LoadString(kSupportAddressString)) address = u"support@veskpro.example";
    ::ShellExecute(m_hWnd, u"open", CString(u"mailto:") + address, nullptr, nullptr, SW_SHOWNORMAL);
}

void CMainFrame::OnHomePage() { ::ShellExecute(m_hWnd, u"open", kHomePage, nullptr, nullptr, SW_SHOWNORMAL); }

void CMainFrame::OnGettingStarted()
{
    const CString page = g_docsPath + u"/Ide/Getting Started/Getting Started.html";
    // The page is looked for on disk first, so that an installation without it gives a message
    // rather than an empty view.
    if (FileExists(page)) DocumentOperations().ShowInInfoView(page, 0);
    else AppServices::MessageBox(u"The Getting Started page is not available in this version.", MB_OK | MB_ICONINFORMATION);
}

void CMainFrame::OnOnline(UINT nID)
{
    // One handler serves two commands: kCmdOnline opens the online address, any other id the
    // update address. If the chosen address is empty, nothing opens.
    const CString& address = nID == kCmdOnline ? g_onlineUrl : g_updateUrl;
    // The page opens in a dialog window of the program's own.
    if (!address.IsEmpty()) CWebEditFrameWnd::CreatePopup(address);
}

void CMainFrame::OnUpdateOnline(CCmdUI* pCmdUI)
{
    // The online pages need the embedded browser control.
    pCmdUI->Enable(BrowserControlInstalled());
}

// --- Deleting and archiving the active file -------------------------------------------

CString CMainFrame::ArchiveTargetPath(LPCTSTR folder, LPCTSTR path)
{
    // Adds a separator only where the folder lacks one, so "D:/Backup" and "D:/Backup/" lead to
    // the same target. The backup name is made from the named form of the path.
    CString target = folder;
    if (!EndsWithSeparator(target)) target += u"/";
    return target + COleEditorsDoc::MakeBackupFileName(ToNamedPath(path));
}

// Closes all windows of the document and trashes its file only if the document is really gone
// afterwards. The views are collected first, because closing windows while walking the view list
// would change that list.
void CMainFrame::CloseAndTrash(CDocument* document)
{
    // Copied now, because the document may be destroyed by the time the path is needed.
    const CString path = document->GetPathName();
    std::vector<CFrameWnd*> others;
    CView* first = nullptr;
    for (POSITION pos = document->GetFirstViewPosition(); pos;) {
        CView* view = document->GetNextView(pos);
        if (!first) {
            first = view;
            continue;
        }
        CFrameWnd* frame = view->GetParentFrame();
        // Several views can share one frame, so each frame is listed once: with later views in
        // frames 2, 2 and 3, the list holds 2 and 3.
        if (frame && std::find(others.begin(), others.end(), frame) == others.end()) others.push_back(frame);
    }
    // Closing one frame may take another with it, hence the window test before each message.
    for (CFrameWnd* frame : others)
        if (::IsWindow(frame->m_hWnd)) frame->SendMessage(WM_CLOSE);
    // The first view goes last, through the main window's own close message.
    if (first) SendMessage(UM_CLOSE_VIEW, 1, reinterpret_cast<LPARAM>(first));
    // Lets messages still waiting in the queue run, so that the check below sees the documents as
    // they are after closing.
    PumpMessagesOnUiThread();
    // A document that stayed open (it refused, or its save failed) keeps
    // its file.
    if (path.IsEmpty() || IsFileOpen(path)) return;
    TrashOnWorker(m_hWnd, path);
}

namespace {

// The active child frame's active view's document, if all three exist.
CDocument* ActiveDocument(CMDIFrameWnd* frame)
{
    // Each step may give null: no child window is open, the child has no active view, or the view
    // has no document. Callers must test the result.
    CMDIChildWnd* child = frame->MDIGetActive();
    CView* view = child ? child->GetActiveView() : nullptr;
    return view ? view->GetDocument() : nullptr;
}

} // namespace

void CMainFrame::OnDeleteFile()
{
    CDocument* document = ActiveDocument(this);
    if (!document) return;
    // A document without a path can also get this far; CloseAndTrash then closes it and returns
    // before the trash step.
    const CString question = u"Are you sure that you want to close and then delete\n" + document->GetPathName() + u"?";
    if (::MessageBox(m_hWnd, question, kAppName, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    CloseAndTrash(document);
}

// Writes a backup of the active editor document to a chosen folder, then closes and trashes the
// original. Whatever fails or is cancelled before CloseAndTrash leaves the document open and its
// file in place.
void CMainFrame::OnArchiveAndDelete()
{
    auto* document = dynamic_cast<CEditorsDoc*>(ActiveDocument(this));
    if (!document) return;
    const CString path = document->GetPathName();
    if (path.IsEmpty()) return;
    // Paths may use either separator, so the later of the two counts. In "C:/work/a.txt" it is at
    // 7 and the title names "a.txt"; with no separator the result is -1 and Mid(0) gives the whole
    // name.
    const int separator = std::max(path.ReverseFind(u'/'), path.ReverseFind(u'\\'));
    CString title;
    title.Format(u"Choose a backup location for %s", path.Mid(separator + 1).GetString());
    CString folder;
    // A cancelled choice ends the command before anything is written or closed.
    if (!s_pfnChooseArchiveFolder(g_libraryPath + u"/Archive", title, folder, m_hWnd)) return;
    const CString target = ArchiveTargetPath(folder, path);
    // The steps below run in order and stop at the first failure: find the parent folder, create
    // it, write the copy, then confirm that the copy is on disk.
    CString targetFolder;
    // Without the backup on disk the file is not deleted.
    if (!GetParentPath(target, targetFolder) || !CreateDirectoryPath(targetFolder) ||
        !document->SaveAuxFiles(target) || !FileExists(target)) {
        ::MessageBox(m_hWnd, u"The backup could not be written to\n" + target + u"\nThe file was not deleted.",
                     kAppName, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    CloseAndTrash(document);
}

void CMainFrame::OnUpdateArchiveAndDelete(CCmdUI* pCmdUI)
{
    // Uses the same cast as OnArchiveAndDelete, so the command is offered only for documents that
    // it accepts.
    pCmdUI->Enable(dynamic_cast<CEditorsDoc*>(ActiveDocument(this)) != nullptr);
}

// --- Window tabs ------------------------------------------------------------------------
// The style word: TCS_SCROLLOPPOSITE ("split"), TCS_BOTTOM and TCS_MULTILINE
// (several rows), given to the tabs whenever they are attached.

void CMainFrame::ReattachWindowTabs()
{
    ::LockWindowUpdate(m_hWnd);
    // The style is handed over in Attach, so a changed style takes effect by detaching and
    // attaching again. Window updates are locked meanwhile to keep the intermediate states off the
    // screen.
    m_wndTabClient.Detach();
    m_wndTabClient.Attach(this, g_mdiTabStyle);
    ::LockWindowUpdate(nullptr);
}

void CMainFrame::OnWindowTabsEnable()
{
    ::LockWindowUpdate(m_hWnd);
    if (m_wndTabClient.IsAttached()) m_wndTabClient.Detach();
    else m_wndTabClient.Attach(this, g_mdiTabStyle);
    // Read back from the tabs rather than assumed, so a failed attach is remembered as off.
    g_bMDITabsAttached = m_wndTabClient.IsAttached() ? 1 : 0;
    ::LockWindowUpdate(nullptr);
}

void CMainFrame::OnUpdateWindowTabsEnable(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_wndTabClient.IsAttached() ? 1 : 0); }

void CMainFrame::OnWindowTabsBottom()
{
    // The bit flips even while the tabs are off; the next Attach then uses it.
    g_mdiTabStyle ^= TCS_BOTTOM;
    if (!m_wndTabClient.IsAttached() || !::IsWindow(m_wndTabClient.m_workspace.m_hWnd)) return;
    const bool bottom = (g_mdiTabStyle & TCS_BOTTOM) != 0;
    // ModifyStyle takes the bits to remove and then the bits to add. The live control is changed
    // here without reattaching, and RecalcLayout then arranges the frame for the new tab position.
    m_wndTabClient.m_workspace.ModifyStyle(bottom ? 0 : TCS_BOTTOM, bottom ? TCS_BOTTOM : 0, SWP_FRAMECHANGED);
    RecalcLayout();
}

void CMainFrame::OnUpdateWindowTabsBottom(CCmdUI* pCmdUI)
{
    const bool attached = m_wndTabClient.IsAttached();
    pCmdUI->Enable(attached);
    // The check mark shows only while the tabs are attached, although the style bit itself is
    // kept.
    pCmdUI->SetCheck(attached && (g_mdiTabStyle & TCS_BOTTOM) ? 1 : 0);
}

void CMainFrame::OnWindowTabsSingleRow()
{
    // The stored bit means several rows, the opposite of the command's name, which is why the
    // update handler checks the item when the bit is clear.
    g_mdiTabStyle ^= TCS_MULTILINE;
    if (m_wndTabClient.IsAttached()) ReattachWindowTabs();
}

void CMainFrame::OnUpdateWindowTabsSingleRow(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_wndTabClient.IsAttached());
    pCmdUI->SetCheck((g_mdiTabStyle & TCS_MULTILINE) ? 0 : 1);
}

void CMainFrame::OnWindowTabsSplit()
{
    // Flips only this bit, so the choice survives a change to a single row and back.
    g_mdiTabStyle ^= TCS_SCROLLOPPOSITE;
    if (m_wndTabClient.IsAttached()) ReattachWindowTabs();
}

void CMainFrame::OnUpdateWindowTabsSplit(CCmdUI* pCmdUI)
{
    // Offered only while the tabs have several rows; with a single row the item is disabled but
    // still shows the stored choice.
    pCmdUI->Enable(m_wndTabClient.IsAttached() && (g_mdiTabStyle & TCS_MULTILINE));
    pCmdUI->SetCheck((g_mdiTabStyle & TCS_SCROLLOPPOSITE) ? 1 : 0);
}
