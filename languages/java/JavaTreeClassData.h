// The outline sink of the class view: classes, interfaces, enums and
// anonymous classes with their methods, a "Constructors" and a "Fields"
// group per class, below the file's package item or the given parent.
#pragma once

#include "languages/java/IJavaClassView.h"
#include "languages/java/JavaClassData.h"

#include <map>
#include <string>
#include <vector>

// Keeps the view by reference, so the view must outlive this object. The base's Text points into
// m_text, so a copy would still refer to the original's text.
class JavaTreeClassData : public JavaClassData {
public:
    using Item = IJavaClassView::Item;
    // One open declaration; the last entry is the innermost.
    struct Context {
        Item item;
        // Also governs methods and constructors, not just types: Hidden() tests this flag for all
        // of them.
        int allowClasses;
        int allowFields;
        // Read only by AddMethod, to choose the image.
        int isInterface;
    };

    // Takes the text; reads the Workspace settings "JavaAddMethodClasses",
    // "JavaAddMethodFields" and "JavaAddClassFields".
    JavaTreeClassData(std::u16string text, IJavaClassView& view, Item parent);

    // Results run from 6 to 11.
    static int GetFieldImageIndex(int modifiers);
    // Results run from 12 to 17, for methods and constructors.
    static int GetMemberImageIndex(int modifiers);
    // Static changes the image only for enums; an abstract class has its own three images.
    static int GetDeclarationImageIndex(int modifiers);
    static int GetInterfaceImageIndex(int modifiers);

    // Errors are ignored, so items added before one stay in the tree.
    void OnSyntaxError(JavaLexer&, int) override {}
    bool ContinueScan(int line, int column) override;
    int EndClass(const JavaParseValue&) override { return Pop(); }
    int EndAnonymousClass(const JavaParseValue&) override { return Pop(); }
    int EndInterface(const JavaParseValue&) override { return Pop(); }
    int EndMethod(const JavaParseValue&) override { return Pop(); }
    int EndConstructor(const JavaParseValue&) override { return Pop(); }
    int BeginClass(const JavaParseValue& name, const JavaParseValue* superclass, int modifiers, JavaValueList& interfaces, int, int) override;
    int BeginAnonymousClass(LPCTSTR name, const JavaParseValue& base, int contextA, int contextB, int) override;
    int BeginInterface(const JavaParseValue& name, int modifiers, JavaValueList& interfaces, int, int) override;
    int AddConstructor(int modifiers, const JavaParseValue& name, const JavaParseValue* parameters, const JavaParseValue* throws, int, int) override;
    int AddMethod(int modifiers, const JavaParseValue& result, const JavaParseValue& declarator, const JavaParseValue* throws, int, int) override;
    int AddField(const JavaParseValue& declarator, const JavaParseValue& type, int modifiers) override;
    int AddLocalVariable(const JavaParseValue& declarator, const JavaParseValue& type, int flags) override;
    // Blocks open no context, so a class or variable in a nested block belongs to the surrounding
    // method.
    void LeaveBlock() override {}
    void EnterBlock() override {}
    void OnType(const JavaParseValue&) override {}
    // Without a package declaration the name stays empty, and Parent() asks the view for the item
    // of an empty package.
    void SetPackage(LPCTSTR name) override { Package = name; }
    void AddImport(LPCTSTR) override {}
    void AddImportOnDemand(LPCTSTR) override {}

    std::vector<Context> Contexts;
    // Keyed by the parent item, not by the group.
    std::map<Item, Item> FieldGroups;
    std::map<Item, Item> ConstructorGroups;
    std::u16string Package;

private:
    Item Parent();
    // True only with a non-empty stack, which is why callers may use Contexts.back() unchecked
    // after it.
    bool Hidden() const { return !Contexts.empty() && !Contexts.back().allowClasses; }
    void Push(Item item, int allowClasses, int allowFields, int isInterface);
    int Pop();
    Item Group(std::map<Item, Item>& groups, LPCTSTR name, Item parent);
    int AddVariable(const JavaParseValue& declarator, int modifiers);

    std::u16string m_text;
    IJavaClassView& m_view;
};
