/*
 * Passes a request to open a file to the main window and serves it there. The record travels by
 * address, and the resulting document comes back as the message result.
 */
#include "app/documents/FileFormatChoice.h"

#include "app/documents/CExpressDocManager.h"
#include "app/shared/MainWndMessaging.h"
#include "app/templates/CUserMultiDocTemplate.h"
#include "platform/mfc/CWinApp.h"

CDocument* SendNewDocumentRequest(FileFormatChoice& choice)
{
    return reinterpret_cast<CDocument*>(SendToMainFrame(UM_NEW_DOCUMENT, 0, reinterpret_cast<LPARAM>(&choice)));
}

CDocument* OpenNewDocumentRequest(const FileFormatChoice& choice)
{
    if (g_bShuttingDown || choice.path.IsEmpty()) return nullptr;
    CWinApp* app = AfxGetApp();
    auto* manager = app ? dynamic_cast<CExpressDocManager*>(app->m_pDocManager) : nullptr;
    if (!manager) return nullptr;
    CString extension = choice.extension;
    if (!extension.IsEmpty() && extension[0] != u'.') extension = u"." + extension;
    CDocTemplate* found = extension.IsEmpty() ? nullptr : manager->FindTemplateForExtension(extension);
    // Only the template falls back to that of ".txt"; the requested extension is still what
    // OpenFileDocumentEx receives.
    if (!found) found = manager->FindTemplateForExtension(u".txt");
    auto* pTemplate = dynamic_cast<CUserMultiDocTemplate*>(found);
    if (!pTemplate) return nullptr;
    CDocument* open = nullptr;
    // A file already open is returned as it stands, and the record's display and read-only
    // settings are not applied to it.
    if (pTemplate->MatchDocType(choice.path, open) == CDocTemplate::yesAlreadyOpen && open) return open;
    return pTemplate->OpenFileDocumentEx(choice.path, choice.makeVisible, choice.activate, choice.viewState, extension,
                                         choice.readOnly);
}
