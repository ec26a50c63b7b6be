// The editor view of Java documents: the document's Java head tag (the Java
// tags scan it and indent by it), the Java keyword-colour map, Java's
// bracket characters, the Java context-help script and the Reformat command.
#pragma once

#include "editor/view/CSourceEdit.h"

class CJavaSourceEdit : public CSourceEdit {
    DECLARE_DYNCREATE(CJavaSourceEdit)
public:
    CJavaSourceEdit();

    void OnInitialUpdate() override;
    // Makes or joins the document's Java colouring; once per view. The
    // type's language settings are not copied: the Java tags know Java, so a
    // document shown without a type is coloured too.
    void InitLanguage();
    bool IsLanguageInitialized() const { return m_bLanguageInitialized; }
    // Reads the "java" keyword files while the Java map is still empty and
    // points the tags' current map at it.
    CLangTag* MakeLanguageHeadTag() override;
    // The Java keyword-colour map gets (or replaces) the keyword.
    void AddKeyword(LPCTSTR keyword, LPCTSTR elementName) override;
    // The bracket keys, and ':' (a case label's end).
    bool IsBlockDelimiter(TCHAR ch) override;

    // Reformat is offered in a smart indentation mode on an editable document.
    bool CanReformat() const;

    afx_msg void OnContextHelp();
    afx_msg LRESULT OnHelp(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnAddKeyword(WPARAM wParam, LPARAM lParam);
    afx_msg void OnReformatCommand();
    afx_msg void OnUpdateReformat(CCmdUI* pCmdUI);
    afx_msg void OnUpdateJavaHelpFiles(CCmdUI* pCmdUI);
    afx_msg void OnPaint();

    // The status text of the Reformat command.
    static constexpr const char16_t* kReformatPrompt =
        u"Reformat and reindent the selection or if no selection then reformat and reindent the entire file. "
        u"Reformat can change the number of lines in a file.";

protected:
    DECLARE_MESSAGE_MAP()

private:
    bool m_bLanguageInitialized = false;
};
