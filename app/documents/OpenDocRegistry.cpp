#include "app/documents/OpenDocRegistry.h"

#include "app/shared/MainWndMessaging.h"
#include "app/documents/FileIdentity.h"
#include "platform/mfc/CDocument.h"

CMapPtrToWord g_liveDocuments;
CMapStringToPtr g_documentByIdentity;

void RegisterOpenDocument(CDocument* document)
{
    if (!document) return;
    WORD live = 0;
    // A document registered twice stays one entry of the tab order.
    if (!(g_liveDocuments.Lookup(document, live) && live == 1)) {
        DocumentsInTabOrder().AddTail(document);
        g_liveDocuments.SetAt(document, 1);
    }
    CString identity;
    GetFileIdentity(document->GetPathName(), identity);
    if (!identity.IsEmpty()) g_documentByIdentity.SetAt(identity, document);
}

void UnregisterOpenDocument(CDocument* document)
{
    if (!document) return;
    CPtrList& order = DocumentsInTabOrder();
    if (POSITION p = order.Find(document)) order.RemoveAt(p);
    g_liveDocuments.RemoveKey(document);
    const CString& path = document->GetPathName();
    ForgetFileIdentity(path);
    // Every entry of the document goes, also one under an identity its file
    // had before a save replaced the file; entries of other documents stay.
    CStringList gone;
    for (POSITION pos = g_documentByIdentity.GetStartPosition(); pos;) {
        CString identity;
        void* mapped = nullptr;
        g_documentByIdentity.GetNextAssoc(pos, identity, mapped);
        if (mapped == document) gone.AddTail(identity);
    }
    for (POSITION pos = gone.GetHeadPosition(); pos;) g_documentByIdentity.RemoveKey(gone.GetNext(pos));
}

bool IsRegisteredOpenDocument(CDocument* document)
{
    WORD live = 0;
    return document && g_liveDocuments.Lookup(document, live) && live == 1;
}
