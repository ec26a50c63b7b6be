// The editor view of HTML pages and of every type edited as HTML. It sets
// up the page's tag model once for its document, tells which elements pair
// with nothing, matches brackets and tags by the HTML rules, decides where a
// page's words are spell-checked and runs the HTML context-help script.
#pragma once

#include "editor/view/CSourceEdit.h"
#include "languages/html/HtmlRules.h"

class CHtmlEdit : public CSourceEdit {
    DECLARE_DYNCREATE(CHtmlEdit)
public:
    CHtmlEdit();

    void OnInitialUpdate() override;
    // Takes the type's delimiters, flag word, directive characters, string
    // escape and server language, then makes or joins the document's page
    // tag; once per view, and only with a document type.
    void InitLanguage();
    bool IsLanguageInitialized() const { return m_bLanguageInitialized; }
    CLangTag* MakeLanguageHeadTag() override;
    // Keywords of every HTML view: the program-wide HTML keyword map.
    void AddKeyword(LPCTSTR keyword, LPCTSTR elementName) override;
    bool IsSpellCheckedAt(LPCTSTR text, CLineData* line, int position) override;
    bool FindMatchForward(LPCTSTR open, LPCTSTR close, TextPosition start, TextPosition* out, int depth) override;
    // One-character texts match by the HTML rules unless `plain`; sets of
    // several characters (the script blocks' bracket searches) keep the
    // source view's scan over strings and comments.
    bool MatchBackward(LPCTSTR opens, LPCTSTR closes, TextPosition* result, TextPosition start, int* depth,
                       BOOL plain) override;

    // The view's answers for tag texts (see HtmlUnpairedRules).
    bool IsUnpairedOpenTag(LPCTSTR text) const;
    bool IsUnpairedEndTag(LPCTSTR text) const;
    HtmlUnpairedRules GetUnpairedRules() const;
    DWORD GetHtmlFlags() const { return m_nHtmlFlags; }
    const CString& GetSpecialChars() const { return m_strSpecialChars; }
    int GetServerLanguage() const { return m_nServerLanguage; }

    afx_msg void OnContextHelp();
    afx_msg LRESULT OnHelp(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnAddKeyword(WPARAM wParam, LPARAM lParam);
    afx_msg void OnPaint();

protected:
    DECLARE_MESSAGE_MAP()

private:
    DWORD m_nHtmlFlags = 0;
    CString m_strSpecialChars;
    int m_nServerLanguage = 0;
    bool m_bLanguageInitialized = false;
};
