// One run of the Java parser over a sink's text: the driver's state and the
// helpers the grammar's actions call (JavaGrammar.y).
#pragma once

#include "languages/java/JavaClassData.h"
#include "languages/java/ParseValuePool.h"

#include <string>

struct ParseTables;
class JavaParse;

// Made by bison from JavaGrammar.y: the tables, and the actions of the rules
// (rule 1 is the start rule; false stops the parse).
const ParseTables& JavaGrammarTables();
bool JavaGrammarAction(int rule, JavaParse& parse, JavaParseValue* top);

class JavaParse {
public:
    explicit JavaParse(JavaClassData& sink) : Sink(&sink) {}
    JavaParse(const JavaParse&) = delete;
    JavaParse& operator=(const JavaParse&) = delete;

    // 0: accepted, or stopped by the sink; 1: abandoned.
    int Run();

    // Helpers of the actions.
    bool BeginClass(JavaParseValue& name, const JavaParseValue* superclass, int modifiers);
    bool BeginInterface(JavaParseValue& name, int modifiers);
    bool BeginAnonymousClass();
    bool AddFields(const JavaParseValue& first, const JavaParseValue& type, int modifiers, bool local);
    bool AddMethod(int modifiers, const JavaParseValue& result, const JavaParseValue& declarator, const JavaParseValue* throws);
    bool AddConstructor(int modifiers, const JavaParseValue& name, const JavaParseValue* parameters, const JavaParseValue* throws);
    // Appends a pool record holding a copy of value (and so its chain) to the
    // end of chain's chain, unless no more than `reserve` records are left.
    // Parameters keep one in reserve for the declarator that takes them all.
    void PoolAppend(JavaParseValue& chain, const JavaParseValue& value, int reserve = 0);
    // Gives the records of value's chain back to the pool.
    void ReleaseChain(const JavaParseValue& value);
    // A parameter: its type (with "..." for variable arity) chained to its name.
    void MakeParameter(JavaParseValue& result, const JavaParseValue* modifiers, const JavaParseValue& type, const JavaParseValue& id, bool varargs);
    // target's name + "." + the identifier's text, at the identifier's position.
    static void AppendMember(JavaParseValue& target, JavaParseValue& identifier);
    // target's name + ", " + item's name, at item's position.
    static void AppendListed(JavaParseValue& target, const JavaParseValue& item);
    void ReportFieldAccess(const JavaParseValue& left, JavaParseValue& identifier, bool super);

    JavaClassData* Sink;
    JavaLexer Lexer;
    JavaTokenInfo TokenInfo;
    JavaParseValue Token;
    JavaValueList Types;       // interfaces named by the current header
    JavaValueList Declarators; // second and later declarators of one declaration
    JavaParseValue Base;       // the type of the latest instance creation
    std::u16string PendingName; // the variable whose initialiser is being parsed
    int AnonymousCount = 0;
    int ErrorCount = 0;

    // What the shared driver (ParseDriver.h) asks of a parse.
    int Lex();
    bool Reduce(int rule, JavaParseValue* top) { return JavaGrammarAction(rule, *this, top); }
    void OnNewError();
    int Finish(int result);
    void Stop();

private:
    ParseValuePool m_pool;
};
