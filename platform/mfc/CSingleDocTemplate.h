// CSingleDocTemplate: one document at a time, in the main frame.
#pragma once

#include "platform/mfc/CDocTemplate.h"

// Overrides the document list of the base template with a single pointer; opening a second file
// reuses the document.
class CSingleDocTemplate : public CDocTemplate {
    DECLARE_DYNAMIC(CSingleDocTemplate)
public:
    CSingleDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                       CRuntimeClass* pViewClass);
    ~CSingleDocTemplate() override;

    POSITION GetFirstDocPosition() const override;
    CDocument* GetNextDoc(POSITION& rPos) const override;
    void AddDocument(CDocument* pDoc) override;
    void RemoveDocument(CDocument* pDoc) override;
    CDocument* OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible = TRUE) override;
    void SetDefaultTitle(CDocument* pDocument) override;

    // Null while there is no document. The destructor does not delete it, and RemoveDocument
    // clears it.
    CDocument* m_pOnlyDoc = nullptr;
};
