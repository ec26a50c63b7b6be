// The declared type of one name visible at the end of a C# text (the caller
// passes the text up to the lookup position): locals, parameters, fields,
// properties and method names, the innermost declaration winning. The type
// found is answered by its full name where the predefined types or the
// text's using aliases know it ("int" is System.Int32).
#pragma once

#include "languages/csharp/CSharpClassData.h"

#include <string>
#include <vector>

class CSharpParseForVariable : public CSharpClassData {
public:
    // targetLine is 1-based, targetColumn 0-based.
    CSharpParseForVariable(std::u16string filePath, int targetLine, int targetColumn, std::u16string text, std::u16string wanted);

    void OnSyntaxError(CSharpLexer& lexer, int final) override;
    int ContinueScan() override { return 1; }
    int EndClass(const CSharpParseValue&) override { return EndScope(); }
    int EndInterface(const CSharpParseValue&) override { return EndScope(); }
    int EndStruct(const CSharpParseValue&) override { return EndScope(); }
    int EndMethod(const CSharpParseValue&) override { return EndScope(); }
    int EndConstructor(const CSharpParseValue&) override { return EndScope(); }
    int BeginClass(const CSharpParseValue&, int, CSharpValueList&, int, int) override { return 1; }
    int BeginInterface(const CSharpParseValue&, int, CSharpValueList&, int, int) override;
    int BeginStruct(const CSharpParseValue&, int, CSharpValueList&, int, int) override { return 1; }
    int AddConstructor(int modifiers, const CSharpParseValue& name, const CSharpParseValue* parameters, int, int) override;
    int AddMethod(int modifiers, const CSharpParseValue& type, const CSharpParseValue& name, const CSharpParseValue* parameters, int, int) override;
    int AddField(const CSharpParseValue& declarator, const CSharpParseValue& type, int modifiers) override;
    int AddLocalVariable(const CSharpParseValue& declarator, const CSharpParseValue& type, int flags) override;
    int GetEndToken() override;
    int IsResolved() override { return Found; }

    // After the parse: the type ("" when nothing was found or the name is
    // unknown), whether it was found as a member, whether nothing was found.
    virtual std::u16string GetResolvedType(int& foundAsMember, int& notFound);
    // A type text's full name through the predefined types, then the using
    // aliases; false when neither knows it.
    virtual bool ResolveTypeName(const std::u16string& text, std::u16string& name);

    std::vector<std::u16string> Scopes{std::u16string()};
    std::u16string Wanted;
    int TargetLine, TargetColumn;
    int EndTokenSent = 0, FoundInScope = 0, Found = 0;
    std::u16string FilePath;
    int FoundAsMember = 0;

private:
    bool Matches(const std::u16string& name) const;
    void Declare(const std::u16string& type);
    int OpenScope();
    void CheckParameters(const CSharpParseValue* parameters);
    int EndScope();

    std::u16string m_text;
};
