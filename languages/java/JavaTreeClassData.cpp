/*
 * Builds the class view's tree from the parser's callbacks. A declaration creates an item through
 * m_view below Parent() and pushes a context, and its end call pops it again. The push happens for
 * hidden declarations and failed insertions too, so that Contexts stays in step with the nesting
 * of the text. Fields and constructors hang below group items, which two maps remember by parent.
 */
#include "languages/java/JavaTreeClassData.h"

#include "app/shell/AppSettings.h"

namespace {

// public, private, otherwise; static adds one where the table has room.
int ByAccess(int modifiers, int publicImage, int privateImage, int otherImage)
{
    if (modifiers & kJavaPublic) return publicImage;
    if (modifiers & kJavaPrivate) return privateImage;
    return otherImage;
}

std::u16string NameOf(const JavaParseValue& v) { return std::u16string(v.Name, static_cast<size_t>(v.NameLength)); }

} // namespace

JavaTreeClassData::JavaTreeClassData(std::u16string text, IJavaClassView& view, Item parent) : m_text(std::move(text)), m_view(view)
{
    // Points into the member, not the moved-from parameter, and stays valid only while m_text is
    // left unchanged.
    Text = m_text.c_str();
    ContextA = g_javaAddMethodClasses;
    ContextB = g_javaAddMethodFields;
    ContextC = g_javaAddClassFields;
    // When the view shows packages the stack starts empty and Parent() falls back to the package
    // item.
    if (!m_view.ShowsPackages()) Push(parent, 1, 1, 0);
}

int JavaTreeClassData::GetFieldImageIndex(int m)
{
    // A private static field gets 10 + 1 = 11.
    return ByAccess(m, 6, 10, 8) + ((m & kJavaStatic) ? 1 : 0);
}

int JavaTreeClassData::GetMemberImageIndex(int m)
{
    return ByAccess(m, 12, 16, 14) + ((m & kJavaStatic) ? 1 : 0);
}

int JavaTreeClassData::GetDeclarationImageIndex(int m)
{
    // ByAccess takes public, private, other in that order, so a private static enum gets 29 and a
    // static one without an access word 28.
    if (m & kJavaEnumBit) return (m & kJavaStatic) ? ByAccess(m, 27, 29, 28) : ByAccess(m, 30, 32, 31);
    if (m & kJavaAbstract) return ByAccess(m, 21, 23, 22);
    return ByAccess(m, 3, 5, 4);
}

int JavaTreeClassData::GetInterfaceImageIndex(int m)
{
    if (m & kJavaAnnotation) return (m & kJavaStatic) ? ByAccess(m, 36, 38, 37) : ByAccess(m, 33, 35, 34);
    return ByAccess(m, 24, 26, 25);
}

bool JavaTreeClassData::ContinueScan(int, int) { return m_view.PumpMessages(); }

JavaTreeClassData::Item JavaTreeClassData::Parent()
{
    // The package item is asked for on each call, so the package name must be set before the first
    // top-level declaration arrives.
    if (!Contexts.empty()) return Contexts.back().item;
    return m_view.PackageItem(Package.c_str());
}

void JavaTreeClassData::Push(Item item, int allowClasses, int allowFields, int isInterface)
{
    // Permissions only narrow with depth: once a level forbids classes or fields, nothing nested
    // in it can allow them again. isInterface is not inherited.
    if (!Contexts.empty()) {
        allowClasses = allowClasses && Contexts.back().allowClasses;
        allowFields = allowFields && Contexts.back().allowFields;
    }
    Contexts.push_back({item, allowClasses ? 1 : 0, allowFields ? 1 : 0, isInterface});
}

int JavaTreeClassData::Pop()
{
    if (!Contexts.empty()) Contexts.pop_back();
    return 1;
}

JavaTreeClassData::Item JavaTreeClassData::Group(std::map<Item, Item>& groups, LPCTSTR name, Item parent)
{
    auto it = groups.find(parent);
    // One group per parent. A null group is not stored, so the next call tries to add it again.
    if (it != groups.end()) return it->second;
    Item group = m_view.AddGroupItem(name, parent);
    if (group) groups[parent] = group;
    return group;
}

int JavaTreeClassData::BeginClass(const JavaParseValue& name, const JavaParseValue*, int modifiers, JavaValueList&, int, int)
{
    // An enum gets its own item, but its methods, constructors and nested types are hidden. Its
    // fields can still show, since AddVariable looks at allowFields and not at Hidden().
    const int allowClasses = (modifiers & kJavaEnumBit) ? 0 : 1;
    if (Hidden()) {
        // A hidden class reuses the enclosing item, so fields inside it land in the group of the
        // nearest shown declaration.
        Push(Contexts.back().item, allowClasses, 1, 0);
        return 1;
    }
    Item item = m_view.AddMemberItem(name.Name, GetDeclarationImageIndex(modifiers), Parent(), name.Line);
    Push(item, allowClasses, 1, 0);
    return item != nullptr;
}

int JavaTreeClassData::BeginAnonymousClass(LPCTSTR name, const JavaParseValue& base, int contextA, int contextB, int)
{
    if (Hidden()) {
        Push(Contexts.back().item, contextB, 1, 0);
        return 1;
    }
    // The line comes from base because name is plain text without a position.
    Item item = m_view.AddMemberItem(name, GetInterfaceImageIndex(contextA), Parent(), base.Line);
    Push(item, contextB, 1, 0);
    return item != nullptr;
}

int JavaTreeClassData::BeginInterface(const JavaParseValue& name, int modifiers, JavaValueList&, int, int)
{
    if (Hidden()) {
        Push(Contexts.back().item, 1, 1, 1);
        return 1;
    }
    Item item = m_view.AddMemberItem(name.Name, GetInterfaceImageIndex(modifiers), Parent(), name.Line);
    Push(item, 1, 1, 1);
    return item != nullptr;
}

int JavaTreeClassData::AddMethod(int modifiers, const JavaParseValue& result, const JavaParseValue& declarator, const JavaParseValue*, int contextA, int contextB)
{
    if (Hidden()) {
        Item inner = Contexts.back().item;
        Push(inner, contextA, contextB, 0);
        return inner != nullptr;
    }
    std::u16string text = NameOf(declarator) + u"(";
    int n = 0;
    // The list holds two nodes per parameter and the label takes the first of each pair: A, B, C,
    // D gives "(A,C)". The inner test ends the walk safely on an odd count.
    for (const JavaParseValue* r = declarator.Next; r; r = r->Next ? r->Next->Next : nullptr) {
        text += (n++ ? u"," : u"") + NameOf(*r);
    }
    text += u"): " + NameOf(result);
    // Interface methods are public by default in Java, so they take the public image whatever
    // their modifiers say.
    const int image = Contexts.empty() || Contexts.back().isInterface ? 12 : GetMemberImageIndex(modifiers);
    Item item = m_view.AddTreeItem(text.c_str(), image, Parent(), result.Line);
    Push(item, contextA, contextB, 0);
    return item != nullptr;
}

int JavaTreeClassData::AddConstructor(int modifiers, const JavaParseValue& name, const JavaParseValue* parameters, const JavaParseValue*, int contextA, int contextB)
{
    if (Hidden()) {
        Item inner = Contexts.back().item;
        Push(inner, contextA, contextB, 0);
        return inner != nullptr;
    }
    std::u16string text = NameOf(name) + u"(";
    int n = 0;
    // Here the list starts at parameters itself, while AddMethod starts one node after the
    // declarator.
    for (const JavaParseValue* r = parameters; r; r = r->Next ? r->Next->Next : nullptr) text += (n++ ? u"," : u"") + NameOf(*r);
    text += u")";
    Item group = Group(ConstructorGroups, u"Constructors", Parent());
    Item item = group ? m_view.AddTreeItem(text.c_str(), GetMemberImageIndex(modifiers), group, name.Line) : nullptr;
    // The context is the constructor's item, not the group, so local classes appear below the
    // constructor.
    Push(item, contextA, contextB, 0);
    return item != nullptr;
}

int JavaTreeClassData::AddVariable(const JavaParseValue& declarator, int modifiers)
{
    // A skipped variable reports 1 like an added one; only a failed insertion gives 0.
    if ((!Contexts.empty() && !Contexts.back().allowFields) || !ContextC) return 1;
    // For a local variable Parent() is the enclosing method's item, so the method gets a "Fields"
    // group of its own.
    Item group = Group(FieldGroups, u"Fields", Parent());
    Item item = group ? m_view.AddTreeItem(declarator.Name, GetFieldImageIndex(modifiers), group, declarator.Line) : nullptr;
    return item != nullptr;
}

int JavaTreeClassData::AddField(const JavaParseValue& declarator, const JavaParseValue&, int modifiers) { return AddVariable(declarator, modifiers); }

int JavaTreeClassData::AddLocalVariable(const JavaParseValue& declarator, const JavaParseValue&, int flags) { return AddVariable(declarator, flags); }
