// Edit/Find in Files: the dialog, the saved documents, the shared search
// settings and the job that the search worker runs; Tools/Stop, which ends it.
#include "mainframe/CMainFrame.h"

#include "app/documents/CExpressDocManager.h"
#include "app/shared/CXList.h"
#include "app/shared/EventScripts.h"
#include "app/shared/NamedFolders.h"
#include "app/shared/OutputLines.h"
#include "app/shared/SearchPlaces.h"
#include "app/shell/CStopCommand.h"
#include "editor/dialogs/CFindInFiles.h"
#include "editor/search/FindInFiles.h"
#include "mainframe/output/COutputEdit.h"
#include "mainframe/output/COutputTabPanel.h"
#include "platform/base/collections.h"
#include "platform/com/oaidl.h"
#include "platform/mfc/CWinApp.h"
#include "scriptobjects/data/CXFindParameters.h"

#include <algorithm>
#include <set>

namespace {

// Shown at three points of OnEditFindInFiles: on entry, after the dialog closes, and when
// StartFindInFiles refuses the job.
constexpr LPCTSTR kStillRunning =
    u"A search in files is still running. Stop it with Tools/Stop before starting another one.";

// Moves a non-empty text to the front of a history.
void AddToHistory(std::vector<CString>& history, const CString& text)
{
    if (text.IsEmpty()) return;
    // Removing the text first keeps each entry unique: with a, b, c stored, adding c gives c, a,
    // b. The comparison is exact, so texts that differ only in case are separate entries. At 20
    // entries a new text pushes out the oldest.
    history.erase(std::remove(history.begin(), history.end(), text), history.end());
    history.insert(history.begin(), text);
    if (history.size() > 20) history.resize(20);
}

// The files of a "$" document set, as the document-set script lists them.
void AddDocumentSetFiles(const CString& setName, std::vector<CString>& files)
{
    VARIANT argument;
    ::VariantInit(&argument);
    // The variant owns the string allocated here, and the VariantClear at the end of the function
    // frees it, whether or not the script call succeeded.
    V_VT(&argument) = VT_BSTR;
    argument.bstrVal = ::SysAllocString(setName);
    VARIANT result;
    ::VariantInit(&result);
    if (CallScriptFunctionChecked(u"\\Toolbars\\DocumentSet\\utilities.script", &result, u"GetDocumentSetPathList",
                                  &argument, nullptr) &&
        V_VT(&result) == VT_DISPATCH && result.pdispVal) {
        // FromIDispatch finds the C++ object behind the interface, and the cast rejects anything
        // but a CXList. The paths must be copied out before the result is cleared, because
        // clearing gives up its reference to the list.
        if (auto* list = dynamic_cast<CXList*>(CCmdTarget::FromIDispatch(result.pdispVal))) {
            CStringList paths;
            CXList::ToStringList(list, paths);
            for (POSITION pos = paths.GetHeadPosition(); pos;) files.push_back(paths.GetNext(pos));
        }
    }
    ::VariantClear(&result);
    ::VariantClear(&argument);
}

} // namespace

// Fills the dialog from the shared parameters, writes the accepted values back, and builds a job
// from them for the worker. Cancelling leaves the parameters as they were.
void CMainFrame::OnEditFindInFiles()
{
    // One search at a time: two would share the one stop flag and entry.
    if (IsFindInFilesRunning()) {
        AfxMessageBox(kStillRunning, MB_ICONEXCLAMATION);
        return;
    }
    CXFindParameters* params = GetFindParameters();
    std::vector<CString> projectFiles;
    // The project's files are listed before the dialog opens, and the job later uses this same
    // list and flag.
    const bool projectOpen = GetProjectFileList(projectFiles);

    CFindInFiles dialog(this);
    dialog.m_strFindWhat = params->findWhat;
    dialog.m_strFileTypes = params->fileTypes;
    dialog.m_strPlace = params->searchPath;
    dialog.m_findHistory = params->findHistory;
    dialog.m_fileTypeHistory = params->fileTypeHistory;
    dialog.m_searchPathHistory = GetSearchPlaces();
    dialog.m_bMatchCase = params->caseSensitive;
    dialog.m_bRegularExpression = params->regularExpression;
    dialog.m_bLookInSubfolders = params->searchSubFolders;
    dialog.m_bWholeWord = params->wholeWord;
    dialog.m_bSearchInProject = params->searchInProject;
    dialog.m_bFileNamesOnly = params->fileNamesOnly;
    dialog.m_bProjectOpen = projectOpen;
    dialog.m_strOutputSetting = params->output;
    if (g_pOutputTabPanel) g_pOutputTabPanel->GetActiveTabName(dialog.m_strActiveOutputTab);
    if (dialog.DoModal() != IDOK) return;

    // The files on disk must hold what the editors show.
    if (auto* manager = dynamic_cast<CExpressDocManager*>(AfxGetApp()->m_pDocManager))
        manager->SaveAllDocuments(false, false);

    CString place = dialog.m_strPlace;
    // Without a place, a text or file types there is nothing to search, so neither the settings
    // nor the histories change. The check also makes the later reads of place[0] valid.
    if (place.IsEmpty() || dialog.m_strFindWhat.IsEmpty() || dialog.m_strFileTypes.IsEmpty()) return;
    // Drops one trailing separator, so "src/" and "src" become one history entry. The test for
    // last > 0 keeps a lone "/" from turning into an empty place.
    const int last = place.GetLength() - 1;
    if (last > 0 && (place[last] == u'/' || place[last] == u'\\')) place = place.Left(last);

    params->SetFindWhat(dialog.m_strFindWhat);
    params->fileTypes = dialog.m_strFileTypes;
    params->searchPath = place;
    params->searchInProject = dialog.m_bSearchInProject != 0;
    params->fileNamesOnly = dialog.m_bFileNamesOnly != 0;
    params->searchSubFolders = dialog.m_bLookInSubfolders != 0;
    params->wholeWord = dialog.m_bWholeWord != 0;
    params->SetMatchCase(dialog.m_bMatchCase != 0);
    params->SetRegularExpression(dialog.m_bRegularExpression != 0);
    AddToHistory(params->findHistory, dialog.m_strFindWhat);
    AddToHistory(params->fileTypeHistory, dialog.m_strFileTypes);
    std::vector<CString> places = GetSearchPlaces();
    AddToHistory(places, place);
    SetSearchPlaces(places, place);

    // The dialog may have stood open while a script started a search.
    if (IsFindInFilesRunning()) {
        AfxMessageBox(kStillRunning, MB_ICONEXCLAMATION);
        return;
    }
    // Cleared only after the second check, since clearing it earlier could cancel a stop already
    // requested for a search that is still running.
    g_bStopFindInFiles = 0;
    // A tab number outside 1 to 4 is pulled to the nearest end: 0 gives "Find In Files 1" and 7
    // gives "Find In Files 4".
    const int tab = std::clamp(dialog.m_nOutputTab, 1, 4);
    params->output.Format(u"Find In Files %d", tab);

    auto* job = new FindInFilesJob;
    if (projectOpen && dialog.m_bSearchInProject) {
        // Each project file once, in the project's order.
        std::set<CString> seen;
        // The set only answers whether a path was met before; the vector keeps the order, so A, B,
        // A becomes A, B.
        for (const CString& file : projectFiles)
            if (seen.insert(file).second) job->files.push_back(file);
    }
    // The first character selects the kind of place: "@" is a named path that is expanded to a
    // folder, "$" a document set whose name follows the sign, and anything else is used as it
    // stands.
    if (place[0] == u'@') {
        job->folder = ExpandNamedPath(place, 0);
    } else {
        job->folder = place;
        if (place[0] == u'$') AddDocumentSetFiles(place.Mid(1), job->files);
    }
    job->findText = dialog.m_strFindWhat;
    job->fileTypes = dialog.m_strFileTypes;
    job->searchSubFolders = dialog.m_bLookInSubfolders;
    job->wholeWord = dialog.m_bWholeWord;
    job->matchCase = dialog.m_bMatchCase;
    job->regularExpression = dialog.m_bRegularExpression;
    job->fileNamesOnly = dialog.m_bFileNamesOnly;
    // The option can be ticked with no project open. It is then still remembered in the
    // parameters, but the job does not count as a project search.
    job->inCurrentProject = dialog.m_bSearchInProject && projectOpen;
    if (g_pOutputTabPanel && g_pOutputTabPanel->m_hWnd) {
        const CString name = params->output;
        // SendMessage returns only after the panel has handled the request, so the pointer into
        // the local name stays valid for the whole call. The cast leaves the output null if the
        // answer is not a COutputEdit.
        job->output = dynamic_cast<COutputEdit*>(reinterpret_cast<CWnd*>(g_pOutputTabPanel->SendMessage(
            UM_GET_OUTPUT_TAB, 0, reinterpret_cast<LPARAM>(name.GetString()))));
        if (job->output) {
            // The old results go before the worker starts, so that clearing cannot wipe lines of
            // the new search.
            ClearOutput(job->output, 1);
            g_pOutputTabPanel->SendMessage(UM_SHOW_OUTPUT_TAB, 0, reinterpret_cast<LPARAM>(job->output));
        }
    }
    if (!StartFindInFiles(job)) AfxMessageBox(kStillRunning, MB_ICONEXCLAMATION);
}

// Enabled while no search runs.
void CMainFrame::OnUpdateEditFindInFiles(CCmdUI* pCmdUI) { pCmdUI->Enable(!IsFindInFilesRunning()); }

void CMainFrame::OnToolsStop() { StopNewestCommand(); }

// An entry at index 0 means that at least one command can be stopped.
void CMainFrame::OnUpdateToolsStop(CCmdUI* pCmdUI) { pCmdUI->Enable(GetStopCommandAt(0) != nullptr); }
