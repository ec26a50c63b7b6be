/*
 * Keeps a solution as a framework document: an ordered list of reference-counted builds, a list of
 * named variants and a target configuration, read and written through Serialize. One recursive
 * lock guards both lists; the methods copy or swap a list under it and mostly do releases, host
 * callbacks and file work after letting go. The workspace is reached through a table of host
 * callbacks, several of which are tested for presence before the call. Opening sets the path
 * first, then loads, then attaches to the workspace; closing detaches first and lets the framework
 * drop the document near the end.
 */
#include "projects/CSolutionDoc.h"

#include "projects/CXBuild.h"
#include "projects/SolutionValues.h"

#include "app/shared/CPropertyValue.h"
#include "app/shared/CXMap.h"
#include "app/shared/EventScripts.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shared/PathRoutines.h"
#include "app/shared/ScriptParams.h"
#include "app/shared/VariantArchive.h"
#include "app/shell/AppSettings.h"
#include "app/workspace/ProjectHost.h"
#include "scriptobjects/data/CXProperty.h"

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

IMPLEMENT_DYNCREATE(CSolutionDoc, CDocument)

CSolutionDoc* g_currentSolution = nullptr;

namespace {

using solution_values::PropertyIn;


// Given to the archive exception that Serialize throws, in the place of a file name.
constexpr const char16_t* kSolutionFileName = u"Solution file";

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

// Clearing comes before the delete so that a string or interface held by the variant is given back
// too. Null is accepted, which StoreValue relies on when a name had no earlier value.
void FreeVariant(VARIANT* value)
{
    if (!value) return;
    VariantClear(value);
    delete value;
}

// The causes that mean the data itself cannot be understood, as opposed to a failure of the disk
// or the archive's use.
bool IsFormatCause(int cause)
{
    return cause == CArchiveException::badIndex || cause == CArchiveException::badClass ||
           cause == CArchiveException::badSchema || cause == CArchiveException::endOfFile;
}

} // namespace

CSolutionDoc::CSolutionDoc() : m_targetConfiguration(u"default[debug]") { g_currentSolution = this; }

// The global is cleared only if it still points here, because a solution constructed later has
// already put itself there.
CSolutionDoc::~CSolutionDoc()
{
    if (g_currentSolution == this) g_currentSolution = nullptr;
    FreeValues();
    ReleaseBuilds();
    PostProjectChanged(Host());
}

// --- Life ------------------------------------------------------------------------------------------

bool CSolutionDoc::IsReadOnly() const
{
    // The file system is asked on each call, so a changed attribute counts at once. A solution
    // without a path or without a file on disk is writable, which lets a new one be saved.
    const CString path = GetPathName();
    if (path.IsEmpty()) return false;
    const DWORD attributes = ::GetFileAttributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

void CSolutionDoc::SetModifiedFlag(BOOL bModified)
{
    // A read-only solution is never written, so it is never modified either.
    if (bModified && IsReadOnly()) return;
    CDocument::SetModifiedFlag(bModified);
}

// Takes "C:\work\demo.x" apart into the folder "C:\work", created when missing, and the title
// "demo.x". A file that already exists is accepted and left as it is: CREATE_NEW fails, but its
// attributes can be read. The base OnNewDocument is called by name because the override here
// returns FALSE.
bool CSolutionDoc::OnNewSolution(LPCTSTR pathText)
{
    const CString path = pathText ? pathText : u"";
    if (!CDocument::OnNewDocument()) return false;
    const int separator = LastSeparator(path);
    if (separator < 0) return false;
    const CString folder = path.Left(separator);
    if (!folder.IsEmpty() && ::GetFileAttributes(folder) == INVALID_FILE_ATTRIBUTES && !CreateDirectoryPath(folder))
        return false;
    HANDLE file = ::CreateFile(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE)
        ::CloseHandle(file);
    else if (::GetFileAttributes(path) == INVALID_FILE_ATTRIBUTES)
        // The file system refused the name: no solution without its file.
        return false;
    SetPathName(path, FALSE);
    // SetPathName has just set a title from SplitFileName; this replaces it with everything after
    // the separator.
    SetTitle(path.Mid(separator + 1));
    // Has to follow SetPathName, since the read-only test looks at the path: an existing read-only
    // file leaves the solution unmodified.
    SetModifiedFlag(TRUE);
    RunNotify(Host(), EventScript::NewSolution);
    SetReloadPath(GetPathName());
    return true;
}

// Writes nothing to the file; OnCloseDocument is the way that saves first. False means the open
// documents refused and the solution stays as it was.
bool CSolutionDoc::CloseSolution()
{
    if (!ShuttingDown() && !OpenDocumentsAgreeToClose()) return false;
    FinishClose();
    return true;
}

void CSolutionDoc::FinishClose()
{
    // The document is gone after the framework's close: keep what the last step needs.
    const ProjectHost host = Host();
    if (ReloadWorkspace(host)) SetReloadPath(GetPathName());
    // The close script runs whether or not the project panel is there to be told.
    RunNotify(host, EventScript::CloseSolution);
    // The workspace lets go while the builds and values are still in place, because the
    // framework's close empties the document.
    if (HasPanel() && host.detachSolution) host.detachSolution(*this);
    // From here on no member may be touched; the last notification uses only the local copy of the
    // host.
    CDocument::OnCloseDocument();
    RunNotify(host, EventScript::SolutionClosed);
}

void CSolutionDoc::SetTitle(LPCTSTR lpszTitle)
{
    if (Host().setTitlePart) Host().setTitlePart(CString(u" - ") + (lpszTitle ? lpszTitle : u""));
    CDocument::SetTitle(lpszTitle);
}

// Replaces the base method without calling it, so the recent files list is not touched. When the
// full path cannot be worked out, the text is kept as given, and null becomes empty.
void CSolutionDoc::SetPathName(LPCTSTR lpszPathName, BOOL /*bAddToMRU*/)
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

// The result is FALSE so that the framework's own New command never yields a solution: one needs a
// path, which only OnNewSolution takes.
BOOL CSolutionDoc::OnNewDocument()
{
    CDocument::OnNewDocument();
    return FALSE;
}

BOOL CSolutionDoc::OnOpenDocument(LPCTSTR lpszPathName)
{
    PumpMessages();
    // The path must be set before loading, because ReadBuild hands it to each build as its
    // container path.
    SetPathName(lpszPathName, FALSE);
    if (!CDocument::OnOpenDocument(lpszPathName)) {
        if (Host().setTitlePart) Host().setTitlePart(u"");
        return FALSE;
    }
    BOOL result = TRUE;
    // A refusal by the workspace makes the open fail even though the file was read. Without a
    // panel the loaded document is enough.
    if (HasPanel() && Host().attachSolution) result = Host().attachSolution(*this) ? TRUE : FALSE;
    SetReloadPath(GetPathName());
    return result;
}

BOOL CSolutionDoc::OnSaveDocument(LPCTSTR lpszPathName)
{
    if (IsReadOnly()) return FALSE;
    // The script runs before the write, so what it changes in the solution still reaches the file.
    RunNotify(Host(), EventScript::SaveSolution);
    return CDocument::OnSaveDocument(lpszPathName);
}

void CSolutionDoc::OnCloseDocument()
{
    if (!ShuttingDown() && !OpenDocumentsAgreeToClose()) return;
    // Saves whether or not the modified flag is set, and a failed save leaves the solution open.
    // The read-only test comes first because OnSaveDocument returns FALSE for such a file, which
    // would block closing.
    if (!IsReadOnly() && !GetPathName().IsEmpty() && !OnSaveDocument(GetPathName())) return;
    FinishClose();
}

// Saves without asking the user. A read-only solution answers TRUE, as there is nothing to write
// and the caller may go on.
BOOL CSolutionDoc::SaveModified()
{
    if (IsReadOnly() || !IsModified()) return TRUE;
    return OnSaveDocument(GetPathName());
}

// The framework calls this before it loads, so LoadSolution starts with empty lists.
void CSolutionDoc::DeleteContents()
{
    FreeValues();
    ReleaseBuilds();
    m_targetConfiguration = u"default[debug]";
}

void CSolutionDoc::ReportSaveLoadException(LPCTSTR lpszPathName, CException* e, BOOL bSaving, UINT nIDPDefault)
{
    if (e && e->IsKindOf(RUNTIME_CLASS(CArchiveException)) &&
        IsFormatCause(static_cast<CArchiveException*>(e)->m_cause)) {
        // Without an exception the base falls back on the default message of the operation.
        CDocument::ReportSaveLoadException(lpszPathName, nullptr, bSaving, nIDPDefault);
        return;
    }
    CDocument::ReportSaveLoadException(lpszPathName, e, bSaving, nIDPDefault);
}

// --- The file --------------------------------------------------------------------------------------

void CSolutionDoc::Serialize(CArchive& ar)
{
    bool done = false;
    try {
        if (ar.IsLoading())
            LoadSolution(ar);
        else
            SaveSolution(ar);
        done = true;
    } catch (CException* e) {
        // A build that told the user why it cannot be read ends the open
        // without a second message.
        const bool reported = e->IsKindOf(RUNTIME_CLASS(CUserException));
        // The exception's kind has to be read before this call frees it. A fresh exception is
        // thrown afterwards.
        e->Delete();
        if (reported) AfxThrowUserException();
    } catch (...) {
    }
    // Other failures, unknown ones included, leave as badIndex, a cause IsFormatCause accepts, so
    // the user gets the default message.
    if (!done) AfxThrowArchiveException(CArchiveException::badIndex, kSolutionFileName);
}

// The reference from new passes to the caller, and is released here if reading throws. OnLoaded
// runs only for a build that was read completely.
CXBuild* CSolutionDoc::ReadBuild(CArchive& ar)
{
    UINT schema = 0;
    const CRuntimeClass* stored = ar.ReadClass(nullptr, &schema);
    // A solution holds builds and nothing else, whatever class a file names.
    if (!stored || std::strcmp(stored->m_lpszClassName, "CXBuild") != 0)
        AfxThrowArchiveException(CArchiveException::badClass);
    auto* build = new CXBuild;
    try {
        build->SetContainerPath(GetPathName());
        // ReadClass handed the schema out through its argument; it is put back so that the build's
        // Serialize can ask the archive for it.
        ar.SetObjectSchema(schema);
        build->Serialize(ar);
    } catch (...) {
        build->Release();
        throw;
    }
    build->OnLoaded();
    return build;
}

// The order in the file is the build count, the builds, the named values up to an empty name, and
// the target configuration. SaveSolution must write the same order.
void CSolutionDoc::LoadSolution(CArchive& ar)
{
    int count = 0;
    ar >> count;
    // Every build takes at least a byte: a count beyond the data is damage.
    if (count > 0 && static_cast<ULONGLONG>(count) > ar.BytesLeft())
        AfxThrowArchiveException(CArchiveException::endOfFile);
    // A zero or negative count reads no builds. Each build joins the list as soon as it is read,
    // so after a failure the earlier ones are still owned and released by ReleaseBuilds.
    for (int i = 0; i < count; ++i) {
        CXBuild* build = ReadBuild(ar);
        std::lock_guard<std::recursive_mutex> g(m_lock);
        m_builds.push_back(build);
    }
    ObjectsReadMap objectsRead;
    // StoreValue takes over each variant; if a name occurs twice, the later value wins.
    ReadNamedVariants(ar, objectsRead, [this](const CString& key, VARIANT* value) { StoreValue(key, value); });
    ar >> m_targetConfiguration;
    RunEventBool(EventScript::SolutionLoadWindows);
    PostProjectChanged(Host());
}

void CSolutionDoc::SaveSolution(CArchive& ar)
{
    // Works on a referenced copy of the list, so the lock is not held while the builds write
    // themselves.
    const std::vector<CXBuild*> builds = GetBuilds();
    ar << static_cast<int>(builds.size());
    for (CXBuild* build : builds) {
        build->SetContainerPath(GetPathName());
        // ReadBuild compares this class name before it creates anything.
        ar.WriteClass(RUNTIME_CLASS(CXBuild));
        build->Serialize(ar);
    }
    for (CXBuild* build : builds) build->Release();
    {
        std::lock_guard<std::recursive_mutex> g(m_lock);
        for (const auto& [key, value] : m_values) {
            // An empty name would be read back as the end of the list.
            if (!value || key.IsEmpty()) continue;
            ar << key;
            WriteVariant(*value, ar);
        }
    }
    ar << CString() << m_targetConfiguration;
    RunEventBool(EventScript::SolutionSaveWindows);
}

// --- Builds ----------------------------------------------------------------------------------------

int CSolutionDoc::AddBuild(CXBuild* build, int index)
{
    if (!build || IsReadOnly()) return -1;
    int at = 0;
    {
        std::lock_guard<std::recursive_mutex> g(m_lock);
        if (std::find(m_builds.begin(), m_builds.end(), build) != m_builds.end()) return -1;
        build->AddRef();
        const int count = static_cast<int>(m_builds.size());
        // With three builds, index 1 inserts before the second, while -1, 3 or 9 append and give
        // 3.
        at = index < 0 || index >= count ? count : index;
        m_builds.insert(m_builds.begin() + at, build);
    }
    build->RefreshSettings();
    SetModifiedFlag();
    if (HasPanel() && Host().addPackageItem) Host().addPackageItem(*build);
    return at;
}

int CSolutionDoc::RemoveBuild(CXBuild* build)
{
    if (!build || IsReadOnly()) return -1;
    int at = -1;
    {
        std::lock_guard<std::recursive_mutex> g(m_lock);
        const auto it = std::find(m_builds.begin(), m_builds.end(), build);
        if (it == m_builds.end()) return -1;
        at = static_cast<int>(it - m_builds.begin());
        m_builds.erase(it);
    }
    SetModifiedFlag();
    if (HasPanel() && Host().removePackageItem) Host().removePackageItem(*build);
    // The list's reference goes last, because the host callback still uses the build.
    build->Release();
    return at;
}

CXBuild* CSolutionDoc::FindBuild(const CString& name)
{
    CXBuild* found = nullptr;
    // The first build with exactly this name wins. The loop runs on after a match to release the
    // references GetBuilds took on the others.
    for (CXBuild* build : GetBuilds()) {
        if (!found && build->GetBuildName() == name)
            found = build; // its reference is the caller's
        else
            build->Release();
    }
    return found;
}

int CSolutionDoc::GetBuildCount() const
{
    std::lock_guard<std::recursive_mutex> g(m_lock);
    return static_cast<int>(m_builds.size());
}

CXBuild* CSolutionDoc::GetBuildAt(int index) const
{
    std::lock_guard<std::recursive_mutex> g(m_lock);
    if (index < 0 || index >= static_cast<int>(m_builds.size())) return nullptr;
    CXBuild* build = m_builds[static_cast<size_t>(index)];
    // The reference is added under the lock, so that a RemoveBuild on another thread cannot free
    // the build first. The caller releases it.
    build->AddRef();
    return build;
}

// The caller must release every build in the returned list.
std::vector<CXBuild*> CSolutionDoc::GetBuilds() const
{
    std::lock_guard<std::recursive_mutex> g(m_lock);
    for (CXBuild* build : m_builds) build->AddRef();
    return m_builds;
}

void CSolutionDoc::ReleaseBuilds()
{
    std::vector<CXBuild*> builds;
    {
        std::lock_guard<std::recursive_mutex> g(m_lock);
        // The swap leaves the member list empty before any callback runs, and a second call finds
        // nothing to release.
        builds.swap(m_builds);
    }
    for (CXBuild* build : builds) {
        if (HasPanel() && Host().removePackageItem) Host().removePackageItem(*build);
        build->Release();
    }
}

// --- Values ----------------------------------------------------------------------------------------

void CSolutionDoc::FreeValues()
{
    std::vector<std::pair<CString, VARIANT*>> values;
    {
        std::lock_guard<std::recursive_mutex> g(m_lock);
        values.swap(m_values);
    }
    for (auto& [key, value] : values) FreeVariant(value);
}

// Takes ownership of the variant. A known name keeps its position in the list, and the old value
// is freed after the lock is gone, since clearing it may run an object's own code.
void CSolutionDoc::StoreValue(const CString& key, VARIANT* value)
{
    VARIANT* old = nullptr;
    {
        std::lock_guard<std::recursive_mutex> g(m_lock);
        auto it = std::find_if(m_values.begin(), m_values.end(), [&key](const auto& entry) { return entry.first == key; });
        if (it == m_values.end()) {
            m_values.emplace_back(key, value);
        } else {
            old = it->second;
            it->second = value;
        }
    }
    FreeVariant(old);
}

bool CSolutionDoc::SetValue(const CPropertyValue& request)
{
    // An empty name would end the file's value list and spoil the rest.
    if (IsReadOnly() || request.m_name.IsEmpty()) return false;
    auto* value = new VARIANT;
    VariantInit(value);
    // VariantCopyInd follows a by-reference value, so the stored copy does not point into the
    // caller's memory. A VT_ERROR request stores an empty variant, which GetProperty by name
    // reports as not found.
    if (request.m_value.vt != VT_ERROR && FAILED(VariantCopyInd(value, &request.m_value))) {
        FreeVariant(value);
        return false;
    }
    StoreValue(request.m_name, value);
    SetModifiedFlag();
    return true;
}

bool CSolutionDoc::GetProperty(CPropertyValue& request)
{
    // An empty name asks for all values: the result is a map object holding copies, so later
    // changes to the solution do not show in it.
    if (request.m_name.IsEmpty()) {
        auto* map = new CXMap;
        std::lock_guard<std::recursive_mutex> g(m_lock);
        for (const auto& [key, value] : m_values) {
            if (!value) continue;
            auto* copy = new VARIANT;
            VariantInit(copy);
            VariantCopy(copy, value);
            map->Map().SetAt(key, copy);
        }
        VariantClear(&request.m_value);
        request.m_value.vt = VT_DISPATCH;
        request.m_value.pdispVal = map->GetIDispatch(FALSE);
        return true;
    }
    std::lock_guard<std::recursive_mutex> g(m_lock);
    for (const auto& [key, value] : m_values) {
        if (key != request.m_name) continue;
        if (!value || value->vt == VT_EMPTY || value->vt == VT_ERROR) return false;
        VariantClear(&request.m_value);
        VariantCopy(&request.m_value, value);
        return true;
    }
    return false;
}

bool CSolutionDoc::RemoveValue(CPropertyValue& request)
{
    if (IsReadOnly()) return false;
    VARIANT* value = nullptr;
    {
        std::lock_guard<std::recursive_mutex> g(m_lock);
        auto it = std::find_if(m_values.begin(), m_values.end(),
                               [&request](const auto& entry) { return entry.first == request.m_name; });
        if (it == m_values.end()) return false;
        value = it->second;
        m_values.erase(it);
    }
    // The request's earlier content is released first, because the plain assignment below would
    // overwrite it without freeing it.
    VariantClear(&request.m_value);
    if (value) {
        request.m_value = *value; // the stored copy moves into the record
        // Deletes only the VARIANT structure. Clearing it as well would release the string or
        // object that now belongs to the request.
        delete value;
    }
    SetModifiedFlag();
    return true;
}

CXProperty* CSolutionDoc::FindProperty(const CString& keypath) const
{
    std::lock_guard<std::recursive_mutex> g(m_lock);
    // At most one entry can match, as StoreValue replaces the value of a name already present.
    for (const auto& [key, value] : m_values)
        if (key == keypath) return PropertyIn(value);
    return nullptr;
}

// Unlike SetValue, this neither tests for a read-only file nor sets the modified flag.
void CSolutionDoc::StoreProperty(CXProperty* property, const CString& keypath)
{
    if (!property || keypath.IsEmpty()) return;
    auto* value = new VARIANT;
    VariantInit(value);
    value->vt = VT_DISPATCH;
    // TRUE adds a reference for the stored variant, which FreeVariant gives back; the caller keeps
    // its own.
    value->pdispVal = property->GetIDispatch(TRUE);
    StoreValue(keypath, value);
}
