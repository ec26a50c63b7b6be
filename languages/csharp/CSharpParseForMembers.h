// The member list of one class of a C# text, for completion: its
// constructors, methods, fields and properties as tokens appended to an
// output list, chosen by kind and by modifier masks. Members without an
// access modifier count as private; inside an interface they have none.
#pragma once

#include "languages/csharp/CSharpClassData.h"
#include "languages/java/IJavaTokenTree.h"

#include <string>
#include <vector>

class CSharpParseForMembers : public CSharpClassData {
public:
    // wanted: the class's name, plain or qualified with its namespaces.
    CSharpParseForMembers(std::u16string text, int requireMask, int excludeMask, int includeFields, int includeMethods, int includeConstructors,
                          int parameterTypes, int parameterNames, int furtherOption, IJavaTokenTree& tree, IJavaTokenTree::Token output,
                          std::u16string wanted);

    void OnSyntaxError(CSharpLexer&, int) override {}
    int ContinueScan() override { return KeepScanning; }
    int EndClass(const CSharpParseValue&) override { return Leave(); }
    int EndInterface(const CSharpParseValue&) override
    {
        InInterface = 0;
        return Leave();
    }
    int EndStruct(const CSharpParseValue&) override { return Leave(); }
    int EndMethod(const CSharpParseValue&) override { return 1; }
    int EndConstructor(const CSharpParseValue&) override { return 1; }
    int BeginClass(const CSharpParseValue& name, int, CSharpValueList&, int, int) override { return Enter(name); }
    int BeginInterface(const CSharpParseValue& name, int, CSharpValueList&, int, int) override;
    int BeginStruct(const CSharpParseValue& name, int, CSharpValueList&, int, int) override { return Enter(name); }
    int AddConstructor(int modifiers, const CSharpParseValue& name, const CSharpParseValue* parameters, int, int) override;
    int AddMethod(int modifiers, const CSharpParseValue& type, const CSharpParseValue& name, const CSharpParseValue* parameters, int, int) override;
    int AddField(const CSharpParseValue& declarator, const CSharpParseValue& type, int modifiers) override;
    int AddLocalVariable(const CSharpParseValue&, const CSharpParseValue&, int) override { return 1; }

    virtual int AdjustModifiers(int modifiers) const;

    std::vector<std::u16string> Scopes{std::u16string()};
    std::u16string Wanted;
    int InInterface = 0;
    int InWantedClass = 0;
    std::vector<std::u16string> ClassNames; // the open classes, innermost last
    int ExcludeMask, RequireMask;
    int IncludeFields, IncludeMethods, FurtherOption, IncludeConstructors, ParameterTypes, ParameterNames;
    int KeepScanning = 1;
    int HasDefaultConstructor = 0;

private:
    bool IsWanted(const std::u16string& name) const;
    int Enter(const CSharpParseValue& name);
    int Leave();
    bool Listed(int modifiers) const { return !(modifiers & ExcludeMask) && (modifiers & RequireMask); }
    std::u16string Parameters(const CSharpParseValue* parameters) const;
    void Emit(const std::u16string& text, const CSharpParseValue& at, LPCTSTR type, int modifiers);

    IJavaTokenTree& m_tree;
    IJavaTokenTree::Token m_output;
    std::u16string m_text;
};
