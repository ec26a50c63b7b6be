/*
 * Turns the parser's callbacks into a tree of tokens. Scopes is a stack whose last entry receives
 * the next token: opening a class, method or constructor adds its token to the current parent and
 * pushes it, and the matching End call pops it and adds a marker. The constructor puts the file
 * token on the stack first, so that later tokens have a parent.
 */
#include "languages/csharp/CSharpParseClassData.h"

#include "app/shared/OutputLines.h"
#include "languages/java/JavaParseClassData.h"

CSharpParseClassData::CSharpParseClassData(std::u16string filePath, IJavaTokenTree& tree, std::u16string text, int reportErrors, int includeFields)
    : ReportErrors(reportErrors), FilePath(std::move(filePath)), IncludeFields(includeFields), m_tree(tree), m_text(std::move(text))
{
    // Text points into m_text's buffer, so m_text must stay unchanged while the parse reads it.
    Text = m_text.c_str();
    Root = m_tree.MakeToken(u"", 0, 0, u"file");
    m_tree.SetAttributes(Root, 0);
    Scopes.push_back({Root, false});
}

CSharpParseClassData::Token CSharpParseClassData::Make(LPCTSTR string, const CSharpParseValue& at, LPCTSTR type, int value)
{
    Token token = m_tree.MakeToken(string, at.Line - 1, at.Column, type);
    m_tree.SetAttributes(token, value);
    return token;
}

void CSharpParseClassData::Add(Token token)
{
    if (!Scopes.empty()) m_tree.AddChild(Scopes.back().token, token);
}

int CSharpParseClassData::OpenClass(const CSharpParseValue& name, int modifiers)
{
    Token token = Make(name.Name, name, u"class", modifiers);
    Add(token);
    Scopes.push_back({token, true});
    return 1;
}

int CSharpParseClassData::Close(const CSharpParseValue& end, LPCTSTR type)
{
    // The file token stays, whatever a damaged text closes.
    if (Scopes.size() > 1) Scopes.pop_back();
    // The pop comes first, so the marker becomes a sibling of the token it closes, not its child.
    Add(m_tree.MakeToken(u"", end.Line - 1, end.Column, type));
    return 1;
}

void CSharpParseClassData::AddParameters(Token owner, const CSharpParseValue* parameters)
{
    for (const CSharpParseValue* record : CSharpParameterRecords(parameters)) {
        const CSharpParameter p = SplitCSharpParameter(*record);
        // Type and name alternate under the owner: two parameters give type, name, type, name,
        // each pair sharing its record's position.
        m_tree.AddChild(owner, m_tree.MakeToken(p.Shown().c_str(), record->Line - 1, record->Column, u"parameterType"));
        m_tree.AddChild(owner, m_tree.MakeToken(p.name.c_str(), record->Line - 1, record->Column, u"parameterName"));
    }
}

int CSharpParseClassData::AddConstructor(int modifiers, const CSharpParseValue& name, const CSharpParseValue* parameters, int, int)
{
    Token constructor = Make(name.Name, name, u"constructor", modifiers);
    Add(constructor);
    Scopes.push_back({constructor, false});
    AddParameters(constructor, parameters);
    return 1;
}

int CSharpParseClassData::AddMethod(int modifiers, const CSharpParseValue& type, const CSharpParseValue& name, const CSharpParseValue* parameters, int, int)
{
    Token method = Make(name.Name, name, u"method", modifiers);
    Add(method);
    Scopes.push_back({method, false});
    m_tree.AddChild(method, Make(type.Name, type, u"returnType", modifiers));
    AddParameters(method, parameters);
    return 1;
}

int CSharpParseClassData::AddField(const CSharpParseValue& declarator, const CSharpParseValue&, int modifiers)
{
    // The scope test keeps fields out of the file token, methods and constructors; local variables
    // skip it and ignore IncludeFields.
    if (IncludeFields && !Scopes.empty() && Scopes.back().isClass) Add(Make(declarator.Name, declarator, u"field", modifiers));
    return 1;
}

int CSharpParseClassData::AddLocalVariable(const CSharpParseValue& declarator, const CSharpParseValue&, int flags)
{
    Add(Make(declarator.Name, declarator, u"field", flags));
    return 1;
}

void CSharpParseClassData::OnSyntaxError(CSharpLexer& lexer, int)
{
    // Set before the tests below, so the tree shows the error even when no message is written.
    m_tree.SetAttributes(Root, -1);
    if (!g_bReportSyntaxErrors || !ReportErrors || FilePath.empty() || lexer.Line <= LastErrorLine) return;
    LastErrorLine = lexer.Line;
    WriteLocatedMessage(lexer.Line, u"Syntax Error", FilePath.c_str(), -2, nullptr, 1);
}
