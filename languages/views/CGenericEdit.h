// The editor view of every document type whose syntax is described by
// settings: the types scripts define and the built-in ones without a view
// of their own. It takes its type's language settings once, makes the
// document's generic head tag, and serves keywords, delimiter keys,
// spelling and the type's context-help script.
#pragma once

#include "editor/view/CSourceEdit.h"

class CGenericEdit : public CSourceEdit {
    DECLARE_DYNCREATE(CGenericEdit)
public:
    CGenericEdit() = default;

    void OnInitialUpdate() override;
    // Copies the type's settings into the view and makes or joins the
    // document's colouring; once per view, and only with a document type.
    void InitLanguage();
    bool IsLanguageInitialized() const { return m_bLanguageInitialized; }
    CLangTag* MakeLanguageHeadTag() override;
    // The type's keyword map gets the keyword with the element of that name
    // ("quoted string" when the colour scheme has none).
    void AddKeyword(LPCTSTR keyword, LPCTSTR elementName) override;
    // ':' is a delimiter key even when the type defines no delimiters.
    bool IsDelimiter(TCHAR ch) override;
    // A type with spellcheckAll has every word checked.
    int FindNextWord(TextPosition& linePos, CLineData** line, int mode) override;

    // The type's help script: "Help/" + the filter extension without its
    // dot + "ContextHelp.script"; empty without a document type.
    CString GetContextHelpScript() const;
    const CString& GetExtraKeywordChars() const { return m_strExtraKeywordChars; }
    bool IsSpellcheckAll() const { return m_bSpellcheckAll; }

    afx_msg void OnContextHelp();
    afx_msg LRESULT OnHelp(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnAddKeyword(WPARAM wParam, LPARAM lParam);
    afx_msg void OnPaint();

protected:
    DECLARE_MESSAGE_MAP()

private:
    bool m_bLanguageInitialized = false;
    CString m_strExtraKeywordChars;
    bool m_bSpellcheckAll = false;
};
