/*
 * Opens a document by clearing it, succeeding for any non-empty path.
 */
#include "browser/CKernoDoc.h"

IMPLEMENT_DYNCREATE(CKernoDoc, CDocument)

BOOL CKernoDoc::OnOpenDocument(LPCTSTR lpszPathName)
{
    DeleteContents();
    SetModifiedFlag(FALSE);
    return lpszPathName && *lpszPathName;
}
