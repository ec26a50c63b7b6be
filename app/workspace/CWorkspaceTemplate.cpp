/*
 * Opens, replaces and closes the single project or solution that m_pCurrentDocument points to.
 * OpenDocumentFile checks project support, has SaveAndCloseCurrent clear the way, then hands a
 * solution path to OpenSolution or builds a project document itself. AddDocument and
 * RemoveDocument set and clear the pointer that matching, iteration and closing read. Both routes
 * for a path run a notification script last, once the document has its path.
 */
#include "app/workspace/CWorkspaceTemplate.h"

#include "app/shared/EventScripts.h"
#include "app/shared/PathRoutines.h"
#include "app/workspace/ProjectHost.h"
#include "app/workspace/CWorkspaceDoc.h"
#include "projects/CSolutionDoc.h"

#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/mfc/CException.h"
#include "platform/mfc/CWinApp.h"

IMPLEMENT_DYNAMIC(CWorkspaceTemplate, CUserMultiDocTemplate)

namespace {

constexpr const char16_t* kNoProjectSupport =
    u"A project file cannot be open until project support be installed.\nTo install project support go to the "
    u"Preference dialog under the View menu,\nturn on \"install project support\" and then restart the IDE.";
constexpr const char16_t* kFailedToCreate = u"Failed to create empty document.";

// The only position GetFirstDocPosition hands out.
const POSITION kProjectPosition = reinterpret_cast<POSITION>(static_cast<LONG_PTR>(1));

} // namespace

CWorkspaceTemplate::CWorkspaceTemplate() : CUserMultiDocTemplate(5, RUNTIME_CLASS(CWorkspaceDoc), nullptr, nullptr)
{
    // The pieces are found by position: counted from 0, piece 3 is the filter text and piece 4 the
    // extension ".pxv", so inserting one shifts the rest. No piece names ".solution", which is why
    // MatchDocType handles solutions before asking the base class.
    m_strDocStrings =
        u"X\nProject\nProject file\nProject files (*.pxv)\n.pxv\nZVProject.File.4\nTarvex Project File\nProject\n";
}

CDocTemplate::Confidence CWorkspaceTemplate::MatchDocType(LPCTSTR lpszPathName, CDocument*& rpDocMatch)
{
    if (IsSolutionPath(lpszPathName)) {
        rpDocMatch = nullptr;
        // The cast gives null when a project or nothing is open, so only an open solution can
        // match, ignoring case.
        auto* open = dynamic_cast<CSolutionDoc*>(m_pCurrentDocument);
        if (open && open->GetPathName().CompareNoCase(lpszPathName) == 0) {
            rpDocMatch = open;
            return yesAlreadyOpen;
        }
        return yesAttemptNative;
    }
    const Confidence confidence = CUserMultiDocTemplate::MatchDocType(lpszPathName, rpDocMatch);
    // For "notes.txt", a yesAttemptForeign from the base class becomes noAttempt; a null or empty
    // path keeps the base answer.
    return confidence == yesAttemptForeign && lpszPathName && *lpszPathName ? noAttempt : confidence;
}

void CWorkspaceTemplate::AddDocument(CDocument* pDoc)
{
    CUserMultiDocTemplate::AddDocument(pDoc);
    // Overwrites the pointer without closing anything, so the previous document must be closed
    // before this call.
    m_pCurrentDocument = pDoc;
}

void CWorkspaceTemplate::RemoveDocument(CDocument* pDoc)
{
    CUserMultiDocTemplate::RemoveDocument(pDoc);
    // The comparison keeps the current document in place when a different one is removed.
    if (pDoc == m_pCurrentDocument) m_pCurrentDocument = nullptr;
}

POSITION CWorkspaceTemplate::GetFirstDocPosition() const { return m_pCurrentDocument ? kProjectPosition : nullptr; }

CDocument* CWorkspaceTemplate::GetNextDoc(POSITION& rPos) const
{
    if (rPos != kProjectPosition) {
        rPos = nullptr;
        return nullptr;
    }
    // Clearing the position before returning ends a caller's loop after one document.
    rPos = nullptr;
    return m_pCurrentDocument;
}

CFrameWnd* CWorkspaceTemplate::CreateNewFrame(CDocument*, CFrameWnd*) { return nullptr; }

void CWorkspaceTemplate::SetDefaultTitle(CDocument*) {}

CDocument* CWorkspaceTemplate::OpenFileDocument(LPCTSTR lpszPathName, BOOL, BOOL, int)
{
    return OpenDocumentFile(lpszPathName, TRUE);
}

bool CWorkspaceTemplate::IsSolutionPath(LPCTSTR path)
{
    LPCTSTR extension = path ? FindFileExtension(path) : nullptr;
    // The comparison includes the dot and ignores case: "A.SOLUTION" matches, a null path does
    // not.
    return extension && CString(extension).CompareNoCase(u".solution") == 0;
}

bool CWorkspaceTemplate::SaveAndCloseCurrent()
{
    if (auto* project = dynamic_cast<CWorkspaceDoc*>(m_pCurrentDocument)) return project->SaveAndCloseProject();
    // A solution that is read-only or has no path skips the save and goes straight to
    // CloseSolution.
    if (auto* solution = dynamic_cast<CSolutionDoc*>(m_pCurrentDocument)) {
        // A solution whose save failed stays open: closing it would lose its changes.
        if (!solution->GetPathName().IsEmpty() && !solution->IsReadOnly() &&
            !solution->OnSaveDocument(solution->GetPathName()))
            return false;
        return solution->CloseSolution();
    }
    return true;
}

CDocument* CWorkspaceTemplate::OpenSolution(const CString& path)
{
    auto* doc = new CSolutionDoc;
    // Registered before loading, so the solution is already the current document while
    // OnOpenDocument or OnNewSolution runs.
    AddDocument(doc);
    doc->DeleteContents();
    doc->SetModifiedFlag(FALSE);
    // One test picks both the call and, on failure, whether the creation message is shown.
    const bool exists = ::GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES;
    if (!(exists ? doc->OnOpenDocument(path) : doc->OnNewSolution(path))) {
        if (!exists) AfxMessageBox(CString(u"Cannot create the solution file:\n\"") + path + u"\"", MB_OK);
        // Must come before the delete, or m_pCurrentDocument would point to a freed document.
        RemoveDocument(doc);
        delete doc;
        const ProjectHost& host = GetProjectHost();
        if (host.setTitlePart) host.setTitlePart(u"");
        return nullptr;
    }
    doc->SetPathName(doc->GetPathName(), TRUE);
    const ProjectHost& host = GetProjectHost();
    if (host.runNotifyScript)
        host.runNotifyScript(EventScript::OpenSolution);
    else
        RunNotifyScript(EventScript::OpenSolution);
    return doc;
}

CDocument* CWorkspaceTemplate::OpenDocumentFile(LPCTSTR lpszPathName, BOOL /*bMakeVisible*/)
{
    const CString path = lpszPathName ? lpszPathName : u"";
    const ProjectHost& host = GetProjectHost();
    const bool solution = IsSolutionPath(path);
    // Checked before SaveAndCloseCurrent, so a refusal here leaves the open document untouched.
    if (!solution && path.Find(u".pxv") >= 0 && host.projectSupportInstalled && !host.projectSupportInstalled()) {
        AfxMessageBox(kNoProjectSupport, MB_OK);
        return nullptr;
    }
    // A solution and a project replace each other: at most one is open.
    if (m_pCurrentDocument && !SaveAndCloseCurrent()) return m_pCurrentDocument;
    if (solution) return OpenSolution(path);

    // The cast relies on the constructor having given CWorkspaceDoc as the runtime class.
    auto* doc = static_cast<CWorkspaceDoc*>(CreateNewDocument());
    if (!doc) {
        AfxMessageBox(kFailedToCreate, MB_OK);
        return nullptr;
    }
    // Only null asks for a new project without a path; an empty string goes on to the file test
    // below.
    if (!lpszPathName) {
        if (doc->OnNewDocument()) return doc;
        delete doc;
        return nullptr;
    }
    doc->SetModifiedFlag(FALSE);
    const bool exists = ::GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES;
    if (!(exists ? doc->OnOpenDocument(path) : doc->CreateNewProject(path))) {
        RemoveDocument(doc);
        delete doc;
        return nullptr;
    }
    doc->SetPathName(path, TRUE);
    if (host.runNotifyScript) host.runNotifyScript(EventScript::OpenProject);
    else RunNotifyScript(EventScript::OpenProject);
    return doc;
}

BOOL CWorkspaceTemplate::RunCloseScripts()
{
    if (!m_pCurrentDocument) return TRUE;
    return SaveAndCloseCurrent() ? TRUE : FALSE;
}

CProjectPackage* GetProjectItem(int index)
{
    // The throw does not return, so the next line always has a project; the index is passed on
    // unchecked.
    if (!g_currentProject) AfxThrowInvalidArgException();
    return g_currentProject->GetPackage(index);
}
