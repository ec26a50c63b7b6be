// The base of every C# parse sink: it receives the calls of the C# parser
// and lexer and turns them into one result (an outline of tokens, the type
// of a variable, the members of a class). It owns the parser's stacks and
// value pool, the text, and the namespace and using-directive bookkeeping.
#pragma once

#include "languages/csharp/CSharpLexer.h"
#include "languages/csharp/CSharpParseValue.h"
#include "platform/base/CString.h"

#include <map>
#include <string>
#include <vector>

// Modifier bits of C# declarations.
enum : int {
    kCSharpNew = 1,
    kCSharpPublic = 2,
    kCSharpProtected = 4,
    kCSharpInternal = 8,
    kCSharpPrivate = 16,
    kCSharpStatic = 32,
    kCSharpVirtual = 64,
    kCSharpSealed = 128,
    kCSharpOverride = 256,
    kCSharpAbstract = 512,
    kCSharpExtern = 1024,
    kCSharpReadonly = 2048,
    kCSharpUnsafe = 4096,
};
// The flags a local constant declaration passes.
constexpr int kCSharpLocalConstant = 2048;

class CSharpClassData {
public:
    static constexpr int kStackSize = 1000;

    CSharpClassData();
    virtual ~CSharpClassData();
    CSharpClassData(const CSharpClassData&) = delete;
    CSharpClassData& operator=(const CSharpClassData&) = delete;

    // The sink's main text result; answers whether there is one.
    virtual int GetResult(CString& result);
    // A recovery point (final 0) or the end of an abandoned parse (final 1).
    virtual void OnSyntaxError(CSharpLexer& lexer, int final) = 0;
    // Asked by the lexer before every token; false ends the text there.
    virtual int ContinueScan() = 0;
    // The End operations get the closing brace (or a bodiless method's ";").
    virtual int EndClass(const CSharpParseValue& end) = 0;
    virtual int EndInterface(const CSharpParseValue& end) = 0;
    virtual int EndMethod(const CSharpParseValue& end) = 0;
    virtual int EndConstructor(const CSharpParseValue& end) = 0;
    virtual int EndStruct(const CSharpParseValue& end) = 0;
    // bases: the types named after ":"; the sink may take entries out.
    virtual int BeginClass(const CSharpParseValue& name, int modifiers, CSharpValueList& bases, int a, int b) = 0;
    virtual int BeginInterface(const CSharpParseValue& name, int modifiers, CSharpValueList& bases, int a, int b) = 0;
    virtual int BeginStruct(const CSharpParseValue& name, int modifiers, CSharpValueList& bases, int a, int b) = 0;
    // A parameter list is the first parameter followed by a chain of every
    // parameter in order, each a whole "[ref |out |params ]type name".
    virtual int AddConstructor(int modifiers, const CSharpParseValue& name, const CSharpParseValue* parameters, int contextA, int contextB) = 0;
    virtual int AddMethod(int modifiers, const CSharpParseValue& type, const CSharpParseValue& name, const CSharpParseValue* parameters, int contextA,
                          int contextB) = 0;
    virtual int AddField(const CSharpParseValue& declarator, const CSharpParseValue& type, int modifiers) = 0;
    virtual int AddLocalVariable(const CSharpParseValue& declarator, const CSharpParseValue& type, int flags) = 0;
    virtual int BeginNamespace(const CSharpParseValue& name);
    virtual int EndNamespace(const CSharpParseValue& ignored);
    virtual int AddUsingAlias(LPCTSTR alias, LPCTSTR fullName);
    virtual int AddUsingNamespace(LPCTSTR name);
    virtual int CheckIdentifier(const CSharpParseValue& value);
    // The token the lexer delivers at the end of the text (0: none).
    virtual int GetEndToken();
    // Asked at each new syntax error; the parse goes on the same either way.
    virtual int IsResolved();

    LPCTSTR Text = nullptr;
    int ContextA = 0;
    int ContextB = 0;
    int ContextC = 0;
    std::vector<std::u16string> Namespaces; // innermost last
    std::vector<std::u16string> UsingNamespaces;
    std::map<std::u16string, std::u16string> Aliases; // alias -> full name
    int LastErrorLine = -1;
    // Storage of the parser (records come to life as a parse takes them).
    CSharpParseValue* ValuePool;
    CSharpParseValue* ValueStack;
    int* StateStack;
};

// The name of a value as a string.
inline std::u16string NameOf(const CSharpParseValue& v) { return std::u16string(v.Name, static_cast<size_t>(v.NameLength)); }

// One parameter of a chain record "[ref |out |params ]type name" split up:
// the name is the last word, the modifier a leading "ref", "out" or "params".
struct CSharpParameter {
    std::u16string modifier, type, name;
    // The type as a declaration shows it: "ref int".
    std::u16string Shown() const { return modifier.empty() ? type : modifier + u" " + type; }
};
CSharpParameter SplitCSharpParameter(const CSharpParseValue& record);
// The parameters of a list value: its chain only (the value itself repeats
// the first), at most as many as the pool holds.
std::vector<const CSharpParseValue*> CSharpParameterRecords(const CSharpParseValue* list);

// Parses the sink's text. 0: accepted, or stopped by the sink; 1: abandoned.
int ParseCSharpSource(CSharpClassData& sink);
