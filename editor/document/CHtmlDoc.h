// The document of the HTML file type: a source document with the page's own
// commands. Validate and Compile hand the page to the validation script of
// the tools folder; Run Browser starts the user's browser program on the
// page's file; Configure edits the syntax-check choices.
#pragma once

#include "editor/document/CSourceDoc.h"

class CHtmlDoc : public CSourceDoc {
    DECLARE_DYNCREATE(CHtmlDoc)
public:
    static constexpr UINT kCmdValidate = 40132;
    static constexpr UINT kCmdRunBrowser = 40091;
    static constexpr UINT kCmdCompile = 32910;
    static constexpr UINT kCmdConfigure = 40070;
    // The script both Validate and Compile run.
    static constexpr const char16_t* kValidateScript = u"@Tools\\Html\\validate.script";

    // The path of the page on disk for a command that needs the file: an
    // untitled page is saved through the Save As prompt first, a modified one
    // saved. Empty when the page still has no path.
    static void GetPathForCommand(CString& path, CHtmlDoc* document);

protected:
    afx_msg void OnValidate();
    afx_msg void OnUpdateValidate(CCmdUI* pCmdUI);
    afx_msg void OnRunBrowser();
    afx_msg void OnUpdateRunBrowser(CCmdUI* pCmdUI);
    afx_msg void OnCompile();
    afx_msg void OnUpdateCompile(CCmdUI* pCmdUI);
    afx_msg void OnConfigure();
    DECLARE_MESSAGE_MAP()
};
