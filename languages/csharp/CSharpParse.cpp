/*
 * Runs one parse of a sink's text and passes what the grammar recognises on to that sink. Run
 * prepares the value pool and the lexer and hands this object to the shared parse driver along
 * with the C# tables. The other methods feed it tokens, report errors and announce declarations,
 * turning the sink's answer into a flag that says whether to go on. Base types and further
 * declarators collect in two lists, which are emptied once they have been reported.
 */
#include "languages/csharp/CSharpParse.h"

#include "languages/java/ParseDriver.h"

int ParseCSharpSource(CSharpClassData& sink)
{
    CSharpParse parse(sink);
    return parse.Run();
}

int CSharpParse::Run()
{
    // The pool and both stacks belong to the sink, so one sink can serve only one parse at a time,
    // and its Text must be set beforehand.
    m_pool.Reset(Sink->ValuePool, CSharpClassData::kStackSize);
    InitCSharpLexer(Lexer, Sink->Text, &Token, Sink);
    Token = CSharpParseValue();
    ErrorCount = 0;
    return DriveParse(*this, CSharpGrammarTables(), Sink->StateStack, Sink->ValueStack, CSharpClassData::kStackSize);
}

int CSharpParse::Lex()
{
    const int code = ScanCSharpToken(Lexer);
    // Cleared for each token, so that no modifiers or chain link of an earlier one carry over.
    Token.Modifiers = 0;
    Token.Next = nullptr;
    return code < 0 ? 0 : code;
}

void CSharpParse::OnNewError()
{
    // The answer does not change the parse: a lookup sink only learns that
    // an error came.
    Sink->IsResolved();
    ++ErrorCount;
}

int CSharpParse::Finish(int result)
{
    if (result == 1) Sink->OnSyntaxError(Lexer, 1);
    Stop();
    return result;
}

void CSharpParse::Stop()
{
    Types.clear();
    Declarators.clear();
}

bool CSharpParse::Header(Kind kind, CSharpParseValue& name, const CSharpParseValue* prefix)
{
    name.TakeText();
    const int modifiers = prefix ? prefix->Modifiers : 0;
    int goOn = 0;
    switch (kind) {
    case Kind::Class: goOn = Sink->BeginClass(name, modifiers, Types, 1, 1); break;
    case Kind::Interface: goOn = Sink->BeginInterface(name, modifiers, Types, 1, 1); break;
    case Kind::Struct: goOn = Sink->BeginStruct(name, modifiers, Types, 1, 1); break;
    }
    // The sink has seen the bases by now; left in the list, they would be reported again with the
    // next type.
    Types.clear();
    return goOn != 0;
}

bool CSharpParse::AddFields(const CSharpParseValue& first, const CSharpParseValue& type, int modifiers, bool local)
{
    // A declarator that is a recovered error (no text of its own) names nothing.
    auto add = [&](const CSharpParseValue& declarator) {
        if (!declarator.Text) return true;
        return (local ? Sink->AddLocalVariable(declarator, type, modifiers) : Sink->AddField(declarator, type, modifiers)) != 0;
    };
    bool goOn = add(first);
    // A refusal by the sink ends the loop, but the list is emptied either way, so a later
    // declaration does not report these declarators again.
    for (size_t i = 0; goOn && i < Declarators.size(); ++i) goOn = add(*Declarators[i]);
    Declarators.clear();
    return goOn;
}

bool CSharpParse::AddMethod(const CSharpParseValue* prefix, const CSharpParseValue& type, const CSharpParseValue& name, const CSharpParseValue* parameters)
{
    if (!Sink->AddMethod(prefix ? prefix->Modifiers : 0, type, name, parameters, Sink->ContextA, Sink->ContextB)) return false;
    // The records go back to the pool right after the call, so a sink must copy any parameter data
    // it wants to keep.
    if (parameters) m_pool.Release(*parameters);
    return true;
}

bool CSharpParse::AddConstructor(const CSharpParseValue* prefix, CSharpParseValue& name, const CSharpParseValue* parameters)
{
    name.TakeText();
    if (!Sink->AddConstructor(prefix ? prefix->Modifiers : 0, name, parameters, Sink->ContextA, Sink->ContextB)) return false;
    if (parameters) m_pool.Release(*parameters);
    return true;
}

void CSharpParse::MakeParameter(CSharpParseValue& result, const char16_t* modifier, const CSharpParseValue& type, CSharpParseValue& name)
{
    name.TakeText();
    // Built in a local value and assigned last, so result may be the same record as type or name.
    // The modifier has to bring its own trailing space: "ref " with int and x gives "ref int x",
    // the form SplitCSharpParameter takes apart.
    CSharpParseValue text;
    text.Text = name.Text;
    text.Length = name.Length;
    text.TakePosition(name);
    if (modifier) text.Append(modifier);
    text.AppendName(type);
    text.Append(u" ");
    text.AppendName(name);
    result = text;
}

void CSharpParse::AppendMember(CSharpParseValue& target, CSharpParseValue& identifier)
{
    identifier.TakeText();
    // The 1 is for the dot: "System" and "Text" need 6 + 4 + 1 = 11. A member that does not fit is
    // left out together with its dot, though the position is still taken over.
    if (target.NameLength + identifier.NameLength + 1 < CSharpParseValue::kNameSize) {
        target.Append(u".");
        target.AppendName(identifier);
    }
    target.TakePosition(identifier);
}
