// CDocManager: the application's document templates and what spans them
// (opening a file with the best template, File New with a choice of types,
// saving and closing everything).
//
// Until the common dialogs exist, the file prompt and the New dialog go
// through replaceable functions (PromptFileNameFunc, ChooseTemplateFunc);
// tests and the program set them.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/collections.h"
#include "platform/mfc/CCmdTarget.h"

#include <functional>

class CDocTemplate;
class CDocument;

class CDocManager : public CObject {
    DECLARE_DYNAMIC(CDocManager)
public:
    CDocManager();
    ~CDocManager() override;

    virtual void AddDocTemplate(CDocTemplate* pTemplate);
    virtual POSITION GetFirstDocTemplatePosition() const { return m_templateList.GetHeadPosition(); }
    virtual CDocTemplate* GetNextDocTemplate(POSITION& pos) const;
    virtual CDocument* OpenDocumentFile(LPCTSTR lpszFileName);
    virtual BOOL SaveAllModified();
    virtual void CloseAllDocuments(BOOL bEndSession);
    virtual int GetOpenDocumentCount();
    virtual BOOL DoPromptFileName(CString& fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                                  CDocTemplate* pTemplate);
    virtual void OnFileNew();
    virtual void OnFileOpen();
    virtual void OnIdle();
    // The shell's requests: [open("path")] opens the file (its window comes
    // forward), [print("path")] and [printto("path",...)] print it to the
    // application's printer without a dialog and close it again when it was
    // not open before. TRUE when the request was one of these (a print
    // request only when its file opened).
    virtual BOOL OnDDECommand(LPTSTR lpszCommand);
    // Desktop
    // The shell's registration of the templates that name a file type: on
    // the desktop the program is offered for their files' MIME types (the
    // user's own list; another program's default is never taken).
    // `bCompat` (print and DDE verbs) has nothing to add here.
    virtual void RegisterShellFileTypes(BOOL bCompat = FALSE);
    // Desktop end

    CPtrList m_templateList;
    static CDocManager* pStaticDocManager;

    // Answers the file prompt: fills the name, FALSE when cancelled.
    using PromptFileNameFunc = std::function<BOOL(CString& fileName, BOOL bOpenFileDialog, CDocTemplate* pTemplate)>;
    // Picks the template for File New among several; NULL when cancelled.
    using ChooseTemplateFunc = std::function<CDocTemplate*(const CPtrList& templates)>;
    static PromptFileNameFunc SetPromptFileName(PromptFileNameFunc f);
    static ChooseTemplateFunc SetChooseTemplate(ChooseTemplateFunc f);
};
