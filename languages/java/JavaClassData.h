// The base of every Java parse sink: it receives the parser's and the
// lexer's calls and turns them into one result (a class outline, a token
// tree, a resolved type...). It owns the parser's stacks and value pool, so
// parsing allocates nothing per token.
#pragma once

#include "languages/java/JavaLexer.h"
#include "languages/java/JavaParseValue.h"
#include "platform/base/CString.h"

#include <memory>
#include <vector>

// Heap copies of values the parser collects for a sink (the interfaces of a
// header); a sink may take entries out of it.
using JavaValueList = std::vector<std::unique_ptr<JavaParseValue>>;

// Modifier bits of declarations.
enum : int {
    kJavaAbstract = 1,
    kJavaFinal = 2,
    kJavaPublic = 4,
    kJavaProtected = 8,
    kJavaPrivate = 16,
    kJavaStatic = 32,
    kJavaTransient = 64,
    kJavaVolatile = 128,
    kJavaNative = 256,
    kJavaSynchronized = 512,
    kJavaAnnotation = 1024,
};
// The bit an enum header adds to its modifiers.
constexpr int kJavaEnumBit = static_cast<int>(0x80000000u);

class JavaClassData : public JavaLexerSink {
public:
    static constexpr int kStackSize = 1000;

    JavaClassData();
    ~JavaClassData() override;
    JavaClassData(const JavaClassData&) = delete;
    JavaClassData& operator=(const JavaClassData&) = delete;

    // The sink's result text; answers whether there is one.
    virtual int GetResult(CString& result);
    // A recovery point (final 0) or the end of an abandoned parse (final 1).
    virtual void OnSyntaxError(JavaLexer& lexer, int final) = 0;
    bool ContinueScan(int line, int column) override = 0;
    // The End operations get the closing brace (or a bodiless method's ";").
    virtual int EndClass(const JavaParseValue& end) = 0;
    virtual int EndAnonymousClass(const JavaParseValue& end) = 0;
    virtual int EndInterface(const JavaParseValue& end) = 0;
    virtual int EndMethod(const JavaParseValue& end) = 0;
    virtual int EndConstructor(const JavaParseValue& end) = 0;
    // Also for enums (the sign bit set in modifiers).
    virtual int BeginClass(const JavaParseValue& name, const JavaParseValue* superclass, int modifiers, JavaValueList& interfaces, int a, int b) = 0;
    virtual int BeginAnonymousClass(LPCTSTR name, const JavaParseValue& base, int contextA, int contextB, int a) = 0;
    // Also for annotation types (1024 set in modifiers).
    virtual int BeginInterface(const JavaParseValue& name, int modifiers, JavaValueList& interfaces, int a, int b) = 0;
    // The parameter list is the first parameter's type, chained: name, type, name...
    virtual int AddConstructor(int modifiers, const JavaParseValue& name, const JavaParseValue* parameters, const JavaParseValue* throws, int contextA, int contextB) = 0;
    // The declarator is the method's name, chained: type, name, type, name...
    virtual int AddMethod(int modifiers, const JavaParseValue& result, const JavaParseValue& declarator, const JavaParseValue* throws, int contextA, int contextB) = 0;
    virtual int AddField(const JavaParseValue& declarator, const JavaParseValue& type, int modifiers) = 0;
    virtual int AddLocalVariable(const JavaParseValue& declarator, const JavaParseValue& type, int flags) = 0;
    virtual void OnName(const JavaParseValue& name);
    virtual void OnMethodCall(const JavaParseValue& method, const JavaParseValue* firstArgument);
    virtual int WantsReferences();
    virtual void LeaveBlock() = 0;
    virtual void EnterBlock() = 0;
    virtual void OnType(const JavaParseValue& type) = 0;
    virtual void SetPackage(LPCTSTR name) = 0;
    virtual void AddImport(LPCTSTR name) = 0;
    virtual void AddImportOnDemand(LPCTSTR package) = 0;
    int GetEndToken() override;
    // Asked at each new syntax error; false restamps the error's position.
    virtual int IsResolved();

    LPCTSTR Text = nullptr;
    int ContextA = 0;
    int ContextB = 0;
    int ContextC = 0;
    // Storage of the parser (records are constructed as a parse takes them).
    JavaParseValue* ValuePool;
    JavaParseValue* ValueStack;
    int* StateStack;
    int LastErrorLine = -1;
};

// Parses the sink's text. 0: accepted, or stopped by the sink; 1: abandoned.
int ParseJavaSource(JavaClassData& sink);
