// Finds the type of a field or method of one class in a Java text, following
// its superclass file by file; a superclass the lookup has already passed
// through answers "not found", so cycles end.
#pragma once

#include "languages/java/JavaParseForVariable.h"

class JavaParseForField : public JavaParseForVariable {
public:
    // The paths' source and class paths are used; package and imports are the text's own.
    JavaParseForField(const JavaTypePaths& paths, std::u16string text, std::u16string wanted, std::u16string className, JavaVisitedClasses visited);

    bool ContinueScan(int, int) override { return KeepScanning != 0; }
    int BeginClass(const JavaParseValue& name, const JavaParseValue* superclass, int modifiers, JavaValueList& interfaces, int, int) override;
    int BeginInterface(const JavaParseValue& name, int modifiers, JavaValueList& interfaces, int, int) override;
    int BeginAnonymousClass(LPCTSTR, const JavaParseValue&, int, int, int) override { return ++AnonymousDepth, 1; }
    int EndAnonymousClass(const JavaParseValue&) override { return --AnonymousDepth, 1; }
    int AddMethod(int modifiers, const JavaParseValue& result, const JavaParseValue& declarator, const JavaParseValue* throws, int, int) override;
    int AddField(const JavaParseValue& declarator, const JavaParseValue& type, int modifiers) override;
    int AddLocalVariable(const JavaParseValue&, const JavaParseValue&, int) override { return 1; }
    int AddConstructor(int, const JavaParseValue&, const JavaParseValue*, const JavaParseValue*, int, int) override { return 1; }
    int EndInterface(const JavaParseValue&) override { return 1; }
    int EndMethod(const JavaParseValue&) override { return 1; }
    int EndConstructor(const JavaParseValue&) override { return 1; }
    int EndClass(const JavaParseValue& end) override;
    // Only declarations matter here.
    void OnMethodCall(const JavaParseValue&, const JavaParseValue*) override {}
    int WantsReferences() override { return 0; }

    int KeepScanning = 1;
    std::u16string Superclass;
    std::u16string ClassName;
    int AnonymousDepth = 0;

private:
    JavaVisitedClasses m_visited;
    bool m_followedObject = false;
};
