/*
 * Keeps two tables in step: the live document pointers, and the file identities that lead to them.
 * Registering fills both and unregistering clears both, so a pointer kept elsewhere can be checked
 * with IsLiveDocument before use.
 */
#include "app/OpenDocuments.h"

#include "app/FileIdentity.h"

#include "platform/base/collections.h"
#include "platform/mfc/CDocument.h"

CMapPtrToWord g_liveDocuments;
CMapStringToPtr g_documentByIdentity;

void RecordDocumentIdentity(LPCTSTR path, CDocument* document)
{
    CString identity;
    if (GetFileIdentity(path, identity)) g_documentByIdentity.SetAt(identity, document);
}

void RegisterOpenDocument(CDocument* document)
{
    if (!document) return;
    WORD live = 0;
    if (!g_liveDocuments.Lookup(document, live) || live != 1) g_liveDocuments.SetAt(document, 1);
    RecordDocumentIdentity(document->GetPathName(), document);
}

void UnregisterOpenDocument(CDocument* document)
{
    if (!document) return;
    g_liveDocuments.RemoveKey(document);
    const CString& path = document->GetPathName();
    ForgetFileIdentity(path);
    CString identity;
    void* stored = nullptr;
    // Another document may have taken over this identity since; its entry must stay.
    if (GetFileIdentity(path, identity) && g_documentByIdentity.Lookup(identity, stored) && stored == document)
        g_documentByIdentity.RemoveKey(identity);
    // The file may have gone or changed: no entry may outlive its document.
    for (POSITION pos = g_documentByIdentity.GetStartPosition(); pos;) {
        CString key;
        void* value = nullptr;
        // GetNextAssoc has already moved pos on, so removing the current key does not upset the
        // walk.
        g_documentByIdentity.GetNextAssoc(pos, key, value);
        if (value == document) g_documentByIdentity.RemoveKey(key);
    }
}

bool IsLiveDocument(const CDocument* document)
{
    WORD live = 0;
    // The pointer is compared as a key and not followed, so a stale one may be asked about.
    return document && g_liveDocuments.Lookup(const_cast<CDocument*>(document), live) && live == 1;
}
