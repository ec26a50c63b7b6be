/*
 * Routes requests that concern the whole application, such as opening a path, File New, saving,
 * closing and shell requests, to the document templates held in one ordered list. Opening asks the
 * templates to rate the path, then either brings the already open document's frame forward or
 * hands the path to the best rated template. The file prompt and the type chooser are process-wide
 * functions behind one mutex, copied under the lock and called outside it. List order matters: it
 * settles equal ratings and the default type for File New.
 */
#include "platform/mfc/CDocManager.h"

#include "platform/mfc/CDocTemplate.h"
#include "platform/mfc/CDocument.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CView.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afxres.h"
#include "platform/base/utf.h"
#include "platform/win/DesktopFileTypes.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include <unistd.h>

IMPLEMENT_DYNAMIC(CDocManager, CObject)

CDocManager* CDocManager::pStaticDocManager = nullptr;

namespace {
// Guards both replaceable functions below; PromptFunc and ChooseFunc hand out bare references, so
// callers hold this lock while they use them.
std::mutex g_seamLock;
CDocManager::PromptFileNameFunc& PromptFunc()
{
    // A function-local static is built on first use, so a setter called during another file's
    // static initialisation still finds a live object.
    static CDocManager::PromptFileNameFunc f;
    return f;
}
CDocManager::ChooseTemplateFunc& ChooseFunc()
{
    static CDocManager::ChooseTemplateFunc f;
    return f;
}
} // namespace

CDocManager::PromptFileNameFunc CDocManager::SetPromptFileName(PromptFileNameFunc f)
{
    std::lock_guard<std::mutex> lock(g_seamLock);
    // A moved-from std::function has an unspecified value, so the assignment that follows must
    // always happen. The old function goes back to the caller, who can restore it later.
    auto old = std::move(PromptFunc());
    PromptFunc() = std::move(f);
    return old;
}

CDocManager::ChooseTemplateFunc CDocManager::SetChooseTemplate(ChooseTemplateFunc f)
{
    std::lock_guard<std::mutex> lock(g_seamLock);
    auto old = std::move(ChooseFunc());
    ChooseFunc() = std::move(f);
    return old;
}

CDocManager::CDocManager() = default;

CDocManager::~CDocManager()
{
    // The list holds plain pointers, and the manager owns just those templates whose m_bAutoDelete
    // is set; the others must be freed elsewhere. GetNext moves pos on before the delete.
    for (POSITION pos = m_templateList.GetHeadPosition(); pos;) {
        auto* t = static_cast<CDocTemplate*>(m_templateList.GetNext(pos));
        if (t->m_bAutoDelete) delete t;
    }
    m_templateList.RemoveAll();
}

void CDocManager::AddDocTemplate(CDocTemplate* pTemplate)
{
    // Adding a template twice is ignored, which also keeps the destructor from deleting it twice.
    if (!pTemplate || m_templateList.Find(pTemplate)) return;
    // The doc strings are loaded before the template joins the list, because matching, File New
    // and registration read them from there.
    pTemplate->LoadTemplate();
    m_templateList.AddTail(pTemplate);
}

CDocTemplate* CDocManager::GetNextDocTemplate(POSITION& pos) const
{
    // Advances pos as it answers, so pos must not be null on entry; it becomes null after the last
    // template.
    return static_cast<CDocTemplate*>(m_templateList.GetNext(pos));
}

CDocument* CDocManager::OpenDocumentFile(LPCTSTR lpszFileName)
{
    if (!lpszFileName || !*lpszFileName) return nullptr;
    // Rating and opening both use the full path, so a relative name can match a document that is
    // stored under its absolute one.
    const CString path = AfxFullPath(lpszFileName);
    CDocTemplate::Confidence best = CDocTemplate::noAttempt;
    CDocTemplate* bestTemplate = nullptr;
    CDocument* openDoc = nullptr;
    for (POSITION pos = m_templateList.GetHeadPosition(); pos;) {
        auto* t = static_cast<CDocTemplate*>(m_templateList.GetNext(pos));
        CDocument* match = nullptr;
        const CDocTemplate::Confidence c = t->MatchDocType(path, match);
        // Strictly greater, so on equal ratings the earlier template wins. With ratings foreign,
        // native, native the second template is chosen, and a template answering noAttempt is
        // never picked.
        if (c > best) {
            best = c;
            bestTemplate = t;
        }
        if (c == CDocTemplate::yesAlreadyOpen) {
            openDoc = match;
            // No rating is higher than yesAlreadyOpen, so the remaining templates need not be
            // asked.
            break;
        }
    }
    if (openDoc) {
        // Already open: its frame comes forward instead of a second copy.
        POSITION vpos = openDoc->GetFirstViewPosition();
        // A document without views has no frame to activate but is still returned as the open one.
        if (vpos) {
            CView* view = openDoc->GetNextView(vpos);
            if (CFrameWnd* frame = view->GetParentFrame()) {
                frame->ActivateFrame();
                CWnd* main = AfxGetApp() ? AfxGetApp()->m_pMainWnd : nullptr;
                // A frame with a parent sits inside the main frame, so the main frame must come
                // forward too or the document could stay hidden behind other windows.
                if (frame->GetParent() && main && main != frame && main->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
                    static_cast<CFrameWnd*>(main)->ActivateFrame();
            }
        }
        return openDoc;
    }
    // Reached when the list is empty or every template answered noAttempt.
    if (!bestTemplate) {
        AfxMessageBox(AFX_IDP_FAILED_TO_OPEN_DOC);
        return nullptr;
    }
    return bestTemplate->OpenDocumentFile(path);
}

BOOL CDocManager::SaveAllModified()
{
    for (POSITION pos = m_templateList.GetHeadPosition(); pos;) {
        auto* t = static_cast<CDocTemplate*>(m_templateList.GetNext(pos));
        // The first refusal stops the walk and should stop the caller's closing as well; documents
        // handled before it keep whatever was already saved.
        if (!t->SaveAllModified()) return FALSE;
    }
    return TRUE;
}

void CDocManager::CloseAllDocuments(BOOL bEndSession)
{
    for (POSITION pos = m_templateList.GetHeadPosition(); pos;)
        static_cast<CDocTemplate*>(m_templateList.GetNext(pos))->CloseAllDocuments(bEndSession);
}

int CDocManager::GetOpenDocumentCount()
{
    int n = 0;
    for (POSITION pos = m_templateList.GetHeadPosition(); pos;) {
        auto* t = static_cast<CDocTemplate*>(m_templateList.GetNext(pos));
        // Templates offer no count of their own here, so their documents are walked one by one;
        // GetNextDoc is called just to advance d.
        for (POSITION d = t->GetFirstDocPosition(); d;) {
            t->GetNextDoc(d);
            ++n;
        }
    }
    return n;
}

BOOL CDocManager::DoPromptFileName(CString& fileName, UINT, DWORD, BOOL bOpenFileDialog, CDocTemplate* pTemplate)
{
    PromptFileNameFunc f;
    {
        std::lock_guard<std::mutex> lock(g_seamLock);
        // The function is copied and then called without the lock: a prompt may run for long, and
        // one that called SetPromptFileName would otherwise deadlock on the non-recursive mutex.
        f = PromptFunc();
    }
    // With no prompt installed the answer is FALSE, which callers treat as a cancelled prompt. The
    // title id and flags are not passed on.
    return f ? f(fileName, bOpenFileDialog, pTemplate) : FALSE;
}

void CDocManager::OnFileNew()
{
    if (m_templateList.IsEmpty()) {
        AfxMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC);
        return;
    }
    auto* pTemplate = static_cast<CDocTemplate*>(m_templateList.GetHead());
    // With a single template there is nothing to choose, so the chooser is not asked.
    if (m_templateList.GetCount() > 1) {
        ChooseTemplateFunc f;
        {
            std::lock_guard<std::mutex> lock(g_seamLock);
            f = ChooseFunc();
        }
        if (f) {
            pTemplate = f(m_templateList);
        } else {
            // Without a chooser: the first type File New lists.
            pTemplate = nullptr;
            for (POSITION pos = m_templateList.GetHeadPosition(); pos && !pTemplate;) {
                auto* t = static_cast<CDocTemplate*>(m_templateList.GetNext(pos));
                CString name;
                // An empty File New name keeps a type out of this choice. If no template has a
                // name, pTemplate stays null and nothing is created.
                if (t->GetDocString(name, CDocTemplate::fileNewName) && !name.IsEmpty()) pTemplate = t;
            }
        }
        if (!pTemplate) return;  // cancelled
    }
    // A null path asks the template for a new document instead of one read from a file.
    pTemplate->OpenDocumentFile(nullptr);
}

void CDocManager::OnFileOpen()
{
    CString newName;
    if (!DoPromptFileName(newName, AFX_IDS_OPENFILE, 0, TRUE, nullptr)) return;
    // Going through the application object lets its own OpenDocumentFile take part; the manager
    // opens the file directly only when there is no application.
    if (CWinApp* app = AfxGetApp()) app->OpenDocumentFile(newName);
    else OpenDocumentFile(newName);
}

void CDocManager::OnIdle()
{
    for (POSITION pos = m_templateList.GetHeadPosition(); pos;)
        static_cast<CDocTemplate*>(m_templateList.GetNext(pos))->OnIdle();
}

// Desktop
void CDocManager::RegisterShellFileTypes(BOOL)
{
    std::vector<std::string> types;
    for (POSITION pos = m_templateList.GetHeadPosition(); pos;) {
        auto* t = static_cast<CDocTemplate*>(m_templateList.GetNext(pos));
        CString typeId, ext;
        // Only templates that name a file type are registered, as with the shell.
        if (!t->GetDocString(typeId, CDocTemplate::regFileTypeId) || typeId.IsEmpty()) continue;
        if (!t->GetDocString(ext, CDocTemplate::filterExt) || ext.IsEmpty()) continue;
        // A filter may list several extensions: "*.a;*.b" or ".a;.b".
        std::string list = vesk::Utf16ToUtf8(std::u16string_view(ext.GetString(), ext.GetLength()));
        size_t start = 0;
        // The bound is <= so that the last item, which has no ';' after it, ends the loop: for
        // ".a;.b" start goes 0, 3, 6, and 6 exceeds the size 5.
        while (start <= list.size()) {
            size_t end = list.find(';', start);
            if (end == std::string::npos) end = list.size();
            std::string one = list.substr(start, end - start);
            // Drops whatever precedes the dot, so "*.txt" becomes ".txt" before the MIME lookup.
            if (auto star = one.find('.'); star != std::string::npos) one = one.substr(star);
            const std::string mime = vesk::MimeTypeOfExtension(one);
            // Unknown extensions are skipped, and a type shared by several extensions or templates
            // is offered once.
            if (!mime.empty() && std::find(types.begin(), types.end(), mime) == types.end()) types.push_back(mime);
            start = end + 1;
        }
    }
    if (types.empty()) return;
    CString name = AfxGetApp() && AfxGetApp()->m_pszAppName ? CString(AfxGetApp()->m_pszAppName) : CString(u"Vesk Pro");
    vesk::OfferThisProgramForMimeTypes(types, vesk::Utf16ToUtf8(std::u16string_view(name.GetString(), name.GetLength())));
}
// Desktop end

namespace {

// A shell request "[name("first",...)]": its name (lower case) and first
// argument; false when the text has not that form.
bool ParseDdeRequest(const std::u16string& text, std::u16string& name, std::u16string& first)
{
    // For [Open("/a/b.txt")] the result is name "open" and first "/a/b.txt". The required ")]" at
    // the end also guarantees that a character follows the opening bracket, so reading text[open +
    // 1] stays in range.
    if (text.size() < 6 || text.front() != u'[' || text.compare(text.size() - 2, 2, u")]") != 0) return false;
    const size_t open = text.find(u'(');
    if (open == std::u16string::npos || open < 2) return false;
    name.clear();
    for (size_t i = 1; i < open; ++i) {
        const char16_t c = text[i];
        name.push_back(c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c);
    }
    if (text[open + 1] != u'"') return false;
    // The first argument ends at the next quote; later arguments, such as those of printto, are
    // not read.
    const size_t end = text.find(u'"', open + 2);
    if (end == std::u16string::npos) return false;
    first = text.substr(open + 2, end - open - 2);
    return !first.empty();
}

bool IsOpenDocument(CDocManager& manager, CDocument* document)
{
    for (POSITION t = manager.GetFirstDocTemplatePosition(); t;) {
        CDocTemplate* type = manager.GetNextDocTemplate(t);
        for (POSITION d = type ? type->GetFirstDocPosition() : nullptr; d;)
            if (type->GetNextDoc(d) == document) return true;
    }
    return false;
}

} // namespace

BOOL CDocManager::OnDDECommand(LPTSTR lpszCommand)
{
    std::u16string name, path;
    if (!lpszCommand || !ParseDdeRequest(lpszCommand, name, path)) return FALSE;
    CWinApp* app = AfxGetApp();
    if (name == u"open") {
        if (app) app->OpenDocumentFile(path.c_str());
        else OpenDocumentFile(path.c_str());
        // The request counts as handled even when the file could not be opened.
        return TRUE;
    }
    if (name != u"print" && name != u"printto") return FALSE;
    // Printed as it stands: a document already open stays open afterwards.
    CDocument* before = nullptr;
    // This search has to come before the opening; afterwards the document would be found open in
    // either case.
    const CString full = AfxFullPath(path.c_str());
    for (POSITION t = GetFirstDocTemplatePosition(); t && !before;) {
        CDocTemplate* type = GetNextDocTemplate(t);
        CDocument* match = nullptr;
        if (type && type->MatchDocType(full, match) == CDocTemplate::yesAlreadyOpen) before = match;
    }
    CDocument* document = app ? app->OpenDocumentFile(path.c_str()) : OpenDocumentFile(path.c_str());
    if (!document) return FALSE;
    POSITION v = document->GetFirstViewPosition();
    // SendMessage returns after the command has been handled, so printing is started from a
    // document that is still there. A document without a view is not printed.
    if (CView* view = v ? document->GetNextView(v) : nullptr) view->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT);
    // Closes just what this request opened, and only if it is still listed, since handling the
    // print command may have closed it already.
    if (!before && IsOpenDocument(*this, document)) document->OnCloseDocument();
    return TRUE;
}
