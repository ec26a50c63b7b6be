/*
 * Reads, holds, changes and writes the open project. Opening sets the path first, then the
 * framework's load reaches Serialize and ReadProjectFile, which fill the package, property and
 * source-control stores; saving runs the same sections back out through WriteProjectFile, in the
 * same order. Every way of closing ends in FinishClose, after which the document must not be
 * touched. The stores own what they hold: one reference for each package, one heap VARIANT for
 * each property. Panel, windows and title are reached through optional host callbacks, tested
 * before each call.
 */
#include "app/workspace/CWorkspaceDoc.h"

#include "app/shell/AppSettings.h"
#include "app/shared/EventScripts.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shared/PathRoutines.h"
#include "app/workspace/ProjectHost.h"
#include "app/workspace/CProjectPackage.h"
#include "app/shared/CPropertyValue.h"
#include "app/shared/VariantArchive.h"

#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/base/handle.h"
#include "platform/com/oleauto.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CArchiveException.h"
#include "platform/mfc/CException.h"
#include "platform/mfc/CWinApp.h"

#include <algorithm>
#include <cstring>

IMPLEMENT_DYNCREATE(CWorkspaceDoc, CDocument)

CWorkspaceDoc* g_currentProject = nullptr;
int g_restoreMaximized = 0;

namespace {

constexpr const char16_t* kNewerVersion =
    u"This project file was created by a newer version of this program. It cannot be opened by this version.";
constexpr const char16_t* kUnexpectedFormat = u"Unexpected file format.";
constexpr const char16_t* kProjectFileName = u"Project file";

// The match is exact and case-sensitive. CreatePackage asks only for files below version 8.
bool IsLegacyPackageClass(const char* name)
{
    for (const char* legacy : {"CPackage", "CJavaApplicationPackage", "CJavaAppletPackage"})
        if (std::strcmp(name, legacy) == 0) return true;
    return false;
}
// The longest path the program keeps for a file.
constexpr int kMaxPathLength = MAX_PATH - 1;
// Part of the file format: ReadWindowList skips exactly this many bytes for a window that is not
// restored, so another size would misread every later entry.
constexpr UINT kViewStateBytes = 64;

const ProjectHost& Host() { return GetProjectHost(); }

using project_host::HasPanel;
using project_host::OpenDocumentsAgreeToClose;
using project_host::PostProjectChanged;
using project_host::PumpMessages;
using project_host::ReloadWorkspace;
using project_host::RunEventBool;
using project_host::RunNotify;
using project_host::SetReloadPath;
using project_host::ShuttingDown;

// For values allocated with new, as SetProperty does. VariantClear frees what the value refers to,
// delete the VARIANT itself; null is accepted.
void FreeVariant(VARIANT* value)
{
    if (!value) return;
    VariantClear(value);
    delete value;
}

// The causes that mean the bytes are not a readable project. Serialize reports its own failures as
// badIndex, so they fall in this group; other archive causes keep the framework's message.
bool IsFormatCause(int cause)
{
    return cause == CArchiveException::badIndex || cause == CArchiveException::badClass ||
           cause == CArchiveException::badSchema || cause == CArchiveException::endOfFile;
}

} // namespace

// The newest document takes over the global without a check, which is why the destructor clears it
// only if it still points to itself.
CWorkspaceDoc::CWorkspaceDoc() { g_currentProject = this; }

CWorkspaceDoc::~CWorkspaceDoc()
{
    if (g_currentProject == this) g_currentProject = nullptr;
    // Called directly and not through the virtual DeleteContents. It does no harm if the stores
    // were emptied before, since each is left empty.
    FreeContents();
    PostProjectChanged(Host());
}

// --- The project's life ----------------------------------------------------------------------

bool CWorkspaceDoc::IsReadOnlyFile() const
{
    // Asked of the disk at each call, so a changed attribute counts at once. A missing file is not
    // read-only, which lets a new project make its first save.
    const DWORD attributes = ::GetFileAttributes(GetPathName());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

bool CWorkspaceDoc::CreateNewProject(LPCTSTR pathText)
{
    const CString path = pathText ? pathText : u"";
    // A longer name would be cut, and the project would be made for another file.
    if (path.GetLength() > kMaxPathLength) {
        CDocument::ReportSaveLoadException(path, nullptr, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
        return false;
    }
    // The base version is named on purpose: this class's own OnNewDocument returns FALSE every
    // time.
    if (!CDocument::OnNewDocument()) return false;
    // For C:\work\a.pxv the separator is at 7, so the folder is C:\work and the title a.pxv. A
    // bare file name has no separator and is refused.
    const int separator = LastSeparator(path);
    if (separator < 0) return false;
    const CString folder = path.Left(separator);
    if (!folder.IsEmpty() && ::GetFileAttributes(folder) == INVALID_FILE_ATTRIBUTES && !CreateDirectoryPath(folder))
        return false;
    SetPathName(path, FALSE);
    // Replaces the title SetPathName has just set with the whole file name, extension included.
    SetTitle(path.Mid(separator + 1));
    // An existing file is left alone; one that cannot be made is written by the first save.
    HANDLE file = ::CreateFile(GetPathName(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
    SetModifiedFlag(TRUE);
    RunNotify(Host(), EventScript::NewProject);
    SetReloadPath(GetPathName());
    return true;
}

bool CWorkspaceDoc::CloseProject()
{
    // During shutdown the open documents are not asked again here.
    if (!ShuttingDown() && !OpenDocumentsAgreeToClose()) return false;
    FinishClose();
    return true;
}

// Saves before the open documents are asked, the reverse of OnCloseDocument. If one of them then
// refuses, the project stays open but is already saved.
bool CWorkspaceDoc::SaveAndCloseProject()
{
    // A project whose save failed stays open: closing it would lose its changes.
    if (!GetPathName().IsEmpty() && !IsReadOnlyFile() && !OnSaveDocument(GetPathName())) return false;
    // CloseProject and not OnCloseDocument, which would save a second time.
    return CloseProject();
}

void CWorkspaceDoc::FinishClose()
{
    // The document is gone after the framework's close: keep what the last step needs.
    const ProjectHost host = Host();
    // The path is read while the document still exists; after the framework's close below only the
    // local host copy may be used.
    if (ReloadWorkspace(host)) SetReloadPath(GetPathName());
    if (HasPanel()) {
        RunNotify(host, EventScript::CloseProject);
        if (host.detachProject) host.detachProject(*this);
    }
    CDocument::OnCloseDocument();
    RunNotify(host, EventScript::ProjectClosed);
}

void CWorkspaceDoc::SetTitle(LPCTSTR lpszTitle)
{
    // A title of demo reaches the main window as " - demo", ready to be appended; null gives the
    // bare dash.
    if (Host().setTitlePart) Host().setTitlePart(CString(u" - ") + (lpszTitle ? lpszTitle : u""));
    CDocument::SetTitle(lpszTitle);
}

// Does the base version's work itself instead of calling it, so the recent-file list is never
// touched. If no full long path can be made, the path is kept as given.
void CWorkspaceDoc::SetPathName(LPCTSTR lpszPathName, BOOL /*bAddToMRU*/)
{
    CString full;
    if (!GetFullLongPath(full, lpszPathName)) full = lpszPathName ? lpszPathName : u"";
    m_strPathName = full;
    m_bEmbedded = FALSE;
    CString title, extension;
    SplitFileName(full, title, extension);
    SetTitle(title);
    SetReloadPath(m_strPathName);
}

BOOL CWorkspaceDoc::OnNewDocument()
{
    CDocument::OnNewDocument();
    return FALSE;
}

BOOL CWorkspaceDoc::OnOpenDocument(LPCTSTR lpszPathName)
{
    PumpMessages();
    // Must come before the load: ReadProjectFile hands GetPathName() to each package as the base
    // of its relative paths.
    SetPathName(lpszPathName, FALSE);
    if (!CDocument::OnOpenDocument(lpszPathName)) {
        // A file that could not be read opened no project: the title loses its name again.
        if (Host().setTitlePart) Host().setTitlePart(u"");
        return FALSE;
    }
    BOOL result = TRUE;
    // A panel that refuses the project makes the open fail although the file was read. Without a
    // panel the open succeeds on the file alone.
    if (HasPanel() && Host().attachProject) result = Host().attachProject(*this) ? TRUE : FALSE;
    SetReloadPath(GetPathName());
    return result;
}

BOOL CWorkspaceDoc::OnSaveDocument(LPCTSTR lpszPathName)
{
    // Callers that must not take a read-only file for a failed save test IsReadOnlyFile themselves
    // before they call this.
    if (IsReadOnlyFile()) return FALSE;
    // The script event comes before the write, so that properties set by it can still go into the
    // file.
    RunNotify(Host(), EventScript::SaveProject);
    return CDocument::OnSaveDocument(lpszPathName);
}

void CWorkspaceDoc::OnCloseDocument()
{
    // The order matters: a document that refuses stops the close before the project file is
    // written.
    if (!ShuttingDown() && !OpenDocumentsAgreeToClose()) return;
    // The framework has reported a failed save; the project stays open with its changes.
    if (!IsReadOnlyFile() && !OnSaveDocument(GetPathName())) return;
    FinishClose();
}

BOOL CWorkspaceDoc::SaveModified()
{
    // TRUE lets the framework go on; a FALSE here would keep a read-only project from ever being
    // closed or replaced.
    if (IsReadOnlyFile()) return TRUE;
    if (!IsModified()) return TRUE;
    return OnSaveDocument(GetPathName());
}

void CWorkspaceDoc::DeleteContents() { FreeContents(); }

void CWorkspaceDoc::FreeContents()
{
    for (Property& property : m_properties) FreeVariant(property.value);
    m_properties.clear();
    std::vector<CProjectPackage*> packages;
    // The list is emptied before the first Release, so code run by a package's end finds no
    // half-released list and cannot reach a freed package through it.
    packages.swap(m_packages);
    for (CProjectPackage* package : packages) package->Release();
    m_sourceControl.Empty();
}

void CWorkspaceDoc::ReportSaveLoadException(LPCTSTR lpszPathName, CException* e, BOOL bSaving, UINT nIDPDefault)
{
    if (e && e->IsKindOf(RUNTIME_CLASS(CArchiveException)) &&
        IsFormatCause(static_cast<CArchiveException*>(e)->m_cause)) {
        AfxMessageBox(kUnexpectedFormat, MB_ICONEXCLAMATION, nIDPDefault);
        return;
    }
    CDocument::ReportSaveLoadException(lpszPathName, e, bSaving, nIDPDefault);
}

// --- The project file ----------------------------------------------------------------------------

void CWorkspaceDoc::Serialize(CArchive& ar)
{
    bool done = false;
    try {
        if (ar.IsLoading()) {
            done = ReadProjectFile(ar);
        } else {
            WriteProjectFile(ar);
            done = true;
        }
    } catch (CException* e) {
        // A package that told the user why it cannot be read ends the open
        // without a second message.
        const bool reported = e->IsKindOf(RUNTIME_CLASS(CUserException));
        // The kind was read above because Delete may destroy the exception.
        e->Delete();
        if (reported) AfxThrowUserException();
    } catch (...) {
    }
    // Reached when ReadProjectFile returned false or anything but a user exception was caught. The
    // original cause is dropped, and ReportSaveLoadException turns badIndex into the format
    // message.
    if (!done) AfxThrowArchiveException(CArchiveException::badIndex, kProjectFileName);
}

bool CWorkspaceDoc::ReadProjectFile(CArchive& ar)
{
    // Stays 0 if nothing is stored, and a version below 1 reads no section at all. Each later
    // section depends on the version: a version 3 file has packages and window entries, but no
    // maximised flag, properties or source-control name.
    int version = 0;
    ar >> version;
    if (version > kFileVersion) {
        AfxMessageBox(kNewerVersion, MB_OK);
        return false;
    }
    if (version >= 1) {
        int count = 0;
        ar >> count;
        // Every record takes at least a byte: a count beyond the data is damage.
        if (count > 0 && static_cast<ULONGLONG>(count) > ar.BytesLeft()) return false;
        // A count of zero or less reads no package. Until push_back the package belongs to this
        // loop, so a failed record releases it before the exception goes on; packages already
        // listed are released by FreeContents.
        for (int i = 0; i < count; ++i) {
            CProjectPackage* package = CreatePackage(ar, version);
            try {
                package->SetProjectFolder(GetPathName());
                package->Serialize(ar);
            } catch (...) {
                package->Release();
                throw;
            }
            package->CheckPaths();
            m_packages.push_back(package);
        }
    }
    if (version >= 2) ReadWindowList(ar, version);
    if (version >= 6) {
        ObjectsReadMap objectsRead;
        // A name that occurs twice keeps its first position and its last value, because
        // StoreProperty replaces.
        ReadNamedVariants(ar, objectsRead, [this](const CString& name, VARIANT* value) { StoreProperty(name, value); });
    }
    if (version >= 7) ar >> m_sourceControl;
    PostProjectChanged(Host());
    return true;
}

CProjectPackage* CWorkspaceDoc::CreatePackage(CArchive& ar, int version)
{
    const CRuntimeClass* stored = nullptr;
    if (version >= 4) {
        UINT schema = 0;
        // Versions 1 to 3 have no class reference, so stored stays null. In version 4 it is read
        // only to move the archive past it.
        stored = ar.ReadClass(nullptr, version >= 5 ? nullptr : &schema);
    }
    const CRuntimeClass* packageClass = CRuntimeClass::FromName(CProjectPackage::kClassName);
    // A project holds packages and nothing else, whatever class a file names;
    // older files may name one of the earlier package classes instead.
    const bool legacy = stored && version < kFileVersion && IsLegacyPackageClass(stored->m_lpszClassName);
    // Version 8 accepts CXPackage alone, versions 5 to 7 also the earlier names. A null class is
    // refused from version 5 on.
    if (version >= 5 && stored != packageClass && !legacy) AfxThrowArchiveException(CArchiveException::badClass);
    if (!packageClass || !packageClass->IsDerivedFrom(RUNTIME_CLASS(CProjectPackage)))
        AfxThrowArchiveException(CArchiveException::badClass);
    // CXPackage is created even when the file names an earlier class. The new object's single
    // reference passes to the caller and then to the package list.
    CObject* object = const_cast<CRuntimeClass*>(packageClass)->CreateObject();
    auto* package = dynamic_cast<CProjectPackage*>(object);
    if (!package) {
        delete object;
        AfxThrowArchiveException(CArchiveException::badClass);
    }
    return package;
}

void CWorkspaceDoc::ReadWindowList(CArchive& ar, int version)
{
    // The flag holds only while the list is read, even when the read fails.
    struct ResetFlag {
        ~ResetFlag() { g_restoreMaximized = 0; }
    } reset;
    if (version >= 4) ar >> g_restoreMaximized;
    // A script that answers true restores the windows itself. The list is still read to its end,
    // since properties and source control follow it in the archive.
    const bool scriptRestores = RunEventBool(EventScript::ProjectLoadWindows);
    for (;;) {
        CString path;
        ar >> path;
        if (path.IsEmpty()) break;
        bool stateRead = false;
        if (!scriptRestores && Host().restoreWindow) {
            const DWORD attributes = ::GetFileAttributes(path);
            if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
                stateRead = Host().restoreWindow(path, ar);
        }
        // restoreWindow answers true only if it consumed the state; otherwise the bytes are read
        // and dropped here so that the next path starts at the right place. This covers missing
        // files, folders and script-restored lists.
        if (!stateRead) {
            BYTE state[kViewStateBytes];
            ar.EnsureRead(state, kViewStateBytes);
        }
    }
}

void CWorkspaceDoc::WriteProjectFile(CArchive& ar)
{
    // The count must equal the records written below, as the reader has no other end mark for
    // packages.
    ar << kFileVersion << static_cast<int>(m_packages.size());
    for (CProjectPackage* package : m_packages) {
        package->SetProjectFolder(GetPathName());
        // The class goes before the record because CreatePackage reads it first, and it must be
        // CXPackage for the file to open again.
        ar.WriteClass(package->GetRuntimeClass());
        package->Serialize(ar);
    }
    WriteWindowList(ar);
    for (const Property& property : m_properties) {
        // A name without a value would make the reader take the next bytes for a VARIANT, so the
        // whole entry is left out.
        if (!property.value) continue;
        ar << property.name;
        WriteVariant(*property.value, ar);
    }
    // The empty name ends the property list; SetProperty refuses empty names for this reason.
    ar << CString();
    ar << m_sourceControl;
    // The modified flag is cleared by the save once the file is in place,
    // not here: a write that fails later must leave the project modified.
}

void CWorkspaceDoc::WriteWindowList(CArchive& ar)
{
    // Stays unset when a script saves the windows itself or the host has no answer. The list is
    // then empty, but flag and end mark are still written because the reader expects both.
    std::optional<bool> maximized;
    if (!RunEventBool(EventScript::ProjectSaveWindows) && Host().activeViewMaximized) maximized = Host().activeViewMaximized();
    if (maximized) {
        ar << (*maximized ? 1 : 0);
        if (Host().writeOpenEditorWindows) Host().writeOpenEditorWindows(ar);
    } else {
        ar << 1;
    }
    ar << CString();
}

// --- Properties ----------------------------------------------------------------------------------

CWorkspaceDoc::Property* CWorkspaceDoc::FindProperty(LPCTSTR name)
{
    // Linear and case-sensitive. The pointer returned is good only until m_properties next grows
    // or loses an entry.
    auto it = std::find_if(m_properties.begin(), m_properties.end(),
                           [name](const Property& p) { return p.name == name; });
    return it == m_properties.end() ? nullptr : &*it;
}

const CWorkspaceDoc::Property* CWorkspaceDoc::FindProperty(LPCTSTR name) const
{
    return const_cast<CWorkspaceDoc*>(this)->FindProperty(name);
}

// Takes ownership of value. An existing entry keeps its place in the list and its old value is
// freed.
void CWorkspaceDoc::StoreProperty(const CString& name, VARIANT* value)
{
    if (Property* existing = FindProperty(name)) {
        FreeVariant(existing->value);
        existing->value = value;
        return;
    }
    m_properties.push_back({name, value});
}

bool CWorkspaceDoc::SetProperty(const CPropertyValue& request)
{
    // An empty name would end the file's property list and spoil the rest.
    if (IsReadOnlyFile() || request.m_name.IsEmpty()) return false;
    auto* value = new VARIANT;
    VariantInit(value);
    // Follows a by-reference value to its content, so the stored copy does not depend on the
    // caller's variable. A failed copy leaves the former property untouched.
    if (FAILED(VariantCopyInd(value, &request.m_value))) {
        FreeVariant(value);
        return false;
    }
    StoreProperty(request.m_name, value);
    SetModifiedFlag();
    return true;
}

bool CWorkspaceDoc::GetProperty(CPropertyValue& request) const
{
    const Property* property = FindProperty(request.m_name);
    if (!property || !property->value) return false;
    const VARTYPE vt = V_VT(property->value);
    // The record is cleared only after these tests, so a false answer leaves its value as the
    // caller set it.
    if (vt == VT_EMPTY || vt == VT_ERROR) return false;
    VariantClear(&request.m_value);
    VariantCopy(&request.m_value, property->value);
    return true;
}

bool CWorkspaceDoc::RemoveProperty(CPropertyValue& request)
{
    if (IsReadOnlyFile()) return false;
    auto it = std::find_if(m_properties.begin(), m_properties.end(),
                           [&request](const Property& p) { return p.name == request.m_name; });
    if (it == m_properties.end()) return false;
    VARIANT* value = it->value;
    m_properties.erase(it);
    // The record's old value is released first, since the plain assignment below would overwrite
    // it and leak. If the stored value is null, the record ends up empty.
    VariantClear(&request.m_value);
    if (value) {
        request.m_value = *value; // the stored copy moves into the record
        // Only the memory is freed: clearing the VARIANT too would destroy the string or object
        // the record now owns.
        delete value;
    }
    SetModifiedFlag();
    return true;
}

// --- Packages ------------------------------------------------------------------------------------

bool CWorkspaceDoc::IsProjectPackage(const CProjectPackage* package) const
{
    return package && std::find(m_packages.begin(), m_packages.end(), package) != m_packages.end();
}

bool CWorkspaceDoc::AddProjectItem(CProjectPackage* package)
{
    if (!package || IsReadOnlyFile() || IsProjectPackage(package)) return false;
    package->AddRef();
    // The list holds the reference just added, and the caller keeps its own. The duplicate test
    // above keeps a package from being listed and released twice.
    m_packages.push_back(package);
    SetModifiedFlag();
    if (HasPanel() && Host().addPackageItem) Host().addPackageItem(*package);
    return true;
}

bool CWorkspaceDoc::RemoveProjectItem(CProjectPackage* package)
{
    if (IsReadOnlyFile()) return false;
    auto it = std::find(m_packages.begin(), m_packages.end(), package);
    if (!package || it == m_packages.end()) return false;
    // Taken off the list before the panel is told, so IsProjectPackage already answers false
    // there. The reference is given up last, because the panel callback still uses the package.
    m_packages.erase(it);
    SetModifiedFlag();
    if (HasPanel() && Host().removePackageItem) Host().removePackageItem(*package);
    package->Release();
    return true;
}

void CWorkspaceDoc::ReleaseAllPackages()
{
    if (m_packages.empty()) return;
    std::vector<CProjectPackage*> packages;
    // Callbacks below see an empty project, and a nested call returns at once.
    packages.swap(m_packages);
    for (CProjectPackage* package : packages) {
        if (HasPanel() && Host().removePackageItem) Host().removePackageItem(*package);
        package->Release();
    }
    // The list the file holds has changed.
    SetModifiedFlag();
}

// The pointer is borrowed: no reference is added, so a caller that keeps it must call AddRef.
CProjectPackage* CWorkspaceDoc::GetPackage(int index) const
{
    if (index < 0 || index >= GetPackageCount()) AfxThrowInvalidArgException();
    return m_packages[static_cast<size_t>(index)];
}

// --- Source control --------------------------------------------------------------------------------

void CWorkspaceDoc::SetSourceControl(LPCTSTR name)
{
    const CString text = name ? name : u"";
    // Setting the same name again neither marks the project modified nor posts a change. Null
    // counts as the empty name.
    if (text == m_sourceControl) return;
    m_sourceControl = text;
    SetModifiedFlag();
    PostProjectChanged(Host());
}
