// Outside changes of a source document's file and reloading it.
#include "editor/document/AuxInfo.h"
#include "editor/document/CSourceDoc.h"
#include "editor/document/DocumentHooks.h"
#include "editor/document/TextEncoding.h"
#include "editor/view/CSourceEdit.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/base/path.h"
#include "platform/base/synch.h"
#include "platform/base/wintime.h"

#include <sys/stat.h>

namespace {

constexpr ULONGLONG kOneHour = 3600ULL * 10000000ULL;

bool IsFileReadOnly(const CString& path)
{
    const DWORD attributes = GetFileAttributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

int AskReloadChoice(const CString& message)
{
    if (g_pfnAskReloadChoice) g_nReloadChoice = g_pfnAskReloadChoice(message);
    return g_nReloadChoice;
}

CString ChangedMessage(const CString& path, LPCTSTR ending)
{
    CString shown = path;
    // The path is shortened to 72 characters, keeping its end.
    if (shown.GetLength() > 72) shown = u"..." + shown.Right(69);
    return u"File " + shown + ending;
}

} // namespace

void CSourceDoc::RecordFileTime(const CString& path)
{
    m_ftLastWrite = FileWriteTime(path);
}

int CSourceDoc::CheckOutsideChange(BOOL force)
{
    if (!m_bReady || m_lines.GetLineCount() == 0 || IsBusy()) return 0;
    const DWORD now = GetTickCount();
    if (!force && (IsModified() || now - m_dwLastChangeCheck < 1000)) return 0;
    const BOOL wasReadOnly = m_bReadOnlyAttribute;
    m_dwLastChangeCheck = now;
    m_bCheckingOutsideChange = TRUE;
    m_bReady = FALSE;
    int result = 0;
    const CString path = GetPathName();
    const ULONGLONG fileTime = path.IsEmpty() ? 0 : FileWriteTime(path);
    if (fileTime == 0) {
        // A file that has gone is not reported; the document keeps its text.
    } else if (force) {
        result = ApplyReloadChoice(wasReadOnly, 1, path);
        m_ftLastWrite = fileTime;
    } else if (g_bCheckChangedFiles) {
        const bool automatic = g_bReloadChangedFilesAutomatically || m_bAutoReload;
        const bool readOnly = IsFileReadOnly(path);
        if (bool(m_bReadOnlyAttribute) != readOnly) {
            m_ftLastWrite = fileTime;
            m_bReadOnlyAttribute = readOnly;
            const int choice =
                automatic ? 1 : AskReloadChoice(ChangedMessage(path, u"\r\nhas been modified outside of the IDE."));
            result = ApplyReloadChoice(wasReadOnly, choice, path);
        } else if (m_ftLastWrite != 0 && fileTime != m_ftLastWrite) {
            // A time that moved by exactly one hour is the change of daylight
            // saving time on a file system that keeps local times, not an edit.
            const ULONGLONG difference = fileTime > m_ftLastWrite ? fileTime - m_ftLastWrite : m_ftLastWrite - fileTime;
            if (difference != kOneHour) {
                m_ftLastWrite = fileTime;
                const int choice = automatic ? 1 : AskReloadChoice(ChangedMessage(path, u" has been modified."));
                result = ApplyReloadChoice(wasReadOnly, choice, path);
            }
        }
    }
    m_bCheckingOutsideChange = FALSE;
    m_bReady = TRUE;
    return result;
}

BOOL CSourceDoc::ApplyReloadChoice(BOOL wasReadOnly, int choice, const CString& path)
{
    (void)wasReadOnly;
    m_bReadOnlyAttribute = IsFileReadOnly(path);
    switch (choice) {
    case 1:
        if (ReloadFromDisk(path)) {
            SetModifiedFlag(FALSE);
            UpdateAllViews(nullptr);
        }
        m_bEditable = !m_bReadOnlyAttribute;
        break;
    case 2:
        // The editor's text is kept and will be written over the changed file.
        m_bEditable = TRUE;
        SetModifiedFlag(TRUE);
        break;
    default:
        m_bEditable = !m_bReadOnlyAttribute;
        break;
    }
    return TRUE;
}

BOOL CSourceDoc::ReloadFromDisk(const CString& path)
{
    if (m_bLoading || m_bSaving || m_bClosing) return FALSE;
    // The bookmarks and folds go with the lines they are on: they are kept
    // in the auxiliary files and read back onto the new lines.
    WriteLinesFile(this, path);
    WriteMarksFile(this);
    // OpenFile replaces the lines only once the new text is decoded.
    const BOOL reloaded = OpenFile(path, true);
    if (reloaded) {
        RecordFileTime(path);
        // The views' undo histories speak of lines that are gone.
        for (POSITION p = GetFirstViewPosition(); p;)
            if (auto* view = dynamic_cast<CSourceEdit*>(GetNextView(p))) view->ResetAfterReload();
    }
    return reloaded;
}
