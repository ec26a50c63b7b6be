// Saving, naming and idle checks of the editor document base.
#include "editor/document/CEditorsDoc.h"
#include "editor/document/AutoSavedFiles.h"
#include "editor/view/EditorMessages.h"

#include "app/shared/EventScripts.h"
#include "app/shared/NamedFolders.h"
#include "app/shared/PathRoutines.h"
#include "editor/document/DocumentHooks.h"
#include "editor/view/CEditorsView.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/base/path.h"
#include "platform/base/wintime.h"
#include "platform/mfc/CDocTemplate.h"
#include "platform/mfc/CException.h"
#include "platform/mfc/CFile.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/commdlg/commdlg.h"
#include "platform/win/winuser.h"

#include <sys/stat.h>

bool g_bLockOpenFiles = false;
bool g_bMonitorReadOnlyStatus = true;
int g_nMaxCaptionAbbreviatedNameLength = 48;
// In milliseconds. OnIdle replaces values below 1000 with 5000.
int g_nReadOnlyUpdateInterval = 5000;
int g_nInitialLineEndType = LINE_END_LF;
void (*g_pfnPostEditorNotification)(CEditorsDoc*, LPCTSTR) = nullptr;
void (*g_pfnPostReloadDocument)(CEditorsDoc*) = nullptr;
void (*g_pfnAnnounceSaved)(const CString&) = nullptr;
void (*g_pfnUploadSavedFile)(const CString&, const CString&) = nullptr;

namespace {

// A set of paths: only the presence of a key counts and the values are null. The static inside the
// function is built on first use, so callers do not depend on the order in which globals are
// initialised.
CMapStringToPtr& AutoSavedFiles()
{
    static CMapStringToPtr files;
    return files;
}

bool Exists(const CString& path)
{
    return !path.IsEmpty() && GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES;
}

void Notify(CEditorsDoc* doc, LPCTSTR event)
{
    if (g_pfnPostEditorNotification) g_pfnPostEditorNotification(doc, event);
}

// The extension of the document's type with its dot, or empty.
CString FilterExtension(CDocument* doc)
{
    CString extension;
    CDocTemplate* docTemplate = doc->GetDocTemplate();
    if (!docTemplate || !docTemplate->GetDocString(extension, CDocTemplate::filterExt)) return CString();
    // A list is cut to its first entry: ".cpp;.h" gives ".cpp", and "cpp" gains its dot below. A
    // filter that begins with '*' is cut to nothing and yields an empty string, as does a lone
    // ".".
    const int cut = extension.FindOneOf(u" #%;/\\*");
    if (cut >= 0) extension = extension.Left(cut);
    if (!extension.IsEmpty() && extension[0] != u'.') extension = u"." + extension;
    return extension.GetLength() > 1 ? extension : CString();
}

// A path as a relative name inside a shadow folder: the last '.' of the
// file name becomes '_', leading separators and a drive's colon go, and
// ".bak" follows.
CString BackupFileName(CString name)
{
    // "C:\src\main.cpp" becomes "C/src/main_cpp.bak". Separators are unified first so that one
    // search finds the last folder.
    name.Replace(u'\\', u'/');
    const int slash = name.ReverseFind(u'/');
    const int dot = name.ReverseFind(u'.');
    // A dot in a folder name is left alone: in "/home/a.b/notes" the last dot is at 7 and the last
    // slash at 9, which gives "home/a.b/notes.bak".
    if (dot > slash) name.SetAt(dot, u'_');
    while (!name.IsEmpty() && name[0] == u'/') name = name.Mid(1);
    if (name.GetLength() >= 2 && name[1] == u':') name = name.Left(1) + name.Mid(2);
    return name + u".bak";
}

} // namespace

bool IsAutoSavedFile(const CString& path)
{
    void* value = nullptr;
    return AutoSavedFiles().Lookup(path, value);
}

void ForgetAutoSavedFile(const CString& path)
{
    AutoSavedFiles().RemoveKey(path);
}

void RememberAutoSavedFile(const CString& path)
{
    AutoSavedFiles().SetAt(path, nullptr);
}

ULONGLONG CEditorsDoc::FileWriteTime(const CString& path)
{
    struct stat st {};
    if (stat(vesk::NativePath(static_cast<LPCTSTR>(path)).c_str(), &st) != 0) return 0;
    // Counts 100 ns steps from the Unix epoch; 2 s and 500 ns give 20000000 + 5 + 1 = 20000006.
    // The added 1 keeps the time of an existing file from the epoch on above 0, the value that
    // stands for a missing one.
    return ULONGLONG(st.st_mtim.tv_sec) * 10000000ULL + ULONGLONG(st.st_mtim.tv_nsec) / 100 + 1;
}

BOOL CEditorsDoc::SaveAuxFiles(LPCTSTR)
{
    // The base has no text to write. PrepareUntitled reaches the derived document's version
    // through the virtual call.
    return FALSE;
}

// --- Opening ------------------------------------------------------------------------------

void CEditorsDoc::BeginOpen(LPCTSTR path)
{
    const DWORD attributes = GetFileAttributes(path);
    m_bReadOnlyAttribute = attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY);
    CString folder;
    m_bOnFixedDrive = GetFolderPart(path, folder) && GetDriveType(folder) == DRIVE_FIXED;
    // Sets the permission anew for this file, so a refusal left from an earlier one does not carry
    // over. The tests below can only withdraw it.
    m_bBackupAllowed = m_bOnFixedDrive;
    if (m_bOnFixedDrive) {
        CFile file;
        if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone)) {
            m_bBackupAllowed = FALSE;
        } else {
            try {
                if (file.GetLength() > kMaxBackupFileSize) m_bBackupAllowed = FALSE;
            } catch (CException* e) {
                e->Delete();
                m_bBackupAllowed = FALSE;
            }
        }
    }
    // A missing or read-only file ends here, without the trial opens and without a warning.
    if (m_bReadOnlyAttribute) {
        m_bEditable = FALSE;
        return;
    }
    m_bEditable = TRUE;
    CFile writable;
    // A trial open: it fails while another program holds the file open for writing. The CFile
    // closes when it goes out of scope, so no lock remains; locking is left to LockFile.
    if (writable.Open(path, CFile::modeReadWrite | CFile::shareDenyWrite)) return;
    CFile readable;
    // Tells a file that is merely barred from writing from one that cannot be opened at all. Only
    // the first brings the warning and disables editing.
    if (readable.Open(path, CFile::modeRead | CFile::shareDenyNone)) {
        CString warning;
        warning.Format(u"Warning: file \"%s\" may be open for editing in another application. Opening file "
                       u"disabled for editing.",
                       path);
        RunWarningScript(warning);
        m_bEditable = FALSE;
    }
}

void CEditorsDoc::RunFileOpenedScripts()
{
    IDispatch* editor = FirstViewScriptObject(false);
    if (!editor) return;
    // A handler may close the document; the path and the object stay.
    const CString path = GetPathName();
    RunFileOpenedScript(editor, this);
    RunConfigureFilesScript(path, editor);
    // This reference kept the script object alive across both scripts, even if the first one
    // closed the view.
    editor->Release();
}

// --- Event handlers ----------------------------------------------------------------------

IDispatch* CEditorsDoc::FirstViewScriptObject(bool visibleOnly)
{
    POSITION pos = GetFirstViewPosition();
    // Only the first view is asked: if it is of another kind the result is null, even when a later
    // view is an editor view.
    auto* view = dynamic_cast<CEditorsView*>(pos ? GetNextView(pos) : nullptr);
    if (!view || !::IsWindow(view->m_hWnd)) return nullptr;
    if (visibleOnly && !::IsWindowVisible(view->m_hWnd)) return nullptr;
    return view->GetAutomationDispatch(TRUE);
}

// --- Title and path ---------------------------------------------------------------------

CString CEditorsDoc::BuildTitle()
{
    CString path = GetPathName();
    BOOL modified = IsModified();
    // A mirror without a path of its own shows the name and the modified mark of the document it
    // mirrors.
    if (path.IsEmpty() && m_pLinkedDocument && m_pLinkedDocument != this) {
        path = m_pLinkedDocument->GetPathName();
        modified = m_pLinkedDocument->IsModified();
    }
    if (!path.IsEmpty()) return CaptionOfFile(path, modified);
    CString title = GetTitle();
    // The title may already carry the mark from an earlier SetTitle(BuildTitle()). "Untitled"
    // becomes "Untitled*" once and is then left as it is.
    if (modified && title.Find(u'*') < 0) title += u"*";
    return title;
}

CString CEditorsDoc::CaptionOfFile(const CString& path, BOOL modified)
{
    CString title;
    if (g_nMaxCaptionAbbreviatedNameLength < 9) {
        CString onDisk = path;
        CorrectFileNameCase(onDisk);
        GetFileTitlePart(onDisk, title);
    } else {
        title = path;
        AbbreviatePath(title, g_nMaxCaptionAbbreviatedNameLength);
    }
    if (modified && title.Find(u'*') < 0) title += u"*";
    return title;
}

void CEditorsDoc::SetTitle(LPCTSTR title)
{
    const CString text = title ? title : u"";
    // SetModifiedFlag rebuilds the title on each call, mostly to the same text; leaving here
    // spares the base class that work.
    if (text == GetTitle()) return;
    CDocument::SetTitle(text);
}

void CEditorsDoc::SetPathName(LPCTSTR path, BOOL addToMRU)
{
    // A null or empty path is ignored, so a document cannot be made untitled again this way.
    if (!path || !*path) return;
    bool relock = false;
    // A lock on the old file must go before the name changes, and is taken again on the new file
    // at the end. With the same name the lock stays as it stands. A document never locked so far
    // follows the "Lock open files" setting.
    if (m_pKeptFile) {
        if (GetPathName().CompareNoCase(CString(path)) != 0) {
            UnlockFile();
            relock = true;
        }
    } else {
        relock = g_bLockOpenFiles;
    }
    if (m_bNewDocument) {
        m_bNewDocument = FALSE;
        Notify(this, u"editor.new");
    } else {
        // Every save assigns the path again: only a new name is a rename.
        const CString full = AfxFullPath(path);
        if (GetPathName().CompareNoCase(full) != 0) {
            // Must be read before CDocument::SetPathName overwrites it. An untitled document has
            // no previous path, so its first name is not announced as a rename.
            m_strPreviousPath = GetPathName();
            if (!m_strPreviousPath.IsEmpty()) Notify(this, u"editor.rename");
        }
    }
    // The steps after this depend on the new path: the title is built from it, OnFileSaved
    // compares against it, and LockFile opens it.
    CDocument::SetPathName(path, addToMRU);
    SetTitle(BuildTitle());
    OnFileSaved(GetPathName(), FALSE);
    const DWORD attributes = GetFileAttributes(GetPathName());
    // A missing or read-only file is left out because LockFile asks for write access.
    if (relock && attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_READONLY)) LockFile();
}

BOOL CEditorsDoc::IsModified()
{
    if (m_pLinkedDocument && m_pLinkedDocument != this) return m_pLinkedDocument->IsModified();
    // An automatic save may clear the base class's flag though the user has not saved yet;
    // m_bAutoSavedChanges keeps the document modified until a save by the user.
    return CDocument::IsModified() || m_bAutoSavedChanges;
}

void CEditorsDoc::SetModifiedFlag(BOOL modified)
{
    // While editing is disabled, the flags can be neither set nor cleared.
    if (IsReadOnly()) return;
    m_bUserModified = modified;
    CDocument::SetModifiedFlag(modified);
    SetTitle(BuildTitle());
    // During an automatic save m_bAutoSavedChanges is already TRUE when the flag is cleared, so
    // the entry AfterSave has just made stays in the set.
    if (!modified && !m_bAutoSavedChanges) AutoSavedFiles().RemoveKey(GetPathName());
}

// --- Saving -----------------------------------------------------------------------------------

void CEditorsDoc::OnFileSaved(LPCTSTR path, BOOL announce)
{
    // The path must match exactly. Writing a copy elsewhere therefore leaves the remembered time
    // of the document's own file alone.
    if (!path || GetPathName() != path || !Exists(path)) return;
    m_ftLastWrite = FileWriteTime(path);
    if (announce && g_pfnAnnounceSaved) g_pfnAnnounceSaved(path);
}

BOOL CEditorsDoc::DoSave(LPCTSTR path, BOOL replace)
{
    CString name = path ? path : u"";
    if (name.IsEmpty()) {
        // The proposed name of an untitled document is its title without
        // what the title adds to a name (the modified mark among them),
        // with the type's extension; the dialog would take a '*' as a
        // filter and save nothing.
        name = GetPathName();
        // "Untitled*" of a type with ".cpp" is proposed as "Untitled.cpp". When only a copy is
        // saved, an untitled document proposes no name.
        if (name.IsEmpty() && replace) {
            name = GetTitle();
            const int cut = name.FindOneOf(u"#%;:/\\*");
            if (cut >= 0) name = name.Left(cut);
            name += FilterExtension(this);
        }
        CWinApp* app = AfxGetApp();
        if (!app || !app->DoPromptFileName(name, replace ? AFX_IDS_SAVEFILE : AFX_IDS_SAVEFILECOPY,
                                           OFN_HIDEREADONLY | OFN_PATHMUSTEXIST, FALSE, GetDocTemplate()))
            return FALSE;
    }
    // The prompt has been dealt with by now. The base class would ask for a name itself if it were
    // given an empty one.
    if (!CDocument::DoSave(name, replace)) return FALSE;
    // A copy leaves the document's path and file as they were, so there is no new write time to
    // take. Preprocess below runs for copies too.
    if (replace) OnFileSaved(GetPathName(), FALSE);
    Preprocess();
    return TRUE;
}

BOOL CEditorsDoc::AfterSave(BOOL automatic, BOOL announce)
{
    // Documents that cannot be edited or are busy, and automatic saves without backup permission,
    // leave here with TRUE and nothing written.
    if (IsReadOnly() || (automatic && !m_bBackupAllowed) || IsBusy()) return TRUE;
    // Preview pages write their own files before the source is written.
    for (POSITION pos = GetFirstViewPosition(); pos;)
        if (CView* view = GetNextView(pos); view && ::IsWindow(view->m_hWnd))
            view->SendMessage(UM_EDITOR_SAVE_PREVIEW, 0, 0);
    const CString path = GetPathName();
    // An automatic save never asks for a name.
    if (automatic && !Exists(path)) return TRUE;
    // Makes IsBusy true until the save is over: a nested AfterSave returns at once and
    // OnCloseDocument refuses to close.
    m_bSaving = TRUE;
    // Recorded before the write, so the path is already in the set while the save runs. A save by
    // the user takes it out again.
    if (automatic && IsModified()) AutoSavedFiles().SetAt(path, nullptr);
    else AutoSavedFiles().RemoveKey(path);
    if (!automatic) Notify(this, u"editor.saved");
    m_bAutoSaving = automatic;
    // Saving can clear this flag through SetModifiedFlag. It is put back after an automatic save
    // so that PrepareUntitled still sees changes it has not copied.
    const BOOL userModified = m_bUserModified;
    BOOL written = FALSE;
    // An automatic save cannot get here, since an empty path does not count as existing. DoSave
    // asks the user for the name.
    if (path.IsEmpty()) {
        m_bAutoSavedChanges = automatic;
        written = DoSave(u"", TRUE);
        if (written && !automatic) {
            DeleteBackup();
            MakeBackup();
            m_bSavedOnce = TRUE;
        }
        if (written && !GetPathName().IsEmpty()) OnFileSaved(GetPathName(), announce && !automatic);
    } else if (IsModified() || m_bAutoSavedChanges) {
        // Set before the write because SetModifiedFlag and IsModified read it while the file is
        // being saved.
        m_bAutoSavedChanges = automatic;
        written = DoFileSave();
        // Only a save by the user renews the backup. After an automatic save the old copy must
        // stay, as it holds the content that RevertFromBackup brings back.
        if (written && !automatic) {
            DeleteBackup();
            MakeBackup();
        }
        // A save that wrote nothing (refused over an outside change, say)
        // leaves the file's time as last read, so the next save asks again.
        if (written) OnFileSaved(path, announce && !automatic);
    }
    if (automatic) m_bUserModified = userModified;
    m_bSaving = FALSE;
    m_bAutoSaving = FALSE;
    if (!automatic && !GetPathName().IsEmpty() && g_pfnUploadSavedFile)
        g_pfnUploadSavedFile(GetPathName(), m_strMirrorTarget);
    return written;
}

void CEditorsDoc::PrepareUntitled(LPCTSTR folder)
{
    if (!m_bUserModified || IsReadOnly() || !m_bBackupAllowed || !folder) return;
    // The next call makes a copy only after another change has set the flag again.
    m_bUserModified = FALSE;
    CString name = GetPathName();
    if (name.IsEmpty()) {
        CString title = GetTitle();
        if (title.IsEmpty()) title = u"Untitled";
        const int cut = title.FindOneOf(u"#%;*");
        if (cut >= 0) title = title.Left(cut);
        // With the type ".cpp" an untitled document goes to "Unsaved Files/Untitled_cpp.bak" under
        // the folder.
        name = u"Unsaved Files/" + title + FilterExtension(this);
    }
    const CString area = folder;
    // A document that itself lies under the shadow folder is not copied into it again.
    if (name.GetLength() >= area.GetLength() && name.Left(area.GetLength()).CompareNoCase(area) == 0) return;
    CString target = area;
    if (!EndsWithSeparator(target)) target += u"/";
    target += BackupFileName(name);
    CString targetFolder;
    // The name carries the original's folders: "/src/a.cpp" under "/shadow" becomes
    // "/shadow/src/a_cpp.bak", so "/shadow/src" has to exist first.
    if (!GetParentPath(target, targetFolder) || !CreateDirectoryPath(targetFolder)) return;
    // The copy is read-only so that nobody edits it for the document; it is
    // made writable only while it is written.
    const DWORD attributes = GetFileAttributes(target);
    if (attributes != INVALID_FILE_ATTRIBUTES) SetFileAttributes(target, attributes & ~FILE_ATTRIBUTE_READONLY);
    SaveAuxFiles(target);
    // Asked again because the file may have come into being only with this write.
    const DWORD now = GetFileAttributes(target);
    if (now != INVALID_FILE_ATTRIBUTES) SetFileAttributes(target, now | FILE_ATTRIBUTE_READONLY);
}

// --- Idle checks -------------------------------------------------------------------------------

void CEditorsDoc::OnIdle()
{
    const DWORD now = GetTickCount();
    // A setting of 500 gives 5000, while 1000 is used as it stands. The differences below are
    // unsigned, so they stay right when the tick count wraps: from 0xFFFFFF9C to 100 is 200 ms.
    const DWORD interval = DWORD(g_nReadOnlyUpdateInterval < 1000 ? 5000 : g_nReadOnlyUpdateInterval);
    const CString path = GetPathName();
    if (g_bMonitorReadOnlyStatus) {
        // The drive type is looked up once and kept, as a negative value means not yet known.
        // Until then an untitled document ends the pass here.
        if (m_nDriveType < 0) {
            if (path.IsEmpty()) return;
            CString folder;
            GetFolderPart(path, folder);
            m_nDriveType = int(GetDriveType(folder));
        }
        const bool watched = m_nDriveType == int(DRIVE_FIXED) || m_nDriveType == int(DRIVE_REMOTE);
        if (watched && now - m_dwLastReadOnlyCheck > interval && m_bEditable) {
            m_dwLastReadOnlyCheck = now;
            const DWORD attributes = GetFileAttributes(path);
            // A file that has gone reads as read-only.
            const bool readOnly = attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY);
            // Only editable documents get this far, so what is noticed is a file that has become
            // read-only or has gone.
            if (readOnly != bool(IsReadOnly())) {
                if (g_pfnPostReloadDocument) g_pfnPostReloadDocument(this);
                // The request just posted covers this pass; going on could post a second one.
                return;
            }
        }
    }
    // Nothing is compared here; the main window is only asked to look. Both the last request and
    // the last check must be older than the interval.
    if (g_bCheckChangedFiles && GetFirstViewPosition() && now - m_dwLastChangeRequest > interval &&
        now - m_dwLastChangeCheck > interval) {
        if (g_pfnIsActiveEditorDocument && g_pfnIsActiveEditorDocument(this) && g_pfnPostReloadDocument)
            g_pfnPostReloadDocument(this);
        // Stamped even when the document is not the active one, which then waits another interval
        // before it is considered again.
        m_dwLastChangeRequest = now;
    }
}
