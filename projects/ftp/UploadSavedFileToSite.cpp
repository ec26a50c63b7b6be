/*
 * Decides what follows a save. The path is put into named form and split into site and folder; for
 * a known site its post-save script runs or else an upload starts, and with no such site the
 * document's script runs if there is one.
 */
#include "projects/ftp/UploadSavedFileToSite.h"

#include "projects/ftp/CFTPInternetSession.h"
#include "projects/ftp/FtpUploadThread.h"
#include "projects/ftp/SiteTable.h"

#include "app/shared/NamedFolders.h"

bool SplitSitePath(const CString& namedPath, CString& site, CString& remoteFolder)
{
    if (namedPath.IsEmpty() || namedPath[0] != u'@') return false;
    const int first = namedPath.Find(u'/');
    // "@/a.txt" has its slash at 1 and so names no site.
    if (first <= 1) return false;
    site = namedPath.Left(first);
    const int last = namedPath.ReverseFind(u'/');
    remoteFolder = u"/";
    // "@web/docs/a.txt" has slashes at 4 and 9, so Mid(5, 5) adds "docs/" and gives "/docs/";
    // "@web/a.txt" has only one slash and keeps "/".
    if (last > first) remoteFolder += namedPath.Mid(first + 1, last - first);
    return true;
}

void UploadSavedFileToSite(const CString& postSaveScript, const CString& savedPath)
{
    if (savedPath.IsEmpty()) return;
    CString named = ToNamedPath(savedPath);
    named.Replace(u'\\', u'/');
    CString site, folder;
    SiteSessionData definition;
    if (SplitSitePath(named, site, folder) && g_sites.Find(site, definition)) {
        if (!definition.m_strPostSaveScript.IsEmpty()) {
            CFTPInternetSession::PostScriptEvent(definition.m_strPostSaveScript, u"OnPostSave", named, true);
            return;
        }
        StartFtpUpload({site, folder, named});
        return;
    }
    // No site claims the file: the document's own post-save script runs.
    if (!postSaveScript.IsEmpty()) CFTPInternetSession::PostScriptEvent(postSaveScript, u"OnPostSave", named, true);
}
