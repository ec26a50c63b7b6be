// The sweeps over all open documents that save them or copy them aside.
#include "app/documents/CExpressDocManager.h"

#include "app/templates/CEditorMultiDocTemplate.h"
#include "app/shared/EventScripts.h"
#include "app/shared/MainWndMessaging.h"
#include "app/templates/COutputMultiDocTemplate.h"
#include "app/documents/OpenDocRegistry.h"
#include "app/templates/CUserMultiDocTemplate.h"
#include "editor/document/CEditorsDoc.h"
#include "editor/document/CSourceDoc.h"

#include <vector>

namespace {

// Sweeps that a handler script started may run while it runs; a second
// script at work means the user is in the middle of something.
bool TooManyScriptsRunning()
{
    return ::InterlockedCompareExchange(&g_runningScriptCalls, 0, 0) > 1;
}

// Set for the duration of a sweep, so that a sweep started from inside it
// (a save's event script, a prompt's message loop) does nothing.
class SweepGuard {
public:
    explicit SweepGuard(bool& flag) : m_flag(flag) { m_flag = true; }
    ~SweepGuard() { m_flag = false; }
    SweepGuard(const SweepGuard&) = delete;
    SweepGuard& operator=(const SweepGuard&) = delete;

private:
    bool& m_flag;
};

// A template's documents that are still alive, taken before any of them is
// asked to do something that may close or open documents.
std::vector<CDocument*> LiveDocuments(CDocTemplate* pTemplate)
{
    std::vector<CDocument*> documents;
    for (POSITION pos = pTemplate->GetFirstDocPosition(); pos;) {
        CDocument* document = pTemplate->GetNextDoc(pos);
        if (document && IsRegisteredOpenDocument(document)) documents.push_back(document);
    }
    return documents;
}

} // namespace

bool CExpressDocManager::IsOutputTemplate(const CDocTemplate* pTemplate)
{
    return dynamic_cast<const COutputMultiDocTemplate*>(pTemplate) != nullptr;
}

void CExpressDocManager::SaveAllDocuments(bool automatic, bool all)
{
    if (automatic && g_bShuttingDown) return;
    if (m_bSavingAll || TooManyScriptsRunning()) return;
    SweepGuard guard(m_bSavingAll);
    for (CUserMultiDocTemplate* user : UserTemplates()) {
        if (!user->IsTextOrImageType()) continue;
        for (CDocument* document : LiveDocuments(user)) {
            // A save before this one may have closed it.
            if (!IsRegisteredOpenDocument(document)) continue;
            auto* editor = dynamic_cast<CEditorsDoc*>(document);
            if (!editor) continue;
            if (!all && editor->GetPathName().IsEmpty()) continue;
            // A failed save leaves its document modified; the others are still saved.
            editor->AfterSave(automatic, TRUE);
        }
    }
}

void CExpressDocManager::ShadowCopyDocuments(LPCTSTR folder)
{
    if (!folder || !*folder || g_bShuttingDown) return;
    if (m_bShadowCopying || TooManyScriptsRunning()) return;
    SweepGuard guard(m_bShadowCopying);
    for (CUserMultiDocTemplate* user : UserTemplates()) {
        if (!dynamic_cast<CEditorMultiDocTemplate*>(user) || IsOutputTemplate(user)) continue;
        for (CDocument* document : LiveDocuments(user))
            if (auto* source = dynamic_cast<CSourceDoc*>(document)) source->PrepareUntitled(folder);
    }
}
