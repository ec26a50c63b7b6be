/*
 * Implements a tree node that scripts can read and write and that an archive can store and load.
 * The child list is held twice, as a VARIANT for scripts and the archive and as a typed pointer
 * with its own reference for the C++ methods. The two must be kept in step: the first added child
 * sets both, while assigning or loading the VARIANT derives the pointer from it again.
 */
#include "app/shared/CXToken.h"

#include "app/shared/CXList.h"
#include "app/shared/ObjectsReadScope.h"
#include "app/shared/ScriptParams.h"

#include "platform/mfc/CArchive.h"
#include "platform/mfc/CArchiveException.h"

IMPLEMENT_SERIAL(CXToken, CCmdTarget, VERSIONABLE_SCHEMA | 3)

const CLSID& CXToken::ClassId()
{
    static const CLSID id = {};
    return id;
}

BEGIN_DISPATCH_MAP(CXToken, CCmdTarget)
    DISP_PROPERTY_EX(CXToken, "type", GetType, SetNotSupported, VT_BSTR)
    DISP_PROPERTY(CXToken, "string", m_strString, VT_BSTR)
    DISP_PROPERTY(CXToken, "value", m_strString, VT_BSTR)
    DISP_PROPERTY(CXToken, "lineIndex", m_nLineIndex, VT_I4)
    DISP_PROPERTY(CXToken, "charIndex", m_nCharIndex, VT_I4)
    DISP_PROPERTY(CXToken, "lineSource", m_strLineSource, VT_BSTR)
    DISP_PROPERTY(CXToken, "info", m_strLineSource, VT_BSTR)
    DISP_PROPERTY(CXToken, "tokenType", m_strTokenType, VT_BSTR)
    DISP_PROPERTY(CXToken, "tokenClass", m_nTokenClass, VT_I4)
    DISP_PROPERTY_EX(CXToken, "attributes", GetAttributes, SetAttributesMember, VT_VARIANT)
    DISP_PROPERTY_EX(CXToken, "childList", GetChildListMember, SetChildListMember, VT_VARIANT)
    DISP_DEFVALUE(CXToken, "string")
END_DISPATCH_MAP()

CXToken::CXToken()
{
    // VariantClear acts on the type tag it finds, so both values need a valid empty tag before any
    // setter runs.
    VariantInit(&m_attributes);
    VariantInit(&m_childList);
    EnableAutomation();
}

CXToken::~CXToken()
{
    VariantClear(&m_attributes);
    VariantClear(&m_childList);
    if (m_pChildList) m_pChildList->ExternalRelease();
}

BSTR CXToken::GetType()
{
    g_pLastTypedObject = this;
    return AllocBstr(u"Token");
}

// Null texts become empty ones. Class, attributes and children are not touched, so a reused token
// keeps them.
void CXToken::Init(LPCTSTR string, LPCTSTR lineSource, int lineIndex, int charIndex, LPCTSTR tokenType)
{
    m_strString = string ? string : u"";
    m_strLineSource = lineSource ? lineSource : u"";
    m_nLineIndex = lineIndex;
    m_nCharIndex = charIndex;
    m_strTokenType = tokenType ? tokenType : u"";
}

void CXToken::AddChild(CXToken* child)
{
    if (!child) return;
    if (!m_pChildList) {
        m_pChildList = new CXList; // the held reference
        VariantClear(&m_childList);
        m_childList.vt = VT_DISPATCH;
        // TRUE adds a reference for the VARIANT on top of the creation reference kept by
        // m_pChildList, so each can be released on its own.
        m_childList.pdispVal = m_pChildList->GetIDispatch(TRUE);
    }
    m_pChildList->AddObject(child->GetIDispatch(FALSE), true);
}

void CXToken::SetAttributes(long value)
{
    VariantClear(&m_attributes);
    m_attributes.vt = VT_I4;
    m_attributes.lVal = static_cast<LONG>(value);
}

void CXToken::RemoveLastChild()
{
    if (!m_pChildList || m_pChildList->GetCount() == 0) return;
    VARIANT last = m_pChildList->RemoveTail();
    VariantClear(&last);
}

VARIANT CXToken::GetAttributes()
{
    // The caller receives its own copy and has to clear it.
    VARIANT out;
    VariantInit(&out);
    VariantCopy(&out, &m_attributes);
    return out;
}

void CXToken::SetAttributesMember(const VARIANT& value)
{
    VariantClear(&m_attributes);
    // VariantCopyInd follows a by-reference value, so the member never keeps a pointer into the
    // script's own variable.
    VariantCopyInd(&m_attributes, &value);
}

VARIANT CXToken::GetChildListMember()
{
    VARIANT out;
    VariantInit(&out);
    VariantCopy(&out, &m_childList);
    return out;
}

void CXToken::SetChildListMember(const VARIANT& value)
{
    VariantClear(&m_childList);
    VariantCopyInd(&m_childList, &value);
    TakeChildListFromValue();
}

// The new list is referenced before the old one is released, so assigning the same list again
// cannot free it in between. If the value yields no list, the pointer becomes null while the
// VARIANT keeps the value, and the next AddChild replaces that value with a new list.
void CXToken::TakeChildListFromValue()
{
    CXList* list = static_cast<CXList*>(VariantToObject(m_childList, RUNTIME_CLASS(CXList)));
    if (list) list->ExternalAddRef();
    if (m_pChildList) m_pChildList->ExternalRelease();
    m_pChildList = list;
}

void CXToken::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // The casts fix each number at the width of int, whatever the width of long; loading reads
        // into int variables to match.
        ar << m_strString << static_cast<int>(m_nLineIndex) << static_cast<int>(m_nCharIndex);
        ar << m_strLineSource << m_strTokenType << static_cast<int>(m_nTokenClass);
        WriteVariant(m_attributes, ar);
        WriteVariant(m_childList, ar);
        return;
    }
    const UINT schema = ar.GetObjectSchema();
    // A token written by a later program has fields this one cannot place.
    if (schema > 3) AfxThrowArchiveException(CArchiveException::badSchema);
    int line = 0, character = 0;
    ar >> m_strString >> line >> character;
    m_nLineIndex = line;
    m_nCharIndex = character;
    // Schema 1 data ends here, and reading further would run into whatever follows the token.
    if (schema < 2) return;
    ar >> m_strLineSource >> m_strTokenType;
    if (schema >= 3) {
        int tokenClass = 0;
        ar >> tokenClass;
        m_nTokenClass = tokenClass;
    }
    ObjectsReadScope scope(ar);
    ReadVariant(ar, m_attributes, scope.Table());
    ReadVariant(ar, m_childList, scope.Table());
    // Loading fills only the VARIANT. Without this step AddChild and RemoveLastChild would still
    // work on the previous list, or on none.
    TakeChildListFromValue();
}
