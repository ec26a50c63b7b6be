// The member list of one class of a Java text for completion: its
// superclass and interfaces, then its methods, constructors and fields as
// tokens, chosen by modifier masks. Package-private members count as
// protected; inside an interface every member is public.
#pragma once

#include "languages/java/IJavaTokenTree.h"
#include "languages/java/JavaClassData.h"
#include "languages/java/JavaTypePaths.h"

// A sink for one parse: it is built with the text and the wanted class's full name, and the tokens
// are in the caller's output token when the parse ends. Every begun type, anonymous ones included,
// must be ended, since each puts one entry on ClassStack.
class JavaParseForMembers : public JavaClassData {
public:
    // What to list. The defaults give public members with parameter types but without parameter
    // names or throws clauses.
    struct Options {
        // A member needs at least one of these bits, so 0 lists no members at all.
        int requireMask = kJavaPublic;
        // A single bit from here drops a member, whatever requireMask says.
        int excludeMask = 0;
        bool includeFields = true, includeMethods = true, includeConstructors = true;
        bool parameterTypes = true, parameterNames = false, includeThrows = false;
    };

    JavaParseForMembers(std::u16string wanted, std::u16string text, const Options& options, IJavaTokenTree& tree, IJavaTokenTree::Token output,
                        JavaPathList sourcePaths, JavaPathList classPaths);

    // Adds the access bits that the source leaves unsaid; call it before Listed.
    int AdjustModifiers(int modifiers) const;

    void OnSyntaxError(JavaLexer&, int) override {}
    // The position plays no part; setting KeepScanning to 0 is what ends the scan early.
    bool ContinueScan(int, int) override { return KeepScanning != 0; }
    int EndClass(const JavaParseValue&) override { return Leave(); }
    int EndAnonymousClass(const JavaParseValue&) override { return Leave(); }
    // The comma clears the flag first, then returns what Leave gives.
    int EndInterface(const JavaParseValue&) override { return InInterface = 0, Leave(); }
    // Methods and constructors put nothing on ClassStack, so there is nothing to pop.
    int EndMethod(const JavaParseValue&) override { return 1; }
    int EndConstructor(const JavaParseValue&) override { return 1; }
    int BeginClass(const JavaParseValue& name, const JavaParseValue* superclass, int modifiers, JavaValueList& interfaces, int, int) override;
    int BeginAnonymousClass(LPCTSTR name, const JavaParseValue& base, int contextA, int, int) override;
    int BeginInterface(const JavaParseValue& name, int modifiers, JavaValueList& interfaces, int, int) override;
    int AddConstructor(int modifiers, const JavaParseValue& name, const JavaParseValue* parameters, const JavaParseValue* throws, int, int) override;
    int AddMethod(int modifiers, const JavaParseValue& result, const JavaParseValue& declarator, const JavaParseValue* throws, int, int) override;
    int AddField(const JavaParseValue& declarator, const JavaParseValue& type, int modifiers) override;
    int AddLocalVariable(const JavaParseValue&, const JavaParseValue&, int) override { return 1; }
    void LeaveBlock() override {}
    void EnterBlock() override {}
    void OnType(const JavaParseValue&) override {}
    // The package and imports must reach Paths before the types that rely on them, as names are
    // completed while the parse runs.
    void SetPackage(LPCTSTR name) override { Paths.SetPackage(name); }
    void AddImport(LPCTSTR name) override { Paths.AddImport(name); }
    void AddImportOnDemand(LPCTSTR package) override { Paths.AddImportOnDemand(package); }

    JavaTypePaths Paths;
    std::u16string Wanted;
    // InWantedClass follows the top of ClassStack; only BeginType and Leave change it.
    int InInterface = 0, InWantedClass = 0;
    JavaPathList ClassStack;
    Options Settings;
    int KeepScanning = 1;
    // Stays 0 when the wanted class declares no constructor at all.
    int HasParameterlessConstructor = 0;

private:
    // A null superclass means that the header names none.
    int BeginType(const JavaParseValue& name, const std::u16string* superclass, bool isInterface, int modifiers, JavaValueList& interfaces);
    int Leave();
    bool Listed(int modifiers) const { return !(modifiers & Settings.excludeMask) && (modifiers & Settings.requireMask); }
    std::u16string Parameters(const JavaParseValue* first) const;
    void Emit(const std::u16string& text, const JavaParseValue& at, LPCTSTR type, int attributes);

    std::u16string m_text;
    IJavaTokenTree& m_tree;
    IJavaTokenTree::Token m_output;
};
