/*
 * Holds the parts of an editor document that concern its file and its attached values rather than
 * its text. Named properties are heap VARIANTs owned by the map and released through FreeVariant
 * on replacement, removal or destruction. MakeBackup leaves the copy's path in m_strBackupPath,
 * which RevertFromBackup reads and DeleteBackup clears, so the old copy has to be deleted before a
 * new one is made. Closing needs an idle document and afterwards works on locals alone.
 */
#include "editor/document/CEditorsDoc.h"

#include "app/shell/AppFolders.h"
#include "app/shared/EventScripts.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shared/PathRoutines.h"
#include "editor/document/CSafeSaveFile.h"
#include "editor/document/DocumentHooks.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/base/synch.h"
#include "platform/base/wintime.h"
#include "platform/com/oleauto.h"
#include "platform/mfc/CFile.h"
#include "platform/mfc/CFileException.h"

IMPLEMENT_DYNCREATE(CEditorsDoc, COXDockDocument)

bool g_bAutoSaveFiles = true;

namespace {

bool Exists(const CString& path)
{
    return !path.IsEmpty() && GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES;
}

// The map stores bare pointers, so the type is restored here. VariantClear comes first because
// delete alone would leak a string or interface held in the VARIANT.
void FreeVariant(void* value)
{
    auto* variant = static_cast<VARIANT*>(value);
    VariantClear(variant);
    delete variant;
}

} // namespace

CEditorsDoc::CEditorsDoc()
{
    m_properties.InitHashTable(17);
    // Starting all stamps at the present makes the first idle checks wait a full interval.
    m_dwLastReadOnlyCheck = m_dwLastChangeCheck = m_dwLastChangeRequest = GetTickCount();
}

CEditorsDoc::~CEditorsDoc()
{
    DeleteBackup();
    delete m_pKeptFile;
    m_pKeptFile = nullptr;
    for (POSITION pos = m_properties.GetStartPosition(); pos;) {
        CString name;
        void* value = nullptr;
        m_properties.GetNextAssoc(pos, name, value);
        FreeVariant(value);
    }
    m_properties.RemoveAll();
}

BOOL CEditorsDoc::SetPropertyValue(const CString& name, const VARIANT& value)
{
    void* old = nullptr;
    if (m_properties.Lookup(name, old)) FreeVariant(old);
    auto* copy = new VARIANT;
    // VariantCopy clears its destination first, so the new VARIANT must be a valid empty one by
    // then.
    VariantInit(copy);
    VariantCopy(copy, &value);
    m_properties.SetAt(name, copy);
    SetModifiedFlag(TRUE);
    return TRUE;
}

BOOL CEditorsDoc::GetPropertyValue(const CString& name, VARIANT& value) const
{
    void* stored = nullptr;
    if (!m_properties.Lookup(name, stored)) return FALSE;
    // The caller's VARIANT must be initialised, as its old content is released here. When the name
    // is missing it stays untouched.
    VariantClear(&value);
    VariantCopy(&value, static_cast<VARIANT*>(stored));
    return TRUE;
}

BOOL CEditorsDoc::RemovePropertyValue(const CString& name, VARIANT& old)
{
    void* stored = nullptr;
    if (!m_properties.Lookup(name, stored)) return FALSE;
    m_properties.RemoveKey(name);
    VariantClear(&old);
    VariantCopy(&old, static_cast<VARIANT*>(stored));
    FreeVariant(stored);
    SetModifiedFlag(TRUE);
    return TRUE;
}

void CEditorsDoc::OnCloseDocument()
{
    // Once m_bClosing is set, IsIdle is false, so a close handler that closes the document again
    // returns here.
    if (!IsIdle()) return;
    m_bClosing = TRUE;
    // Read before the document may delete itself.
    const CString path = GetPathName();
    // The close handlers see a file the user has in front of them.
    IDispatch* editor = path.IsEmpty() ? nullptr : FirstViewScriptObject(true);
    if (editor) RunCloseFileScript(editor, this);
    COXDockDocument::OnCloseDocument();
    if (editor) {
        editor->Release();
        // A script waiting for events looks again.
        PostToMainFrame(UM_SIGNAL_EVENT, 0, 0);
    }
    ForgetAutoSavedFile(path);
}

// --- Backups ------------------------------------------------------------------------

void CEditorsDoc::MakeBackup()
{
    const CString path = GetPathName();
    // The drive type of the file system that holds the file's folder.
    CString folder;
    m_bOnFixedDrive = !path.IsEmpty() && GetFolderPart(path, folder) && GetDriveType(folder) == DRIVE_FIXED;
    if (!m_bOnFixedDrive || !Exists(path)) {
        // This method only withdraws the permission; BeginOpen decides it afresh.
        m_bBackupAllowed = FALSE;
        return;
    }
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone)) {
        m_bBackupAllowed = FALSE;
        return;
    }
    try {
        // A file of exactly 4194304 bytes still qualifies; one byte more does not.
        if (file.GetLength() > kMaxBackupFileSize) m_bBackupAllowed = FALSE;
    } catch (CException* e) {
        e->Delete();
        m_bBackupAllowed = FALSE;
    }
    file.Close();
    const DWORD attributes = GetFileAttributes(path);
    if (!g_bAutoSaveFiles || (attributes & FILE_ATTRIBUTE_READONLY) || !m_bBackupAllowed) return;
    CString title, extension;
    SplitFileName(path, title, extension);
    const CString temp = g_dataPath + u"/Temp";
    CreateDirectoryPath(temp);
    CString backup;
    MakeUniqueTempFileName(temp + u"/" + title + u"_" + extension, backup);
    // A failed copy leaves an empty path, which DeleteBackup and RevertFromBackup take as no
    // backup.
    m_strBackupPath = CopyFile(path, backup, FALSE) ? backup : CString();
}

void CEditorsDoc::DeleteBackup()
{
    if (Exists(m_strBackupPath) && !DeleteFile(m_strBackupPath) && g_pfnDeleteFileLater)
        g_pfnDeleteFileLater(m_strBackupPath);
    m_strBackupPath.Empty();
}

BOOL CEditorsDoc::RevertFromBackup()
{
    if (!Exists(m_strBackupPath)) return FALSE;
    return CopyFile(m_strBackupPath, GetPathName(), FALSE);
}

// --- Locking ---------------------------------------------------------------------------

BOOL CEditorsDoc::LockFile()
{
    if (m_pKeptFile && m_pKeptFile->m_hFile != CFile::hFileNull) return TRUE;
    // UnlockFile leaves the CFile object with a closed handle; it is reopened under the current
    // path with the flags kept from the first lock.
    if (m_pKeptFile) {
        Sleep(0);
        m_bFileLocked = TRUE;
        m_pKeptFile->Open(GetPathName(), m_nKeptFileFlags);
        return FALSE;
    }
    m_pKeptFile = new CFile;
    // Others may still read the file, but the open fails when it cannot be written.
    m_nKeptFileFlags = CFile::modeReadWrite | CFile::shareDenyWrite;
    if (!m_pKeptFile->Open(GetPathName(), m_nKeptFileFlags)) {
        delete m_pKeptFile;
        m_pKeptFile = nullptr;
    }
    m_bFileLocked = m_pKeptFile != nullptr;
    return FALSE;
}

BOOL CEditorsDoc::UnlockFile()
{
    if (!m_pKeptFile || m_pKeptFile->m_hFile == CFile::hFileNull) return FALSE;
    m_bFileLocked = FALSE;
    // The object is kept: SetPathName takes a non-null m_pKeptFile as the sign of a document that
    // has been locked.
    m_pKeptFile->Close();
    return TRUE;
}
