/*
 * Stores what a tab page is given and draws nothing; null texts become empty strings, and the
 * document pointer is kept without ownership.
 */
#include "browser/CXHtmlEditor.h"

IMPLEMENT_DYNCREATE(CXHtmlEditor, CView)

void CXHtmlEditor::OnDraw(CDC*) {}

void CXHtmlEditor::SetTabInfo(LPCTSTR title, LPCTSTR script, BOOL flag, CDocument* document, LPCTSTR extra)
{
    m_strTabTitle = title ? title : u"";
    m_strScript = script ? script : u"";
    m_bFlag = flag;
    m_pFrameDocument = document;
    m_strExtra = extra ? extra : u"";
}
