// The script object "DocumentTemplate": one document type's settings as a
// script reads and changes them. It names its type by extension and finds
// the live template through the main window when first used; every read
// and change of the template runs on the user-interface thread.
#pragma once

#include "platform/mfc/afxdisp.h"

class CEditorMultiDocTemplate;
class CUserMultiDocTemplate;

class CXDocumentTemplate : public CCmdTarget {
public:
    CXDocumentTemplate();
    // For a live template: its extension and filter name, and the template itself.
    explicit CXDocumentTemplate(CEditorMultiDocTemplate* type);

    CString m_strFileType;
    CString m_strFileTypeName;

    // The live template, looked up until found and then kept; null when
    // there is none. Most members need an editor template.
    CUserMultiDocTemplate* FindUserTemplate();
    CEditorMultiDocTemplate* FindTemplate();

    const DispatchTable* GetDispatchTable() const override;
    static const DispatchTable& GetThisDispatchTable();

private:
    CUserMultiDocTemplate* m_pTemplate = nullptr;
};

// Installs the maker that hands a template's object to the scripts that
// ask for one (the Dash hooks, Application.createDocumentType), and the
// road by which the types' smart keys run their handler scripts.
void InstallDocumentTemplateObjects();
