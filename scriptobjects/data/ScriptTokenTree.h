// The parsers' token sinks over the script objects: every token is a
// script Token, children go to their parent's child list, and the tokens
// given to a list handle are appended to that script List. The tree keeps
// the reference each new token starts with and lets go of it when it ends,
// so tokens that were never attached go with it; what a caller wants to
// keep it takes out with Take.
#pragma once

#include "languages/java/IJavaTokenTree.h"

#include <string>
#include <vector>

class CXList;
class CXToken;
struct IDispatch;

class ScriptTokenTree : public IJavaTokenTree {
public:
    ScriptTokenTree() = default;
    ScriptTokenTree(const ScriptTokenTree&) = delete;
    ScriptTokenTree& operator=(const ScriptTokenTree&) = delete;
    ~ScriptTokenTree();

    Token MakeToken(LPCTSTR string, int lineIndex, int charIndex, LPCTSTR tokenType) override;
    void SetAttributes(Token token, int attributes) override;
    void AddChild(Token parent, Token child) override;

    // The handle under which tokens are appended to the list (which the
    // caller keeps alive).
    Token ListHandle(CXList* list);
    // A token's dispatch with a new reference for the caller; null for none.
    IDispatch* Take(Token token) const;

    // The constructor a class has when it declares none ("Part()" for
    // com.acme.Tool$Part, at line and character -1), appended to a member
    // list unless the list holds a constructor already: a class that
    // declares constructors has no other.
    static void AddImplicitConstructor(CXList& list, const std::u16string& className, int modifiers);

private:
    bool IsList(Token token) const;

    std::vector<CXToken*> m_made; // one reference each
    std::vector<CXList*> m_lists;
};
