// The file commands every editor document shares.
#include "editor/document/CEditorsDoc.h"

#include "app/shared/AppServices.h"
#include "app/documents/CExpressDocManager.h"
#include "app/documents/FileChecks.h"
#include "app/documents/FileFormatChoice.h"
#include "app/documents/COpenAsDialog.h"
#include "app/shared/PathRoutines.h"
#include "editor/document/DocumentHooks.h"
#include "editor/document/CShadowCopyDialog.h"
#include "editor/seams/MainWindowMessages.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/mfc/CCmdUI.h"
#include "platform/mfc/CDocTemplate.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CWnd.h"
#include "platform/mfc/afxmsg.h"
#include "platform/mfc/afxres.h"
#include "platform/win/keyboard.h"

BEGIN_MESSAGE_MAP(CEditorsDoc, COXDockDocument)
    ON_COMMAND(ID_FILE_SAVE, OnEditorFileSave)
    ON_UPDATE_COMMAND_UI(ID_FILE_SAVE, OnUpdateEditorFileSave)
    ON_COMMAND(ID_FILE_SAVE_AS, OnEditorFileSaveAs)
    ON_UPDATE_COMMAND_UI(ID_FILE_SAVE_AS, OnUpdateEditorFileSaveAs)
    ON_COMMAND(ID_FILE_SAVE_COPY_AS_EDITOR, OnFileSaveCopyAs)
    ON_COMMAND(ID_EDITOR_OPEN_CONTAINING_FOLDER, OnOpenContainingFolder)
    ON_UPDATE_COMMAND_UI(ID_EDITOR_OPEN_CONTAINING_FOLDER, OnUpdateOpenContainingFolder)
    ON_COMMAND(ID_EDITOR_SHADOW_COPY, OnShadowCopy)
    ON_UPDATE_COMMAND_UI(ID_EDITOR_SHADOW_COPY, OnUpdateShadowCopy)
    ON_COMMAND(ID_EDITOR_EDIT_AS, OnEditAs)
    ON_UPDATE_COMMAND_UI(ID_EDITOR_EDIT_AS, OnUpdateEditAs)
END_MESSAGE_MAP()

namespace {

bool Exists(const CString& path)
{
    return !path.IsEmpty() && GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES;
}

// Deletes a file now, or hands it to the main window for a later retry.
void DeleteNowOrLater(const CString& path)
{
    if (Exists(path) && !DeleteFile(path) && g_pfnDeleteFileLater) g_pfnDeleteFileLater(path);
}

} // namespace

CEditorsDoc* CEditorsDoc::LiveLinkedDocument() const
{
    return m_pLinkedDocument && m_pLinkedDocument != this ? m_pLinkedDocument : nullptr;
}

void CEditorsDoc::OnEditorFileSave()
{
    if (LiveLinkedDocument()) return;
    if (m_bReadOnlyAttribute) {
        AppServices::MessageBox(u"The file \"" + GetPathName() + u"\" is a read-only file. You must save to a different file.",
                                MB_OK);
        return;
    }
    AfterSave(FALSE, TRUE);
}

void CEditorsDoc::OnUpdateEditorFileSave(CCmdUI* cmdUI)
{
    cmdUI->Enable(!LiveLinkedDocument() && (IsModified() || m_bAutoSavedChanges) && !m_bReadOnlyAttribute);
}

void CEditorsDoc::OnEditorFileSaveAs()
{
    if (LiveLinkedDocument()) return;
    const CString oldPath = GetPathName();
    const CString oldBackup = m_strBackupPath;
    m_strBackupPath.Empty();
    if (!DoSave(u"", TRUE)) {
        m_strBackupPath = oldBackup;
        return;
    }
    m_bEditable = TRUE;
    m_bReadOnlyAttribute = FALSE;
    // The new file holds every change, also those saved automatically into
    // the old one: the document is as saved.
    m_bAutoSavedChanges = FALSE;
    ForgetAutoSavedFile(oldPath);
    SetModifiedFlag(FALSE);
    // Changes saved automatically into the old file are taken back off it:
    // they now belong to the new one.
    if (!oldPath.IsEmpty() && GetPathName().CompareNoCase(oldPath) != 0 && Exists(oldBackup))
        CopyFile(oldBackup, oldPath, FALSE);
    DeleteNowOrLater(oldBackup);
    MakeBackup();
}

void CEditorsDoc::OnUpdateEditorFileSaveAs(CCmdUI* cmdUI)
{
    cmdUI->Enable(m_pLinkedDocument == nullptr);
}

void CEditorsDoc::OnFileSaveCopyAs()
{
    DoSave(u"", FALSE);
}

void CEditorsDoc::OnOpenContainingFolder()
{
    if (CEditorsDoc* linked = LiveLinkedDocument()) {
        linked->OnOpenContainingFolder();
        return;
    }
    CString folder, extension = u".*";
    if (!GetFolderPart(GetPathName(), folder)) return;
    // With Ctrl held the prompt lists the files of this one's type; the
    // main window finds that type by the extension with its dot.
    if (GetKeyState(VK_CONTROL) < 0)
        if (LPCTSTR own = FindFileExtension(GetPathName())) extension = own;
    CWnd* main = AfxGetMainWnd();
    if (main && ::IsWindow(main->m_hWnd))
        ::SendMessage(main->m_hWnd, UM_OPEN_FILE_IN, reinterpret_cast<WPARAM>(static_cast<LPCTSTR>(extension)),
                      reinterpret_cast<LPARAM>(static_cast<LPCTSTR>(folder)));
}

void CEditorsDoc::OnUpdateOpenContainingFolder(CCmdUI* cmdUI)
{
    if (CEditorsDoc* linked = LiveLinkedDocument()) {
        linked->OnUpdateOpenContainingFolder(cmdUI);
        return;
    }
    cmdUI->Enable(Exists(GetPathName()));
}

void CEditorsDoc::OnShadowCopy()
{
    RunShadowCopyDialog(GetPathName());
}

void CEditorsDoc::OnUpdateShadowCopy(CCmdUI* cmdUI)
{
    cmdUI->Enable(TRUE);
    cmdUI->SetCheck(0);
}

void CEditorsDoc::OnEditAs()
{
    // Closing a document with changes, or one that is busy, would lose work
    // or leave it open beside its new editor: the command is for a saved
    // file only, however it is reached.
    const CString path = GetPathName();
    if (!Exists(path) || IsModified() || !IsIdle()) return;
    COpenAsDialog dialog;
    if (CDocTemplate* own = GetDocTemplate()) dialog.m_strExtension = TemplateDocString(own, CDocTemplate::filterExt);
    GetFileNamePart(path, dialog.m_strFileName);
    if (dialog.DoModal() != IDOK || !dialog.m_pTemplate) return;
    CDocTemplate* chosen = dialog.m_pTemplate;
    const bool remember = dialog.m_bApplyToAll;
    FileFormatChoice choice;
    choice.path = path;
    choice.extension = TemplateDocString(chosen, CDocTemplate::filterExt);
    choice.readOnly = HasReadOnlyAttribute();
    // The dialog ran a message loop: the document may have changed or
    // become busy meanwhile.
    if (IsModified() || !IsIdle()) return;
    // Closing deletes this document: nothing of it is touched afterwards.
    OnCloseDocument();
    CWinApp* app = AfxGetApp();
    auto* manager = app ? dynamic_cast<CExpressDocManager*>(app->m_pDocManager) : nullptr;
    if (remember && manager)
        if (LPCTSTR extension = FindFileExtension(choice.path)) manager->MapExtensionToTemplate(chosen, extension);
    SendNewDocumentRequest(choice);
}

void CEditorsDoc::OnUpdateEditAs(CCmdUI* cmdUI)
{
    cmdUI->Enable(Exists(GetPathName()) && !IsModified());
}
