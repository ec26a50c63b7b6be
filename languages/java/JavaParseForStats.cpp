/*
 * Builds a tree of declarations and references in which type names are resolved through the
 * package and imports met so far. Declarations that can hold others go through Open and become the
 * last entry of Scopes until Close; fields, locals, names and calls are added to whichever entry
 * is last. The callbacks return 1 throughout, so the whole text is covered.
 */
#include "languages/java/JavaParseForStats.h"

namespace {

std::u16string NameOf(const JavaParseValue& v) { return std::u16string(v.Name, static_cast<size_t>(v.NameLength)); }

} // namespace

JavaParseForStats::JavaParseForStats(std::u16string filePath, IJavaTokenTree& tree, std::u16string text, JavaPathList sourcePaths, JavaPathList classPaths)
    : FilePath(std::move(filePath)), Paths(std::move(sourcePaths), std::move(classPaths)), m_tree(tree), m_text(std::move(text))
{
    Text = m_text.c_str();
    // Uses the FilePath member because the parameter has been moved from. This token stays at the
    // bottom of Scopes for the whole parse.
    Root = m_tree.MakeToken(FilePath.c_str(), 0, 0, u"file");
    m_tree.SetAttributes(Root, 0);
    Scopes.push_back(Root);
}

int JavaParseForStats::GetResult(CString& result)
{
    result = FilePath.c_str();
    return 1;
}

std::u16string JavaParseForStats::Resolved(const std::u16string& text) const
{
    std::u16string full;
    // The outcome is not checked: whatever the lookup leaves in full becomes the token's text.
    Paths.ResolveTypeName(text, full);
    return full;
}

JavaParseForStats::Token JavaParseForStats::Make(const std::u16string& text, const JavaParseValue& at, LPCTSTR type)
{
    return m_tree.MakeToken(text.c_str(), at.Line - 1, at.Column, type);
}

JavaParseForStats::Token JavaParseForStats::Make(const std::u16string& text, const JavaParseValue& at, LPCTSTR type, int attributes)
{
    Token token = Make(text, at, type);
    m_tree.SetAttributes(token, attributes);
    return token;
}

void JavaParseForStats::Open(Token token)
{
    // Attach to the enclosing scope before the push; afterwards the last entry is the token
    // itself.
    m_tree.AddChild(Scopes.back(), token);
    Scopes.push_back(token);
}

int JavaParseForStats::Close()
{
    // The file token is never popped, so Scopes.back() stays valid even when a damaged text has
    // more ends than beginnings.
    if (Scopes.size() > 1) Scopes.pop_back();
    return 1;
}

int JavaParseForStats::BeginClass(const JavaParseValue& name, const JavaParseValue* superclass, int modifiers, JavaValueList& interfaces, int, int)
{
    std::u16string full = NameOf(name);
    // Only a name without a dot gets the package: Foo in a.b becomes a.b.Foo.
    if (!Paths.Package.empty() && full.find(u'.') == std::u16string::npos) full = Paths.Package + u"." + full;
    Token token = Make(full, name, u"class", modifiers);
    Open(token);
    // The supertypes are placed at the class name's position, not at their own.
    m_tree.AddChild(token, Make(superclass ? Resolved(NameOf(*superclass)) : u"java.lang.Object", name, u"extends", modifiers));
    for (const auto& entry : interfaces) m_tree.AddChild(token, Make(Resolved(NameOf(*entry)), name, u"implements", modifiers));
    // The caller's list is emptied once used, so these names do not carry over to the next header.
    interfaces.clear();
    return 1;
}

int JavaParseForStats::BeginInterface(const JavaParseValue& name, int modifiers, JavaValueList& interfaces, int, int)
{
    std::u16string full = NameOf(name);
    if (!Paths.Package.empty() && full.find(u'.') == std::u16string::npos) full = Paths.Package + u"." + full;
    Token token = Make(full, name, u"interface", modifiers);
    Open(token);
    // The interfaces that an interface extends are written as "implements" too, and no "extends"
    // token is made.
    for (const auto& entry : interfaces) m_tree.AddChild(token, Make(Resolved(NameOf(*entry)), name, u"implements", modifiers));
    interfaces.clear();
    return 1;
}

void JavaParseForStats::AddParameters(Token owner, const JavaParseValue* first)
{
    // The chain alternates type and name, so a step is two links. The name goes under its type,
    // which keeps each pair together.
    for (const JavaParseValue* type = first; type; type = type->Next ? type->Next->Next : nullptr) {
        Token parameter = Make(Resolved(NameOf(*type)), *type, u"parameterType");
        m_tree.AddChild(owner, parameter);
        if (type->Next) m_tree.AddChild(parameter, Make(NameOf(*type->Next), *type->Next, u"parameterName"));
    }
}

int JavaParseForStats::AddMethod(int modifiers, const JavaParseValue& result, const JavaParseValue& declarator, const JavaParseValue*, int, int)
{
    Token method = Make(NameOf(declarator), declarator, u"method", modifiers);
    // The method stays open after this, so its locals, names and calls land under it until
    // EndMethod.
    Open(method);
    m_tree.AddChild(method, Make(Resolved(NameOf(result)), result, u"returnType", modifiers));
    // The parameters hang on the declarator's own chain, right after the method's name.
    AddParameters(method, declarator.Next);
    return 1;
}

int JavaParseForStats::AddConstructor(int modifiers, const JavaParseValue& name, const JavaParseValue* parameters, const JavaParseValue*, int, int)
{
    Token constructor = Make(NameOf(name), name, u"constructor", modifiers);
    Open(constructor);
    AddParameters(constructor, parameters);
    return 1;
}

int JavaParseForStats::AddField(const JavaParseValue& declarator, const JavaParseValue& type, int modifiers)
{
    // The type is the outer token: Foo bar gives "fieldType" with the resolved Foo, holding
    // "fieldName" with bar.
    Token field = Make(Resolved(NameOf(type)), type, u"fieldType", modifiers);
    m_tree.AddChild(field, Make(NameOf(declarator), declarator, u"fieldName"));
    m_tree.AddChild(Scopes.back(), field);
    return 1;
}

int JavaParseForStats::AddLocalVariable(const JavaParseValue& declarator, const JavaParseValue& type, int flags)
{
    Token local = Make(Resolved(NameOf(type)), type, u"localType", flags);
    m_tree.AddChild(local, Make(NameOf(declarator), declarator, u"localName"));
    m_tree.AddChild(Scopes.back(), local);
    return 1;
}

// The name is kept as written; it may be a variable, so it is not resolved as a type.
void JavaParseForStats::OnName(const JavaParseValue& name) { m_tree.AddChild(Scopes.back(), Make(NameOf(name), name, u"access")); }

// Calls go under the innermost open declaration, without their arguments.
void JavaParseForStats::OnMethodCall(const JavaParseValue& method, const JavaParseValue*) { m_tree.AddChild(Scopes.back(), Make(NameOf(method), method, u"call")); }
