// The token-outline sink of the Java script object's parse: a "file" token
// holding "class" tokens with their methods, constructors, fields, local
// variables and "end of ..." tokens, each at its 0-based line and column.
#pragma once

#include "languages/java/IJavaTokenTree.h"
#include "languages/java/JavaClassData.h"

#include <string>
#include <vector>

// Whether parses for scripts write "Syntax Error" lines to the output panel
// (on at start).
extern bool g_bReportSyntaxErrors;

class JavaParseClassData : public JavaClassData {
public:
    using Token = IJavaTokenTree::Token;

    JavaParseClassData(std::u16string filePath, IJavaTokenTree& tree, std::u16string text, int reportErrors, int includeFields);

    int GetResult(CString& result) override;
    void OnSyntaxError(JavaLexer& lexer, int final) override;
    bool ContinueScan(int, int) override { return true; }
    int EndClass(const JavaParseValue& end) override { return Close(end, u"end of class"); }
    int EndAnonymousClass(const JavaParseValue& end) override { return Close(end, u"end of class"); }
    int EndInterface(const JavaParseValue& end) override { return Close(end, u"end of class"); }
    int EndMethod(const JavaParseValue& end) override { return Close(end, u"end of method"); }
    int EndConstructor(const JavaParseValue& end) override { return Close(end, u"end of constructor"); }
    int BeginClass(const JavaParseValue& name, const JavaParseValue*, int modifiers, JavaValueList&, int, int) override;
    int BeginAnonymousClass(LPCTSTR name, const JavaParseValue& base, int contextA, int, int) override;
    int BeginInterface(const JavaParseValue& name, int modifiers, JavaValueList&, int, int) override;
    int AddConstructor(int modifiers, const JavaParseValue& name, const JavaParseValue* parameters, const JavaParseValue*, int, int) override;
    int AddMethod(int modifiers, const JavaParseValue& result, const JavaParseValue& declarator, const JavaParseValue*, int, int) override;
    int AddField(const JavaParseValue& declarator, const JavaParseValue& type, int modifiers) override;
    int AddLocalVariable(const JavaParseValue& declarator, const JavaParseValue& type, int flags) override;
    void LeaveBlock() override {}
    void EnterBlock() override {}
    void OnType(const JavaParseValue&) override {}
    void SetPackage(LPCTSTR) override {}
    void AddImport(LPCTSTR) override {}
    void AddImportOnDemand(LPCTSTR) override {}

    struct Scope {
        Token token;
        bool isClass;
    };
    std::vector<Scope> Scopes;
    Token Root;
    int ReportErrors;
    std::u16string FilePath;
    int IncludeFields;

private:
    Token Make(LPCTSTR string, const JavaParseValue& at, LPCTSTR type);
    Token Make(const JavaParseValue& value, LPCTSTR type) { return Make(value.Name, value, type); }
    void Add(Token token) { m_tree.AddChild(Scopes.back().token, token); }
    void Open(Token token, bool isClass);
    // Parameters from a chain that alternates type and name, starting at first.
    void AddParameters(Token owner, const JavaParseValue* first);
    int Close(const JavaParseValue& end, LPCTSTR type);

    IJavaTokenTree& m_tree;
    std::u16string m_text;
};
