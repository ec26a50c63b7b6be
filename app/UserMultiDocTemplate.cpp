/*
 * Gives the program's templates a default OpenFileDocument that drops the activation and
 * view-state arguments and forwards to the virtual OpenDocumentFile, so a derived template's
 * override is the one that runs.
 */
#include "app/UserMultiDocTemplate.h"

IMPLEMENT_DYNAMIC(CUserMultiDocTemplate, CMultiDocTemplate)

CUserMultiDocTemplate::CUserMultiDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                                             CRuntimeClass* pViewClass)
    : CMultiDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass)
{
}

CDocument* CUserMultiDocTemplate::OpenFileDocument(LPCTSTR lpszPathName, BOOL bMakeVisible, BOOL /*bActivate*/,
                                                   int /*nViewState*/)
{
    return OpenDocumentFile(lpszPathName, bMakeVisible);
}
