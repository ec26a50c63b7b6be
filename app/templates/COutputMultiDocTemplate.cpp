/*
 * Hands the output type's resource number, classes and create script to the editor type, whose
 * behaviour stays unchanged.
 */
#include "app/templates/COutputMultiDocTemplate.h"

IMPLEMENT_DYNAMIC(COutputMultiDocTemplate, CEditorMultiDocTemplate)

COutputMultiDocTemplate::COutputMultiDocTemplate(CRuntimeClass* pDocClass, CRuntimeClass* pViewClass,
                                                 LPCTSTR createScript)
    : CEditorMultiDocTemplate(kResource, pDocClass, pViewClass, createScript)
{
}
