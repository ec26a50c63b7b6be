// A token tree of a Java file's declarations and references with fully
// qualified type names: classes with what they extend and implement,
// methods, parameters, fields, locals, names read and methods called.
#pragma once

#include "languages/java/IJavaTokenTree.h"
#include "languages/java/JavaClassData.h"
#include "languages/java/JavaTypePaths.h"

// A sink that reads a whole file and leaves its result under Root in the caller's tree. The tree
// is held by reference and must outlive this object. Each declaration that calls Open needs one
// Close, or later tokens land under the wrong parent.
class JavaParseForStats : public JavaClassData {
public:
    using Token = IJavaTokenTree::Token;

    // Makes the file token at once, so the tree has a root even for an empty text.
    JavaParseForStats(std::u16string filePath, IJavaTokenTree& tree, std::u16string text, JavaPathList sourcePaths, JavaPathList classPaths);

    int GetResult(CString& result) override;
    void OnSyntaxError(JavaLexer&, int) override {}
    bool ContinueScan(int, int) override { return true; }
    int EndClass(const JavaParseValue&) override { return Close(); }
    // Begin and end of an anonymous class do nothing, and must stay a pair: a Close here alone
    // would pop the enclosing method. Its members therefore land in the scope around it.
    int EndAnonymousClass(const JavaParseValue&) override { return 1; }
    int EndInterface(const JavaParseValue&) override { return Close(); }
    int EndMethod(const JavaParseValue&) override { return Close(); }
    int EndConstructor(const JavaParseValue&) override { return Close(); }
    int BeginClass(const JavaParseValue& name, const JavaParseValue* superclass, int modifiers, JavaValueList& interfaces, int, int) override;
    int BeginAnonymousClass(LPCTSTR, const JavaParseValue&, int, int, int) override { return 1; }
    int BeginInterface(const JavaParseValue& name, int modifiers, JavaValueList& interfaces, int, int) override;
    int AddConstructor(int modifiers, const JavaParseValue& name, const JavaParseValue* parameters, const JavaParseValue* throws, int, int) override;
    int AddMethod(int modifiers, const JavaParseValue& result, const JavaParseValue& declarator, const JavaParseValue* throws, int, int) override;
    int AddField(const JavaParseValue& declarator, const JavaParseValue& type, int modifiers) override;
    int AddLocalVariable(const JavaParseValue& declarator, const JavaParseValue& type, int flags) override;
    void OnName(const JavaParseValue& name) override;
    void OnMethodCall(const JavaParseValue& method, const JavaParseValue* firstArgument) override;
    // Asks for the references that OnName and OnMethodCall record.
    int WantsReferences() override { return 1; }
    int IsResolved() override { return 0; }
    void LeaveBlock() override {}
    void EnterBlock() override {}
    void OnType(const JavaParseValue&) override {}
    // These feed Paths during the parse, and Resolved sees only what has arrived before it is
    // called.
    void SetPackage(LPCTSTR name) override { Paths.SetPackage(name); }
    void AddImport(LPCTSTR name) override { Paths.AddImport(name); }
    void AddImportOnDemand(LPCTSTR package) override { Paths.AddImportOnDemand(package); }

    // Open declarations from the file token to the innermost; never empty after construction.
    std::vector<Token> Scopes;
    std::u16string FilePath;
    Token Root;
    JavaTypePaths Paths;

private:
    std::u16string Resolved(const std::u16string& text) const;
    // This form sets no attributes; it serves names, parameters and references, which have no
    // modifiers of their own.
    Token Make(const std::u16string& text, const JavaParseValue& at, LPCTSTR type);
    Token Make(const std::u16string& text, const JavaParseValue& at, LPCTSTR type, int attributes);
    void Open(Token token);
    int Close();
    void AddParameters(Token owner, const JavaParseValue* first);

    // Tokens are made and linked only through this reference; Scopes and Root just hold their
    // handles.
    IJavaTokenTree& m_tree;
    std::u16string m_text;
};
