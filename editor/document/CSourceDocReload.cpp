// Outside changes of a source document's file and reloading it.
#include "app/shared/AppServices.h"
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

// A time that moved by exactly one hour is the change of daylight saving
// time on a file system that keeps local times, not an edit.
bool IsDaylightSavingShift(ULONGLONG a, ULONGLONG b)
{
    return (a > b ? a - b : b - a) == kOneHour;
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
    m_ftDeclinedChange = 0;
}

bool CSourceDoc::ChangedOnDiskSinceRead(const CString& path) const
{
    if (m_ftLastWrite == 0 || path.IsEmpty() || GetPathName().CompareNoCase(path) != 0) return false;
    const ULONGLONG fileTime = FileWriteTime(path);
    return fileTime > m_ftLastWrite && !IsDaylightSavingShift(fileTime, m_ftLastWrite);
}

int CSourceDoc::CheckOutsideChange(BOOL force)
{
    if (!m_bReady || m_lines.GetLineCount() == 0 || IsBusy()) return 0;
    const DWORD now = GetTickCount();
    if (!force && now - m_dwLastChangeCheck < 1000) return 0;
    const BOOL wasReadOnly = m_bReadOnlyAttribute;
    m_dwLastChangeCheck = now;
    m_bCheckingOutsideChange = TRUE;
    m_bReady = FALSE;
    int result = 0;
    const CString path = GetPathName();
    const ULONGLONG fileTime = path.IsEmpty() ? 0 : FileWriteTime(path);
    // A modified document holds typing that a reload would throw away: it is
    // never reloaded without the user's yes, whatever the automatic-reload
    // settings say, and each outside change is put to the user once.
    const bool modified = IsModified();
    if (fileTime == 0) {
        // A file that has gone is not reported; the document keeps its text.
    } else if (force) {
        result = ApplyReloadChoice(wasReadOnly, 1, path);
        m_ftLastWrite = fileTime;
        m_ftDeclinedChange = 0;
    } else if (g_bCheckChangedFiles) {
        const bool automatic = g_bReloadChangedFilesAutomatically || m_bAutoReload;
        const bool readOnly = IsFileReadOnly(path);
        if (bool(m_bReadOnlyAttribute) != readOnly) {
            m_bReadOnlyAttribute = readOnly;
            if (modified) {
                result = ApplyReloadChoice(wasReadOnly, AskReloadModified(path, fileTime) ? 1 : 3, path);
            } else {
                m_ftLastWrite = fileTime;
                const int choice = automatic
                                       ? 1
                                       : AskReloadChoice(ChangedMessage(path, u"\r\nhas been modified outside of the IDE."));
                result = ApplyReloadChoice(wasReadOnly, choice, path);
            }
        } else if (m_ftLastWrite != 0 && fileTime != m_ftLastWrite && !IsDaylightSavingShift(fileTime, m_ftLastWrite)) {
            if (modified) {
                if (fileTime != m_ftDeclinedChange && AskReloadModified(path, fileTime))
                    result = ApplyReloadChoice(wasReadOnly, 1, path);
            } else {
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

bool CSourceDoc::AskReloadModified(const CString& path, ULONGLONG fileTime)
{
    // Asked once per change; a no keeps the typing, and the save that
    // follows asks again before it writes over the changed file.
    m_ftDeclinedChange = fileTime;
    const CString question =
        ChangedMessage(path, u" has been modified outside of the IDE.\r\n"
                             u"The document has changes that are not saved. Reload the file and lose them?");
    return AppServices::MessageBox(question, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) == IDYES;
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
