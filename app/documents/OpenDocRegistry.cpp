#include "app/documents/OpenDocRegistry.h"

#include "app/shared/MainWndMessaging.h"
#include "app/documents/FileIdentity.h"
#include "platform/base/synch.h"
#include "platform/mfc/CDocument.h"

#include <unordered_map>

CMapPtrToWord g_liveDocuments;
CMapStringToPtr g_documentByIdentity;

HANDLE g_documentsChangedEvent = nullptr;

namespace {
int g_openingMany = 0;
// The identities read during the opening of many files, by document.
std::unordered_map<CDocument*, CString> g_identitiesRead;
} // namespace

void SignalDocumentsChanged()
{
    if (g_documentsChangedEvent) ::SetEvent(g_documentsChangedEvent);
}

void RegisterOpenDocument(CDocument* document)
{
    if (!document) return;
    SignalDocumentsChanged();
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
    SignalDocumentsChanged();
    g_identitiesRead.erase(document);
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

namespace {

// The document's file's identity as it is now; empty when it has none.
CString CurrentIdentityOf(CDocument* document)
{
    if (g_openingMany > 0)
        if (auto known = g_identitiesRead.find(document); known != g_identitiesRead.end()) return known->second;
    CString current;
    GetCurrentFileIdentity(document->GetPathName(), current);
    if (g_openingMany > 0) g_identitiesRead[document] = current;
    return current;
}

} // namespace

void BeginOpeningMany() { ++g_openingMany; }

void EndOpeningMany()
{
    if (g_openingMany > 0 && --g_openingMany == 0) g_identitiesRead.clear();
}

CDocument* FindDocumentOfIdentity(const CString& identity)
{
    if (identity.IsEmpty()) return nullptr;
    void* stored = nullptr;
    if (g_documentByIdentity.Lookup(identity, stored)) {
        auto* document = static_cast<CDocument*>(stored);
        const bool live = IsRegisteredOpenDocument(document);
        const CString current = live ? CurrentIdentityOf(document) : CString();
        if (live && current == identity) return document;
        g_documentByIdentity.RemoveKey(identity);
        if (!current.IsEmpty()) g_documentByIdentity.SetAt(current, document);
    }
    // A document whose file a save replaced is known under its former
    // identity only: ask the open documents' files themselves.
    for (POSITION pos = g_liveDocuments.GetStartPosition(); pos;) {
        void* key = nullptr;
        WORD live = 0;
        g_liveDocuments.GetNextAssoc(pos, key, live);
        auto* document = static_cast<CDocument*>(key);
        if (live != 1 || CurrentIdentityOf(document) != identity) continue;
        g_documentByIdentity.SetAt(identity, document);
        return document;
    }
    return nullptr;
}
