// One run of the C# parser over a sink's text: the state the shared driver
// (languages/java/ParseDriver.h) works with and the helpers the grammar's
// actions call (CSharpGrammar.y).
#pragma once

#include "languages/csharp/CSharpClassData.h"
#include "languages/java/ParseValuePool.h"

struct ParseTables;
class CSharpParse;

// Made by bison from CSharpGrammar.y: the tables, and the actions of the
// rules (rule 1 is the start rule; false stops the parse).
const ParseTables& CSharpGrammarTables();
bool CSharpGrammarAction(int rule, CSharpParse& parse, CSharpParseValue* top);

class CSharpParse {
public:
    enum class Kind { Class, Interface, Struct };

    explicit CSharpParse(CSharpClassData& sink) : Sink(&sink) {}
    CSharpParse(const CSharpParse&) = delete;
    CSharpParse& operator=(const CSharpParse&) = delete;

    // 0: accepted, or stopped by the sink; 1: abandoned.
    int Run();

    // Helpers of the actions; the bool ones answer whether the parse goes on.
    bool Header(Kind kind, CSharpParseValue& name, const CSharpParseValue* prefix);
    bool AddFields(const CSharpParseValue& first, const CSharpParseValue& type, int modifiers, bool local);
    bool AddMethod(const CSharpParseValue* prefix, const CSharpParseValue& type, const CSharpParseValue& name, const CSharpParseValue* parameters);
    bool AddConstructor(const CSharpParseValue* prefix, CSharpParseValue& name, const CSharpParseValue* parameters);
    // A parameter's text: [modifier] type name, at the name's position.
    void MakeParameter(CSharpParseValue& result, const char16_t* modifier, const CSharpParseValue& type, CSharpParseValue& name);
    // Appends a pool copy of value to the end of list's chain.
    void Chain(CSharpParseValue& list, const CSharpParseValue& value) { m_pool.Append(list, value); }
    // target's name + "." + the identifier's text, at the identifier's position.
    static void AppendMember(CSharpParseValue& target, CSharpParseValue& identifier);

    // What the driver asks of a parse.
    int Lex();
    bool Reduce(int rule, CSharpParseValue* top) { return CSharpGrammarAction(rule, *this, top); }
    void OnNewError();
    int Finish(int result);
    void Stop();

    CSharpClassData* Sink;
    CSharpLexer Lexer;
    CSharpParseValue Token;
    CSharpValueList Types;       // base types named by the current header
    CSharpValueList Declarators; // second and later declarators of one declaration
    int ErrorCount = 0;

private:
    ParseValuePool m_pool;
};
