/*
 * Finds the type of one name with a stack of scopes, each entry holding the type last declared for
 * the name there, or empty. Methods, constructors and interfaces push an entry, and a matching
 * declaration overwrites the innermost one. After the parse, GetResolvedType takes the innermost
 * entry that isn't empty and translates it through the predefined types and the aliases.
 */
#include "languages/csharp/CSharpParseForVariable.h"

#include "app/shared/EventScripts.h"
#include "app/shared/OutputLines.h"
#include "platform/win/sysparams.h"

namespace {

struct Predefined {
    const char16_t* keyword;
    const char16_t* fullName;
};

constexpr Predefined kPredefined[] = {
    {u"object", u"System.Object"}, {u"string", u"System.String"}, {u"sbyte", u"System.SByte"}, {u"byte", u"System.Byte"},
    {u"short", u"System.Int16"},   {u"ushort", u"System.UInt16"}, {u"int", u"System.Int32"},   {u"uint", u"System.UInt32"},
    {u"ulong", u"System.UInt64"},  {u"long", u"System.Int64"},    {u"char", u"System.Char"},   {u"float", u"System.Single"},
    {u"double", u"System.Double"}, {u"bool", u"System.Boolean"},  {u"decimal", u"System.Decimal"},
};

// Names compare up to a "[" in either.
std::u16string_view Unbracketed(const std::u16string& s)
{
    // Without a bracket find returns npos, which min cuts to the full length; "rows[]" gives
    // "rows". The view borrows s, so s must outlive it.
    return std::u16string_view(s).substr(0, std::min(s.size(), s.find(u'[')));
}

} // namespace

CSharpParseForVariable::CSharpParseForVariable(std::u16string filePath, int targetLine, int targetColumn, std::u16string text, std::u16string wanted)
    : Wanted(std::move(wanted)), TargetLine(targetLine), TargetColumn(targetColumn), FilePath(std::move(filePath)), m_text(std::move(text))
{
    Text = m_text.c_str();
    for (const Predefined& p : kPredefined) Aliases[p.keyword] = p.fullName;
}

bool CSharpParseForVariable::Matches(const std::u16string& name) const
{
    // A wanted "row" matches "row" and "row[]" but not "rows"; an empty Wanted matches nothing.
    if (Wanted.empty() || name.compare(0, Wanted.size(), Wanted) != 0) return false;
    return name.size() == Wanted.size() || name[Wanted.size()] == u'[';
}

void CSharpParseForVariable::Declare(const std::u16string& type)
{
    // EndScope can empty the stack, and back() on an empty vector is undefined.
    if (Scopes.empty()) Scopes.emplace_back();
    // A later match in the same scope replaces the earlier one.
    Scopes.back() = type;
    FoundInScope = 1;
    Found = 1;
    FoundAsMember = 0;
}

int CSharpParseForVariable::OpenScope()
{
    Scopes.emplace_back();
    return 1;
}

int CSharpParseForVariable::EndScope()
{
    if (!Scopes.empty()) Scopes.pop_back();
    return 1;
}

int CSharpParseForVariable::BeginInterface(const CSharpParseValue&, int, CSharpValueList&, int, int) { return OpenScope(); }

void CSharpParseForVariable::CheckParameters(const CSharpParseValue* parameters)
{
    for (const CSharpParseValue* record : CSharpParameterRecords(parameters)) {
        const CSharpParameter p = SplitCSharpParameter(*record);
        if (Matches(p.name)) Declare(p.type);
    }
}

int CSharpParseForVariable::AddMethod(int, const CSharpParseValue& type, const CSharpParseValue& name, const CSharpParseValue* parameters, int, int)
{
    // The scope opens before the name is compared, so the return type lands in the method's own
    // entry, where a parameter of the same name then overwrites it.
    OpenScope();
    if (!Wanted.empty() && Unbracketed(NameOf(name)) == Unbracketed(Wanted)) {
        Scopes.back() = NameOf(type);
        FoundInScope = 1;
    }
    CheckParameters(parameters);
    return 1;
}

int CSharpParseForVariable::AddConstructor(int, const CSharpParseValue&, const CSharpParseValue* parameters, int, int)
{
    OpenScope();
    CheckParameters(parameters);
    return 1;
}

int CSharpParseForVariable::AddField(const CSharpParseValue& declarator, const CSharpParseValue& type, int)
{
    if (Matches(NameOf(declarator))) Declare(NameOf(type));
    return 1;
}

int CSharpParseForVariable::AddLocalVariable(const CSharpParseValue& declarator, const CSharpParseValue& type, int)
{
    if (Matches(NameOf(declarator))) Declare(NameOf(type));
    return 1;
}

int CSharpParseForVariable::GetEndToken()
{
    // One identifier after the text lets a declaration cut at the lookup
    // position ("int x" + end) complete.
    if (EndTokenSent) return 0;
    // The second call answers 0, bison's end of input, so the text is lengthened by one token
    // only.
    EndTokenSent = 1;
    return t_identifier;
}

void CSharpParseForVariable::OnSyntaxError(CSharpLexer& lexer, int final)
{
    if (!final || Found || FilePath.empty() || lexer.Line >= TargetLine || lexer.Line <= LastErrorLine) return;
    LastErrorLine = lexer.Line;
    const char16_t* message = u"Syntax Error found in source code";
    WriteLocatedMessage(lexer.Line, message, FilePath.c_str(), -2, nullptr, 1);
    std::u16string text = u"File \"" + FilePath + u"\" Line ";
    // The decimal digits are ASCII, so widening them one by one keeps their values.
    for (char c : std::to_string(lexer.Line)) text += static_cast<char16_t>(c);
    text += u": ";
    text += message;
    // The beep is the fallback for when the notice script answers false.
    if (!RunApplicationNoticeScript(u"CSharpSyntaxError", text.c_str())) MessageBeep(MB_ICONEXCLAMATION);
}

bool CSharpParseForVariable::ResolveTypeName(const std::u16string& text, std::u16string& name)
{
    // Searched before Aliases, so a using alias can't change what a keyword such as "int" means.
    for (const Predefined& p : kPredefined) {
        if (text == p.keyword) {
            name = p.fullName;
            return true;
        }
    }
    // One step only: an alias that names another alias is not followed further. On failure name
    // keeps its old value.
    const auto it = Aliases.find(text);
    if (it == Aliases.end()) return false;
    name = it->second;
    return true;
}

std::u16string CSharpParseForVariable::GetResolvedType(int& foundAsMember, int& notFound)
{
    notFound = Found ? 0 : 1;
    foundAsMember = FoundAsMember;
    std::u16string declared;
    // Scopes of "string", "" and "" lose the two empty entries and give "string", answered as
    // System.String. The walk changes the stack, so it belongs after the parse.
    while (!Scopes.empty()) {
        if (!Scopes.back().empty()) {
            declared = Scopes.back();
            break;
        }
        Scopes.pop_back();
    }
    std::u16string name;
    // A type that neither table knows comes back as it was written.
    if (!declared.empty()) return ResolveTypeName(declared, name) ? name : declared;
    // Nothing declared: the name may itself be an alias or a predefined type.
    return ResolveTypeName(Wanted, name) ? name : std::u16string();
}
