// The output file type. It behaves as any editor type; the class tells the
// document manager which template holds the output panel's documents (they
// keep no per-type tab settings and are not asked to save).
#pragma once

#include "app/templates/CEditorMultiDocTemplate.h"

class COutputMultiDocTemplate : public CEditorMultiDocTemplate {
    DECLARE_DYNAMIC(COutputMultiDocTemplate)
public:
    // The built-in output type (resource 275) with the output document and view classes.
    COutputMultiDocTemplate(CRuntimeClass* pDocClass, CRuntimeClass* pViewClass, LPCTSTR createScript);

    static constexpr UINT kResource = 275;
};
