/*
 * Runs one parse of a sink's text and carries what is recognized to the sink. Run prepares the
 * pool, the lexer and the counters, then hands control to DriveParse; Lex supplies tokens, and the
 * other methods build names and chains or report declarations. The reporting methods that return
 * bool pass on whether the sink wants to continue. Types and Declarators hold list items until
 * they are reported and are emptied right after, so nothing carries over into the next
 * declaration.
 */
#include "languages/java/JavaParse.h"
#include "languages/java/ParseDriver.h"

#include <string>

int ParseJavaSource(JavaClassData& sink)
{
    JavaParse parse(sink);
    return parse.Run();
}

int JavaParse::Lex()
{
    int code = ScanJavaToken(Lexer);
    // A refusal by the sink thus reaches the parser as an ordinary end of input, not as an error.
    if (code < 0) code = 0;
    Token.Text = TokenInfo.Text;
    Token.Length = TokenInfo.Length;
    Token.Line = TokenInfo.Line;
    Token.Column = TokenInfo.Column;
    Token.Modifiers = 0;
    Token.ClearName();
    Token.Next = nullptr;
    return code;
}

int JavaParse::Finish(int result)
{
    // Only an abandoned parse is announced to the sink; the collected lists are dropped either
    // way.
    if (result == 1) Sink->OnSyntaxError(Lexer, 1);
    Types.clear();
    Declarators.clear();
    return result;
}

void JavaParse::Stop()
{
    Types.clear();
    Declarators.clear();
}

void JavaParse::OnNewError()
{
    // A sink that has not found what it looks for takes the error where the
    // lexer stands.
    if (!Sink->IsResolved()) {
        Token.Line = Lexer.Line;
        Token.Column = static_cast<int>(Lexer.TokenStart - Lexer.LineStart);
    }
    ++ErrorCount;
}

int JavaParse::Run()
{
    // The pool and both stacks are the sink's storage, so one sink can serve only one parse at a
    // time.
    m_pool.Reset(Sink->ValuePool, JavaClassData::kStackSize);
    InitJavaLexer(Lexer, Sink->Text, &TokenInfo, Sink);
    AnonymousCount = 0;
    ErrorCount = 0;
    return DriveParse(*this, JavaGrammarTables(), Sink->StateStack, Sink->ValueStack, JavaClassData::kStackSize);
}

bool JavaParse::BeginClass(JavaParseValue& name, const JavaParseValue* superclass, int modifiers)
{
    name.TakeText();
    const bool goOn = Sink->BeginClass(name, superclass, modifiers, Types, 1, 1) != 0;
    // The sink may have taken some entries. Those left over must go, or they would count as
    // interfaces of the next header.
    Types.clear();
    return goOn;
}

bool JavaParse::BeginInterface(JavaParseValue& name, int modifiers)
{
    name.TakeText();
    const bool goOn = Sink->BeginInterface(name, modifiers, Types, 1, 1) != 0;
    Types.clear();
    return goOn;
}

bool JavaParse::BeginAnonymousClass()
{
    // The label joins the pending name, the base and a number that restarts with each parse. With
    // PendingName "task" and base "Runnable", the first one is "task [Runnable-0]".
    std::u16string name = PendingName;
    name += u" [";
    name.append(Base.Name, static_cast<size_t>(Base.NameLength));
    name += u"-";
    for (char c : std::to_string(AnonymousCount++)) name += static_cast<char16_t>(c);
    name += u"]";
    const bool goOn = Sink->BeginAnonymousClass(name.c_str(), Base, Sink->ContextA, Sink->ContextB, 1) != 0;
    PendingName.clear();
    return goOn;
}

bool JavaParse::AddFields(const JavaParseValue& first, const JavaParseValue& type, int modifiers, bool local)
{
    auto add = [&](const JavaParseValue& declarator) {
        return (local ? Sink->AddLocalVariable(declarator, type, modifiers) : Sink->AddField(declarator, type, modifiers)) != 0;
    };
    bool goOn = add(first);
    // The first declarator comes separately and the rest follow in list order. The loop ends at
    // the first refusal, but the list is emptied even then.
    for (size_t i = 0; goOn && i < Declarators.size(); ++i) goOn = add(*Declarators[i]);
    Declarators.clear();
    return goOn;
}

bool JavaParse::AddMethod(int modifiers, const JavaParseValue& result, const JavaParseValue& declarator, const JavaParseValue* throws)
{
    if (!Sink->AddMethod(modifiers, result, declarator, throws, Sink->ContextA, Sink->ContextB)) return false;
    // The sink reads the parameters through this chain, so its records go back to the pool only
    // after the call.
    ReleaseChain(declarator);
    return true;
}

bool JavaParse::AddConstructor(int modifiers, const JavaParseValue& name, const JavaParseValue* parameters, const JavaParseValue* throws)
{
    if (!Sink->AddConstructor(modifiers, name, parameters, throws, Sink->ContextA, Sink->ContextB)) return false;
    if (parameters) ReleaseChain(*parameters);
    return true;
}

void JavaParse::PoolAppend(JavaParseValue& chain, const JavaParseValue& value, int reserve)
{
    m_pool.Append(chain, value, reserve);
}

void JavaParse::ReleaseChain(const JavaParseValue& value)
{
    m_pool.Release(value);
}

void JavaParse::MakeParameter(JavaParseValue& result, const JavaParseValue* modifiers, const JavaParseValue& type, const JavaParseValue& id, bool varargs)
{
    // Read before the copy below, which would overwrite the bits if result and modifiers are the
    // same record.
    const int bits = modifiers ? modifiers->Modifiers : type.Modifiers;
    if (&result != &type) result = type;
    result.Modifiers = bits;
    // The copy also brought the type's link along; it is cut so that the chain from here holds
    // just this parameter's name.
    result.Next = nullptr;
    if (varargs) result.Append(u"...");
    PoolAppend(result, id, 1);
}

void JavaParse::AppendMember(JavaParseValue& target, JavaParseValue& identifier)
{
    identifier.TakeText();
    // Adding List to java.util needs 9 + 4 + 1 = 14 characters, the 1 being the dot. A part that
    // does not fit is left out whole, never cut, while the position is still taken from it.
    if (target.NameLength + identifier.NameLength + 1 < JavaParseValue::kNameSize) {
        target.Append(u".");
        target.AppendName(identifier);
    }
    target.TakePosition(identifier);
}

void JavaParse::AppendListed(JavaParseValue& target, const JavaParseValue& item)
{
    // The 2 stands for the comma and the space put before the item.
    if (target.NameLength + item.NameLength + 2 < JavaParseValue::kNameSize) {
        target.Append(u", ");
        target.AppendName(item);
    }
    target.TakePosition(item);
}

void JavaParse::ReportFieldAccess(const JavaParseValue& left, JavaParseValue& identifier, bool super)
{
    if (!Sink->WantsReferences()) return;
    // Working on a copy leaves the parser's own value unchanged. Left a and identifier b are
    // reported as "a.b"; with super the left name is dropped, which gives ".b".
    JavaParseValue reference = left;
    if (super) reference.ClearName();
    identifier.TakeText();
    reference.Append(u".");
    reference.AppendName(identifier);
    reference.TakePosition(identifier);
    Sink->OnName(reference);
}
