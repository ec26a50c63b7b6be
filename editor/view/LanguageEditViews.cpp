/*
 * Makes the language views creatable at run time and sets the delimiters of the two that have
 * their own constructors.
 */
#include "editor/view/LanguageEditViews.h"

IMPLEMENT_DYNCREATE(CTextEdit, CSourceEdit)
IMPLEMENT_DYNCREATE(CJavaSourceEdit, CSourceEdit)
IMPLEMENT_DYNCREATE(CJScriptEdit, CSourceEdit)
IMPLEMENT_DYNCREATE(CVBScriptEdit, CSourceEdit)
IMPLEMENT_DYNCREATE(CGenericEdit, CSourceEdit)
IMPLEMENT_DYNCREATE(CScriptEdit, CSourceEdit)
IMPLEMENT_DYNCREATE(CHtmlEdit, CSourceEdit)
IMPLEMENT_DYNCREATE(CTexEdit, CSourceEdit)
IMPLEMENT_DYNCREATE(CVrmlEdit, CSourceEdit)

CTexEdit::CTexEdit() { SetLanguageDelimiters(u"", u""); }

CVrmlEdit::CVrmlEdit()
{
    m_strCommentOpen.Empty();
    m_strCommentClose.Empty();
    m_strLineComment = u"#";
    // Both strings list their brackets in the same order: '{' with '}', '[' with ']'.
    SetLanguageDelimiters(u"{[", u"}]");
}
