// The token outline of a C# text for the CSharp script object's parse: a
// "file" token holding "class" tokens with their methods, constructors,
// fields and local variables and "end of ..." markers, each at its 0-based
// line and column.
#pragma once

#include "languages/csharp/CSharpClassData.h"
#include "languages/java/IJavaTokenTree.h"

#include <string>
#include <vector>

// The sink holds a reference to the tree, which must outlive it, and its own copy of the text.
// Classes, interfaces and structs are outlined alike, so a reader of the tree can't tell them
// apart by token type.
class CSharpParseClassData : public CSharpClassData {
public:
    using Token = IJavaTokenTree::Token;

    CSharpParseClassData(std::u16string filePath, IJavaTokenTree& tree, std::u16string text, int reportErrors, int includeFields);

    void OnSyntaxError(CSharpLexer& lexer, int final) override;
    int ContinueScan() override { return 1; }
    int EndClass(const CSharpParseValue& end) override { return Close(end, u"end of class"); }
    int EndInterface(const CSharpParseValue& end) override { return Close(end, u"end of class"); }
    int EndStruct(const CSharpParseValue& end) override { return Close(end, u"end of class"); }
    int EndMethod(const CSharpParseValue& end) override { return Close(end, u"end of method"); }
    int EndConstructor(const CSharpParseValue& end) override { return Close(end, u"end of constructor"); }
    // Only the name and modifiers are used here; the base type list is left untouched.
    int BeginClass(const CSharpParseValue& name, int modifiers, CSharpValueList&, int, int) override { return OpenClass(name, modifiers); }
    int BeginInterface(const CSharpParseValue& name, int modifiers, CSharpValueList&, int, int) override { return OpenClass(name, modifiers); }
    int BeginStruct(const CSharpParseValue& name, int modifiers, CSharpValueList&, int, int) override { return OpenClass(name, modifiers); }
    int AddConstructor(int modifiers, const CSharpParseValue& name, const CSharpParseValue* parameters, int, int) override;
    int AddMethod(int modifiers, const CSharpParseValue& type, const CSharpParseValue& name, const CSharpParseValue* parameters, int, int) override;
    int AddField(const CSharpParseValue& declarator, const CSharpParseValue& type, int modifiers) override;
    int AddLocalVariable(const CSharpParseValue& declarator, const CSharpParseValue& type, int flags) override;

    struct Scope {
        Token token;
        // True for class, interface and struct bodies; false for the file, methods and
        // constructors, where AddField adds nothing.
        bool isClass;
    };
    // The first entry is the file token, which Close never pops.
    std::vector<Scope> Scopes; // innermost last
    // Its attribute is 0 until a syntax error sets it to -1.
    Token Root;
    // Zero silences the messages of this parse but not the error mark on Root.
    int ReportErrors;
    // An empty path also silences the messages, as they need a file to point to.
    std::u16string FilePath;
    int IncludeFields;

private:
    Token Make(LPCTSTR string, const CSharpParseValue& at, LPCTSTR type, int value);
    void Add(Token token);
    int OpenClass(const CSharpParseValue& name, int modifiers);
    int Close(const CSharpParseValue& end, LPCTSTR type);
    void AddParameters(Token owner, const CSharpParseValue* parameters);

    IJavaTokenTree& m_tree;
    // Owns the characters that Text points to.
    std::u16string m_text;
};
