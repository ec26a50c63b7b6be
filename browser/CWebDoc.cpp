#include "browser/CWebDoc.h"

#include "platform/base/file.h"
#include "platform/base/fileops.h"

IMPLEMENT_DYNCREATE(CWebDoc, CDocument)

BOOL CWebDoc::RunCloseScript()
{
    // The page's own close handling belongs to the hosted browser; a
    // document without a view or a template has nothing to ask.
    return TRUE;
}

BOOL CWebDoc::SaveDocument(BOOL bAutomatic, BOOL /*bNotify*/)
{
    if (!GetDocTemplate()) return TRUE;
    const CString path = GetPathName();
    if (path.IsEmpty()) return DoSave(nullptr, TRUE);
    if (bAutomatic && ::GetFileAttributes(path) == INVALID_FILE_ATTRIBUTES) return TRUE;
    if (!IsModified()) return TRUE;
    return DoSave(path, TRUE);
}
