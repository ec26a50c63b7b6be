#include "app/layout/COleEditorsDoc.h"

#include "app/documents/FileChecks.h"
#include "app/documents/FileDialogNames.h"
#include "app/shared/PathRoutines.h"

#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CDocTemplate.h"
#include "platform/mfc/CException.h"
#include "platform/mfc/CFile.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(COleEditorsDoc, CDocument)

void COleEditorsDoc::SetModifiedFlag(BOOL bModified)
{
    if (IsReadOnly()) return;
    m_bChangedSinceBackup = bModified;
    CDocument::SetModifiedFlag(bModified);
}

BOOL COleEditorsDoc::OnOpenDocument(LPCTSTR lpszPathName)
{
    // A missing file counts as read-only.
    const DWORD attributes = ::GetFileAttributes(lpszPathName);
    m_bReadOnly = attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY);
    return CDocument::OnOpenDocument(lpszPathName);
}

CString COleEditorsDoc::MakeBackupFileName(const CString& name)
{
    CString result = name;
    const int dot = result.ReverseFind(u'.');
    const int sep = std::max(result.ReverseFind(u'/'), result.ReverseFind(u'\\'));
    if (dot > sep) result.SetAt(dot, u'_');
    if (result.Left(2) == u"\\\\") result = result.Mid(2);
    if (result.GetLength() >= 2 && result[1] == u':') result = result.Left(1) + result.Mid(2);
    while (!result.IsEmpty() && (result[0] == u'/' || result[0] == u'\\')) result = result.Mid(1);
    return result + u".bak";
}

BOOL COleEditorsDoc::BackUpTo(LPCTSTR folder)
{
    if (!m_bChangedSinceBackup || !folder || !*folder) return FALSE;
    m_bChangedSinceBackup = FALSE;
    CString name = GetPathName();
    if (name.IsEmpty()) {
        CString title = GetTitle();
        const int cut = title.FindOneOf(u"#%;*");
        if (cut >= 0) title = title.Left(cut);
        CString extension;
        if (CDocTemplate* pTemplate = GetDocTemplate()) {
            extension = SaveFilterExtension(TemplateDocString(pTemplate, CDocTemplate::filterExt));
            if (extension.GetLength() <= 1) extension.Empty();
        }
        name = CString(u"Unsaved Files/") + title + extension;
    }
    const CString base(folder);
    if (name.GetLength() >= base.GetLength() && name.Left(base.GetLength()).CompareNoCase(base) == 0) return FALSE;
    CString backup = base;
    if (!EndsWithSeparator(backup)) backup += u"/";
    backup += MakeBackupFileName(name);

    CString backupFolder = backup;
    RemoveLastElement(backupFolder);
    if (!CreateDirectoryPath(backupFolder)) return FALSE;
    return WriteBackup(backup);
}

BOOL COleEditorsDoc::WriteBackup(LPCTSTR path)
{
    // The backup is read-only between backups; the content goes to a new
    // file beside it first, so a failed write keeps the previous backup.
    const CString target(path);
    const CString partial = target + u".new";
    BOOL ok = FALSE;
    try {
        CFile file(partial, CFile::modeCreate | CFile::modeWrite);
        {
            CArchive archive(&file, CArchive::store);
            Serialize(archive);
            archive.Close();
        }
        file.Close();
        ok = TRUE;
    } catch (CException* e) {
        e->Delete();
    }
    if (!ok) {
        ::DeleteFile(partial);
        return FALSE;
    }
    if (IsExistingFile(target)) ::SetFileAttributes(target, FILE_ATTRIBUTE_NORMAL);
    if (!::MoveFileEx(partial, target, MOVEFILE_REPLACE_EXISTING)) {
        ::DeleteFile(partial);
        return FALSE;
    }
    ::SetFileAttributes(target, FILE_ATTRIBUTE_READONLY);
    return TRUE;
}
