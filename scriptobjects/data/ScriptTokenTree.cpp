/*
 * Builds script tokens for the parsers and tracks who owns them. A handle is either a token made
 * here or a list registered through ListHandle; both are bare pointers, so IsList must decide
 * before any cast. Lists therefore have to be registered before a parser uses them as parents.
 */
#include "scriptobjects/data/ScriptTokenTree.h"

#include "app/shared/CXList.h"
#include "app/shared/CXToken.h"

#include <algorithm>

ScriptTokenTree::~ScriptTokenTree()
{
    for (CXToken* token : m_made) token->ExternalRelease();
}

IJavaTokenTree::Token ScriptTokenTree::MakeToken(LPCTSTR string, int lineIndex, int charIndex, LPCTSTR tokenType)
{
    auto* token = new CXToken;
    token->Init(string, u"", lineIndex, charIndex, tokenType);
    // Keeps the token's first reference until the destructor, so handles stay valid for the tree's
    // lifetime.
    m_made.push_back(token);
    return token;
}

bool ScriptTokenTree::IsList(Token token) const { return std::find(m_lists.begin(), m_lists.end(), token) != m_lists.end(); }

void ScriptTokenTree::SetAttributes(Token token, int attributes)
{
    if (token && !IsList(token)) static_cast<CXToken*>(token)->SetAttributes(attributes);
}

void ScriptTokenTree::AddChild(Token parent, Token child)
{
    // A list can be a parent but never a child; such calls and null handles are ignored.
    if (!parent || !child || IsList(child)) return;
    auto* token = static_cast<CXToken*>(child);
    if (IsList(parent))
        static_cast<CXList*>(parent)->AddObject(token->GetIDispatch(FALSE), true);
    else
        static_cast<CXToken*>(parent)->AddChild(token);
}

IJavaTokenTree::Token ScriptTokenTree::ListHandle(CXList* list)
{
    if (list && !IsList(list)) m_lists.push_back(list);
    return list;
}

IDispatch* ScriptTokenTree::Take(Token token) const
{
    if (!token || IsList(token)) return nullptr;
    // TRUE adds a reference, so the result outlives the tree.
    return static_cast<CXToken*>(token)->GetIDispatch(TRUE);
}

void ScriptTokenTree::AddImplicitConstructor(CXList& list, const std::u16string& className, int modifiers)
{
    for (int i = 0; i < list.GetCount(); ++i) {
        const VARIANT* item = list.GetAt(i);
        auto* token = item && item->vt == VT_DISPATCH ? dynamic_cast<CXToken*>(CCmdTarget::FromIDispatch(item->pdispVal)) : nullptr;
        if (token && token->m_strTokenType == u"constructor") return;
    }
    // For "com.acme.Tool$Part" the cut is 13, which leaves "Part"; a name without '.' or '$' is
    // used whole.
    const size_t cut = className.find_last_of(u".$");
    auto* token = new CXToken;
    token->Init((className.substr(cut == std::u16string::npos ? 0 : cut + 1) + u"()").c_str(), u"", -1, -1, u"constructor");
    token->SetAttributes(modifiers);
    // This token is not in m_made, so no tree releases it.
    list.AddObject(token->GetIDispatch(FALSE), false);
}
