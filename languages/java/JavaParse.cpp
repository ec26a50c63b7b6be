#include "languages/java/JavaParse.h"
#include "languages/java/ParseTables.h"

#include <new>
#include <string>

namespace {

// The symbol number of the error token.
constexpr int kErrorSymbol = 1;
// More records than this on a chain can only be a loop.
constexpr int kLongestChain = JavaClassData::kStackSize + 1;

} // namespace

int ParseJavaSource(JavaClassData& sink)
{
    JavaParse parse(sink);
    return parse.Run();
}

int JavaParse::Lex()
{
    int code = ScanJavaToken(Lexer);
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
    if (result == 1) Sink->OnSyntaxError(Lexer, 1);
    Types.clear();
    Declarators.clear();
    return result;
}

int JavaParse::Run()
{
    const ParseTables& t = JavaGrammarTables();
    // The whole pool is free again: records given out before are forgotten.
    m_poolHead = nullptr;
    m_poolUsed = 0;
    m_poolFree = JavaClassData::kStackSize;
    InitJavaLexer(Lexer, Sink->Text, &TokenInfo, Sink);

    int* states = Sink->StateStack;
    JavaParseValue* values = Sink->ValueStack;
    int top = 0;
    states[0] = 0;
    new (&values[0]) JavaParseValue();
    int lookahead = -1;
    int countDown = 0;
    AnonymousCount = 0;
    ErrorCount = 0;

    for (;;) {
        const int state = states[top];
        if (state == t.final) return Finish(0);
        int rule;
        const int base = t.pact[state];
        if (base == t.pactNinf) {
            rule = t.defact[state];
        } else {
            if (lookahead < 0) lookahead = Lex();
            const int symbol = t.Symbol(lookahead);
            const int index = base + symbol;
            if (index < 0 || index > t.last || t.check[index] != symbol) {
                rule = t.defact[state];
            } else if (t.table[index] > 0) {
                if (top + 1 >= JavaClassData::kStackSize) return Finish(1);
                states[++top] = t.table[index];
                new (&values[top]) JavaParseValue(Token);
                lookahead = -1;
                if (countDown > 0) --countDown;
                continue;
            } else {
                rule = t.table[index] == t.tableNinf ? 0 : -t.table[index];
            }
        }

        if (rule == 0) {
            if (countDown == 3) {
                // Still recovering: drop the token and try again.
                if (lookahead == 0) return Finish(1);
                lookahead = -1;
                continue;
            }
            if (countDown == 0) {
                if (!Sink->IsResolved()) {
                    Token.Line = Lexer.Line;
                    Token.Column = static_cast<int>(Lexer.TokenStart - Lexer.LineStart);
                }
                ++ErrorCount;
            }
            countDown = 3;
            const JavaParseValue current = values[top];
            for (;;) {
                const int s = states[top];
                const int b = t.pact[s];
                const int index = b + kErrorSymbol;
                if (b != t.pactNinf && index >= 0 && index <= t.last && t.check[index] == kErrorSymbol && t.table[index] > 0) {
                    if (top + 1 >= JavaClassData::kStackSize) return Finish(1);
                    states[++top] = t.table[index];
                    new (&values[top]) JavaParseValue(current);
                    break;
                }
                if (top == 0) return Finish(1);
                --top;
            }
            continue;
        }

        const int length = t.r2[rule];
        const int uncovered = states[top - length];
        const int left = t.r1[rule] - t.ntokens;
        const int g = t.pgoto[left] + uncovered;
        const int next = g >= 0 && g <= t.last && t.check[g] == uncovered ? t.table[g] : t.defgoto[left];
        const bool goOn = JavaGrammarAction(rule, *this, &values[top]);
        top -= length - 1;
        states[top] = next;
        if (!goOn) {
            Types.clear();
            Declarators.clear();
            return 0;
        }
    }
}

bool JavaParse::BeginClass(JavaParseValue& name, const JavaParseValue* superclass, int modifiers)
{
    name.TakeText();
    const bool goOn = Sink->BeginClass(name, superclass, modifiers, Types, 1, 1) != 0;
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
    for (size_t i = 0; goOn && i < Declarators.size(); ++i) goOn = add(*Declarators[i]);
    Declarators.clear();
    return goOn;
}

bool JavaParse::AddMethod(int modifiers, const JavaParseValue& result, const JavaParseValue& declarator, const JavaParseValue* throws)
{
    if (!Sink->AddMethod(modifiers, result, declarator, throws, Sink->ContextA, Sink->ContextB)) return false;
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
    if (m_poolFree <= reserve) return;
    JavaParseValue* last = &chain;
    for (int steps = 0; last->Next; last = last->Next)
        if (++steps > kLongestChain) return;
    JavaParseValue* record;
    if (m_poolHead) {
        record = m_poolHead;
        m_poolHead = record->Next;
    } else if (m_poolUsed < JavaClassData::kStackSize) {
        record = &Sink->ValuePool[m_poolUsed++];
    } else {
        return;
    }
    --m_poolFree;
    new (record) JavaParseValue(value);
    // A value copied after error recovery may share records with the chain
    // it joins; cut what it brings rather than close a loop.
    int steps = 0;
    for (const JavaParseValue* r = record->Next; r; r = r->Next) {
        if (r == last || r == &chain || r == record || ++steps > kLongestChain) {
            record->Next = nullptr;
            break;
        }
    }
    last->Next = record;
}

void JavaParse::ReleaseChain(const JavaParseValue& value)
{
    JavaParseValue* r = value.Next;
    for (int steps = 0; r && steps < kLongestChain; ++steps) {
        JavaParseValue* next = r->Next;
        r->Next = m_poolHead;
        m_poolHead = r;
        ++m_poolFree;
        r = next;
    }
}

void JavaParse::MakeParameter(JavaParseValue& result, const JavaParseValue* modifiers, const JavaParseValue& type, const JavaParseValue& id, bool varargs)
{
    const int bits = modifiers ? modifiers->Modifiers : type.Modifiers;
    if (&result != &type) result = type;
    result.Modifiers = bits;
    result.Next = nullptr;
    if (varargs) result.Append(u"...");
    PoolAppend(result, id, 1);
}

void JavaParse::AppendMember(JavaParseValue& target, JavaParseValue& identifier)
{
    identifier.TakeText();
    if (target.NameLength + identifier.NameLength + 1 < JavaParseValue::kNameSize) {
        target.Append(u".");
        target.AppendName(identifier);
    }
    target.TakePosition(identifier);
}

void JavaParse::AppendListed(JavaParseValue& target, const JavaParseValue& item)
{
    if (target.NameLength + item.NameLength + 2 < JavaParseValue::kNameSize) {
        target.Append(u", ");
        target.AppendName(item);
    }
    target.TakePosition(item);
}

void JavaParse::ReportFieldAccess(const JavaParseValue& left, JavaParseValue& identifier, bool super)
{
    if (!Sink->WantsReferences()) return;
    JavaParseValue reference = left;
    if (super) reference.ClearName();
    identifier.TakeText();
    reference.Append(u".");
    reference.AppendName(identifier);
    reference.TakePosition(identifier);
    Sink->OnName(reference);
}
