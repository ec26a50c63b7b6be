/*
 * Turns the parser's callbacks into an outline of tokens in a tree the caller supplies. Scopes is
 * the path from the file token down to the innermost open declaration: beginning a type, method or
 * constructor pushes onto it, the matching end pops it, and new tokens go under its last entry.
 * The callbacks return 1, so a syntax error or an unwanted field does not end the outline.
 */
#include "languages/java/JavaParseClassData.h"

#include "app/shared/OutputLines.h"

bool g_bReportSyntaxErrors = true;

JavaParseClassData::JavaParseClassData(std::u16string filePath, IJavaTokenTree& tree, std::u16string text, int reportErrors, int includeFields)
    : ReportErrors(reportErrors), FilePath(std::move(filePath)), IncludeFields(includeFields), m_tree(tree), m_text(std::move(text))
{
    Text = m_text.c_str();
    Root = m_tree.MakeToken(u"", 0, 0, u"file");
    m_tree.SetAttributes(Root, 0);
    Scopes.push_back({Root, false});
}

JavaParseClassData::Token JavaParseClassData::Make(LPCTSTR string, const JavaParseValue& at, LPCTSTR type)
{
    return m_tree.MakeToken(string, at.Line - 1, at.Column, type);
}

void JavaParseClassData::Open(Token token, bool isClass)
{
    // Add comes first because it uses the last scope; after the push the token would become its
    // own child.
    Add(token);
    Scopes.push_back({token, isClass});
}

int JavaParseClassData::Close(const JavaParseValue& end, LPCTSTR type)
{
    // The file token stays, whatever a damaged text closes.
    if (Scopes.size() > 1) Scopes.pop_back();
    // Made after the pop, so it follows the closed token as a sibling: with file, class and method
    // open, "end of method" lands in the class.
    Add(Make(u"", end, type));
    return 1;
}

int JavaParseClassData::GetResult(CString& result)
{
    result = FilePath.c_str();
    return 1;
}

void JavaParseClassData::OnSyntaxError(JavaLexer& lexer, int)
{
    // The file token is marked even when no message is written. Messages need a later line than
    // the last one reported, so several errors on one line give one message.
    m_tree.SetAttributes(Root, -1);
    if (!g_bReportSyntaxErrors || !ReportErrors || FilePath.empty() || lexer.Line <= LastErrorLine) return;
    LastErrorLine = lexer.Line;
    WriteLocatedMessage(lexer.Line, u"Syntax Error", FilePath.c_str(), -2, nullptr, 1);
}

int JavaParseClassData::BeginClass(const JavaParseValue& name, const JavaParseValue*, int modifiers, JavaValueList&, int, int)
{
    Token token = Make(name, u"class");
    m_tree.SetAttributes(token, modifiers);
    Open(token, true);
    return 1;
}

int JavaParseClassData::BeginInterface(const JavaParseValue& name, int modifiers, JavaValueList& interfaces, int a, int b)
{
    return BeginClass(name, nullptr, modifiers, interfaces, a, b);
}

int JavaParseClassData::BeginAnonymousClass(LPCTSTR name, const JavaParseValue& base, int contextA, int, int)
{
    Token token = Make(name, base, u"class");
    m_tree.SetAttributes(token, contextA);
    Open(token, true);
    return 1;
}

void JavaParseClassData::AddParameters(Token owner, const JavaParseValue* first)
{
    // Each pass takes a type and its name: for int, a, String, b it visits int, then String. A
    // type with no name after it ends the loop.
    for (const JavaParseValue* type = first; type; type = type->Next ? type->Next->Next : nullptr) {
        m_tree.AddChild(owner, Make(*type, u"parameterType"));
        if (type->Next) m_tree.AddChild(owner, Make(*type->Next, u"parameterName"));
    }
}

int JavaParseClassData::AddMethod(int modifiers, const JavaParseValue& result, const JavaParseValue& declarator, const JavaParseValue*, int, int)
{
    Token method = Make(declarator, u"method");
    m_tree.SetAttributes(method, modifiers);
    Open(method, false);
    Token returns = Make(result, u"returnType");
    m_tree.SetAttributes(returns, modifiers);
    m_tree.AddChild(method, returns);
    AddParameters(method, declarator.Next);
    return 1;
}

int JavaParseClassData::AddConstructor(int modifiers, const JavaParseValue& name, const JavaParseValue* parameters, const JavaParseValue*, int, int)
{
    Token constructor = Make(name, u"constructor");
    m_tree.SetAttributes(constructor, modifiers);
    Open(constructor, false);
    AddParameters(constructor, parameters);
    return 1;
}

int JavaParseClassData::AddField(const JavaParseValue& declarator, const JavaParseValue&, int modifiers)
{
    // Only fields directly in a class count; returning 1 lets the parse go on without them.
    if (!IncludeFields || !Scopes.back().isClass) return 1;
    Token field = Make(declarator, u"field");
    m_tree.SetAttributes(field, modifiers);
    Add(field);
    return 1;
}

int JavaParseClassData::AddLocalVariable(const JavaParseValue& declarator, const JavaParseValue&, int flags)
{
    // IncludeFields does not hold back locals, though they share the "field" type.
    Token field = Make(declarator, u"field");
    m_tree.SetAttributes(field, flags);
    Add(field);
    return 1;
}
