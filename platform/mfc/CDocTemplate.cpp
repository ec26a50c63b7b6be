/*
 * Supplies the shared half of a document type: it reads the doc strings, rates paths, makes
 * documents and frames from runtime classes, and passes save, close and idle calls on to the
 * documents. The document list lives in derived classes and is reached through GetFirstDocPosition
 * and GetNextDoc. LoadTemplate has to fill the doc strings before GetDocString or the extension
 * test in MatchDocType can find anything. The path helpers decide whether two names mean one file,
 * which is how an open document is recognised.
 */
#include "platform/mfc/CDocTemplate.h"

#include "platform/base/fileops.h"
#include "platform/base/path.h"
#include "platform/base/wstring.h"
#include "platform/mfc/CDocument.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CWinApp.h"

#include <sys/stat.h>

#include <string>

IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)

BOOL AfxExtractSubString(CString& rString, LPCTSTR lpszFullString, int iSubString, TCHAR chSep)
{
    rString.Empty();
    if (!lpszFullString) return FALSE;
    std::u16string_view s(lpszFullString);
    size_t start = 0;
    // Skips one separator per field: for "A\nB\nC" and index 1, start becomes 2 and the field ends
    // at 3, giving "B". Running out of separators means the field does not exist.
    for (int i = 0; i < iSubString; ++i) {
        const size_t sep = s.find(chSep, start);
        if (sep == std::u16string_view::npos) return FALSE;
        start = sep + 1;
    }
    const size_t end = s.find(chSep, start);
    rString = std::u16string(s.substr(start, end == std::u16string_view::npos ? s.size() - start : end - start)).c_str();
    // An empty field still answers TRUE, so callers that need text also test IsEmpty.
    return TRUE;
}

CString AfxFullPath(LPCTSTR lpszFileIn)
{
    if (!lpszFileIn || !*lpszFileIn) return CString();
    WCHAR buf[4096] = {};
    const DWORD n = ::GetFullPathName(lpszFileIn, 4096, buf, nullptr);
    // GetFullPathName answers 0 on failure and the needed size when the buffer is too small; in
    // both cases the name is returned as it was given.
    if (n == 0 || n >= 4096) return CString(lpszFileIn);
    return CString(buf);
}

BOOL AfxComparePath(LPCTSTR lpszPath1, LPCTSTR lpszPath2)
{
    if (!lpszPath1 || !lpszPath2) return FALSE;
    std::u16string a(lpszPath1), b(lpszPath2);
    // Works on copies, so that "a\b" and "a/b" compare equal without changing the caller's
    // strings.
    for (auto* s : {&a, &b})
        for (auto& c : *s)
            if (c == u'\\') c = u'/';
    if (::lstrcmpi(a.c_str(), b.c_str()) == 0) return TRUE;
    // Two spellings of one existing file (links, case) are the same file.
    struct stat sa{}, sb{};
    const std::string na = vesk::NativePath(a), nb = vesk::NativePath(b);
    // If either file is missing there is no identity to compare, and the differing names decide.
    if (na.empty() || nb.empty() || ::stat(na.c_str(), &sa) != 0 || ::stat(nb.c_str(), &sb) != 0) return FALSE;
    // An inode number is unique only within one device, so both must agree.
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

CDocTemplate::CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                           CRuntimeClass* pViewClass)
    : m_nIDResource(nIDResource), m_pDocClass(pDocClass), m_pFrameClass(pFrameClass), m_pViewClass(pViewClass)
{
}

CDocTemplate::~CDocTemplate() = default;

void CDocTemplate::LoadTemplate()
{
    // Strings already present are kept, so repeated calls do not load them again.
    if (m_strDocStrings.IsEmpty()) m_strDocStrings.LoadString(m_nIDResource);
}

BOOL CDocTemplate::GetDocString(CString& rString, DocStringIndex index) const
{
    return AfxExtractSubString(rString, m_strDocStrings, static_cast<int>(index));
}

CDocTemplate::Confidence CDocTemplate::MatchDocType(LPCTSTR lpszPathName, CDocument*& rpDocMatch)
{
    rpDocMatch = nullptr;
    // Open documents are checked before the extension, so an open file is recognised whatever its
    // extension is.
    for (POSITION pos = GetFirstDocPosition(); pos;) {
        CDocument* pDoc = GetNextDoc(pos);
        if (AfxComparePath(pDoc->GetPathName(), lpszPathName)) {
            rpDocMatch = pDoc;
            return yesAlreadyOpen;
        }
    }
    CString exts;
    if (GetDocString(exts, filterExt) && !exts.IsEmpty()) {
        std::u16string path(lpszPathName ? lpszPathName : u"");
        const size_t slash = path.find_last_of(u"/\\");
        const size_t dot = path.find_last_of(u'.');
        // The dot must lie in the last path component: in "/a.b/readme" the dot at 2 precedes the
        // slash at 5, so the file has no extension.
        if (dot != std::u16string::npos && (slash == std::u16string::npos || dot > slash)) {
            const std::u16string ext = path.substr(dot);
            // Several extensions are separated by ';'.
            std::u16string list(static_cast<LPCTSTR>(exts));
            size_t start = 0;
            while (start <= list.size()) {
                size_t end = list.find(u';', start);
                if (end == std::u16string::npos) end = list.size();
                std::u16string one = list.substr(start, end - start);
                // Filters may be written "*.txt" or ".txt"; without the star both compare with an
                // extension that begins at its dot.
                if (!one.empty() && one[0] == u'*') one.erase(0, 1);
                if (!one.empty() && ::lstrcmpi(one.c_str(), ext.c_str()) == 0) return yesAttemptNative;
                start = end + 1;
            }
        }
    }
    // Even a template without a filter extension gets this rating, so a file of unknown type can
    // still be opened by the first template in the manager's list.
    return yesAttemptForeign;
}

// Sets just the back pointer; a derived class that keeps documents has to list them itself.
void CDocTemplate::AddDocument(CDocument* pDoc) { pDoc->m_pDocTemplate = this; }

void CDocTemplate::RemoveDocument(CDocument* pDoc)
{
    // A document that now belongs to another template keeps its pointer.
    if (pDoc->m_pDocTemplate == this) pDoc->m_pDocTemplate = nullptr;
}

CDocument* CDocTemplate::CreateNewDocument()
{
    if (!m_pDocClass) return nullptr;
    CObject* obj = m_pDocClass->CreateObject();
    if (!obj) return nullptr;
    // The runtime class could name any CObject, so the type is checked before the cast and a wrong
    // object is deleted here.
    if (!obj->IsKindOf(RUNTIME_CLASS(CDocument))) {
        delete obj;
        return nullptr;
    }
    auto* pDoc = static_cast<CDocument*>(obj);
    AddDocument(pDoc);
    return pDoc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther)
{
    return CreateNewFrameWithStyle(pDoc, pOther, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE);
}

CFrameWnd* CDocTemplate::CreateNewFrameWithStyle(CDocument* pDoc, CFrameWnd* pOther, DWORD dwStyle)
{
    // The context lives on this stack frame, so it must not be used after LoadFrame returns.
    CCreateContext context;
    context.m_pCurrentFrame = pOther;
    context.m_pCurrentDoc = pDoc;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pNewDocTemplate = this;
    if (!m_pFrameClass) return nullptr;
    CObject* obj = m_pFrameClass->CreateObject();
    if (!obj) return nullptr;
    if (!obj->IsKindOf(RUNTIME_CLASS(CFrameWnd))) {
        delete obj;
        return nullptr;
    }
    auto* pFrame = static_cast<CFrameWnd*>(obj);
    // A frame that fails to load has deleted itself.
    if (!pFrame->LoadFrame(m_nIDResource, dwStyle, nullptr, &context)) return nullptr;
    return pFrame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible)
{
    pFrame->InitialUpdateFrame(pDoc, bMakeVisible);
}

BOOL CDocTemplate::SaveAllModified()
{
    for (POSITION pos = GetFirstDocPosition(); pos;) {
        CDocument* pDoc = GetNextDoc(pos);
        // Stops at the first document that refuses, leaving later ones unasked.
        if (!pDoc->SaveModified()) return FALSE;
    }
    return TRUE;
}

void CDocTemplate::CloseAllDocuments(BOOL bEndSession)
{
    for (POSITION pos = GetFirstDocPosition(); pos;) {
        // The position moves on before the document closes, because closing may remove it from the
        // list and destroy it. At session end its views are disconnected first.
        CDocument* pDoc = GetNextDoc(pos);
        if (bEndSession) pDoc->DisconnectViews();
        pDoc->OnCloseDocument();
    }
}

void CDocTemplate::OnIdle()
{
    for (POSITION pos = GetFirstDocPosition(); pos;) GetNextDoc(pos)->OnIdle();
}
