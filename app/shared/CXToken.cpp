#include "app/shared/CXToken.h"

#include "app/shared/ScriptParams.h"

IMPLEMENT_DYNAMIC(CXToken, CCmdTarget)

BEGIN_DISPATCH_MAP(CXToken, CCmdTarget)
    DISP_PROPERTY_EX(CXToken, "type", GetType, SetNotSupported, VT_BSTR)
    DISP_PROPERTY(CXToken, "string", m_strString, VT_BSTR)
    DISP_PROPERTY(CXToken, "value", m_strString, VT_BSTR)
    DISP_PROPERTY(CXToken, "lineIndex", m_nLineIndex, VT_I4)
    DISP_PROPERTY(CXToken, "charIndex", m_nCharIndex, VT_I4)
    DISP_PROPERTY(CXToken, "lineSource", m_strLineSource, VT_BSTR)
    DISP_PROPERTY(CXToken, "info", m_strLineSource, VT_BSTR)
    DISP_PROPERTY(CXToken, "tokenType", m_strTokenType, VT_BSTR)
    DISP_DEFVALUE(CXToken, "string")
END_DISPATCH_MAP()

CXToken::CXToken() { EnableAutomation(); }

BSTR CXToken::GetType()
{
    g_pLastTypedObject = this;
    return AllocBstr(u"Token");
}

void CXToken::Set(LPCTSTR name, LPCTSTR lineText, int lineIndex, int startOffset, LPCTSTR extra)
{
    m_strString = name ? name : u"";
    m_strLineSource = lineText ? lineText : u"";
    m_nLineIndex = lineIndex;
    m_nCharIndex = startOffset;
    m_strTokenType = extra ? extra : u"";
}
