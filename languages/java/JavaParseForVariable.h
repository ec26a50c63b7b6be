// The declared type of one name visible at a position of a Java text, for
// code completion: locals, parameters, fields, methods (their result type)
// and members inherited through superclasses in other files, class folders
// and archives. "this" and "super" answer the class and its superclass.
#pragma once

#include "languages/java/JavaClassData.h"
#include "languages/java/JavaTypePaths.h"

#include <string>
#include <vector>

class JavaParseForVariable : public JavaClassData {
public:
    // targetLine is 1-based, targetColumn 0-based.
    JavaParseForVariable(std::u16string filePath, std::u16string wanted, int targetLine, int targetColumn, std::u16string text, JavaPathList sourcePaths,
                         JavaPathList classPaths);

    // The resolved type: "" when nothing was found.
    std::u16string GetResolvedType(int& wantedIsType, int& notFound, int& isMethod);
    // The wanted member of className from the class's file, when one is found on the paths.
    bool ParseFileIfPresent(const std::u16string& className, const JavaVisitedClasses& visited, std::u16string& type, int& wantedIsType, int& isMethod);

    void OnSyntaxError(JavaLexer& lexer, int final) override;
    bool ContinueScan(int line, int column) override;
    int GetEndToken() override;
    int IsResolved() override { return Found; }
    int EndClass(const JavaParseValue& end) override { return EndScope(end, true); }
    int EndAnonymousClass(const JavaParseValue& end) override { return EndScope(end, true); }
    int EndInterface(const JavaParseValue& end) override { return EndScope(end, true); }
    int EndMethod(const JavaParseValue& end) override { return EndScope(end, false); }
    int EndConstructor(const JavaParseValue& end) override { return EndScope(end, false); }
    int BeginClass(const JavaParseValue& name, const JavaParseValue* superclass, int modifiers, JavaValueList& interfaces, int, int) override;
    int BeginAnonymousClass(LPCTSTR name, const JavaParseValue& base, int contextA, int contextB, int) override;
    int BeginInterface(const JavaParseValue& name, int modifiers, JavaValueList& interfaces, int, int) override;
    int AddConstructor(int modifiers, const JavaParseValue& name, const JavaParseValue* parameters, const JavaParseValue* throws, int, int) override;
    int AddMethod(int modifiers, const JavaParseValue& result, const JavaParseValue& declarator, const JavaParseValue* throws, int, int) override;
    int AddField(const JavaParseValue& declarator, const JavaParseValue& type, int modifiers) override;
    int AddLocalVariable(const JavaParseValue& declarator, const JavaParseValue& type, int flags) override;
    void OnMethodCall(const JavaParseValue& method, const JavaParseValue* firstArgument) override;
    int WantsReferences() override { return 1; }
    void LeaveBlock() override
    {
        if (!Scopes.empty()) Scopes.pop_back();
    }
    void EnterBlock() override { Scopes.emplace_back(); }
    void OnType(const JavaParseValue& type) override;
    void SetPackage(LPCTSTR name) override { Paths.SetPackage(name); }
    void AddImport(LPCTSTR name) override { Paths.AddImport(name); }
    void AddImportOnDemand(LPCTSTR package) override { Paths.AddImportOnDemand(package); }

    std::vector<std::u16string> Scopes{std::u16string()};
    JavaTypePaths Paths;
    JavaPathList FileClasses, ClassStack, SuperclassStack;
    std::u16string Wanted;
    int TargetLine, TargetColumn;
    int EndTokenSent = 0, FoundInScope = 0, Found = 0;
    std::u16string FilePath;
    int WantedIsType = 0;

protected:
    bool Matches(const JavaParseValue& v) const;
    std::u16string FullName(const std::u16string& name) const;
    void SetInnermost(const std::u16string& type) { Scopes.back() = type; }
    // The wanted name as a member of className (in this text first when
    // sameText), through its superclasses; "method:" before a method's type.
    std::u16string InheritedMember(const std::u16string& className, bool sameText);
    int EndScope(const JavaParseValue& end, bool isClass);
    std::u16string m_text;
};
