/*
 * Lists the members of the one class whose full name equals Wanted, as a flat run of tokens under
 * the output token. BeginType and Leave keep ClassStack in step with the nesting and set
 * InWantedClass from its top entry; the Add callbacks write nothing while that is off. Modifiers
 * are adjusted before they are tested against the masks, and the adjusted value also goes into the
 * token.
 */
#include "languages/java/JavaParseForMembers.h"

namespace {

// NameLength must not be negative: the cast would turn it into a huge count.
std::u16string NameOf(const JavaParseValue& v) { return std::u16string(v.Name, static_cast<size_t>(v.NameLength)); }

} // namespace

JavaParseForMembers::JavaParseForMembers(std::u16string wanted, std::u16string text, const Options& options, IJavaTokenTree& tree, IJavaTokenTree::Token output,
                                         JavaPathList sourcePaths, JavaPathList classPaths)
    : Paths(std::move(sourcePaths), std::move(classPaths)), Wanted(std::move(wanted)), Settings(options), m_text(std::move(text)), m_tree(tree), m_output(output)
{
    // The parameter has been moved from by now, so the pointer has to come from the member.
    Text = m_text.c_str();
    Paths.AnyCase = true;
}

int JavaParseForMembers::AdjustModifiers(int m) const
{
    if (InInterface) return m | kJavaPublic;
    // Without an access bit a member could pass a mask only by its other modifiers. With this, a
    // mask of public and protected lists package-private members, and excluding protected drops
    // them.
    if (!(m & (kJavaPublic | kJavaProtected | kJavaPrivate))) return m | kJavaProtected;
    return m;
}

void JavaParseForMembers::Emit(const std::u16string& text, const JavaParseValue& at, LPCTSTR type, int attributes)
{
    IJavaTokenTree::Token token = m_tree.MakeToken(text.c_str(), at.Line - 1, at.Column, type);
    m_tree.SetAttributes(token, attributes);
    m_tree.AddChild(m_output, token);
}

int JavaParseForMembers::BeginType(const JavaParseValue& name, const std::u16string* superclass, bool isInterface, int modifiers, JavaValueList& interfaces)
{
    std::u16string full = NameOf(name);
    // A name that already has a dot is taken as full; otherwise Foo in package a.b becomes
    // a.b.Foo, the form Wanted must have to match.
    if (!Paths.Package.empty() && full.find(u'.') == std::u16string::npos) full = Paths.Package + u"." + full;
    ClassStack.push_back(full);
    // A nested type turns this off for its own members; Leave turns it on again.
    InWantedClass = full == Wanted;
    // The supertypes are left out when only constructors are asked for, and for java.lang.Object,
    // which has no superclass.
    if (InWantedClass && Wanted != u"java.lang.Object" && (Settings.includeFields || Settings.includeMethods)) {
        std::u16string resolved;
        if (superclass) {
            Paths.ResolveTypeName(*superclass, resolved);
            Emit(u" superclass " + resolved, name, u"super", modifiers);
        } else if (!isInterface) {
            // A class that names no superclass extends Object; an interface gets no such entry.
            Emit(u" superclass java.lang.Object", name, u"super", modifiers);
        }
        for (const auto& entry : interfaces) {
            Paths.ResolveTypeName(NameOf(*entry), resolved);
            Emit(u" interface " + resolved, name, u"super", modifiers);
        }
        interfaces.clear();
    }
    return 1;
}

int JavaParseForMembers::BeginClass(const JavaParseValue& name, const JavaParseValue* superclass, int modifiers, JavaValueList& interfaces, int, int)
{
    const std::u16string super = superclass ? NameOf(*superclass) : std::u16string();
    return BeginType(name, superclass ? &super : nullptr, false, modifiers, interfaces);
}

int JavaParseForMembers::BeginAnonymousClass(LPCTSTR, const JavaParseValue& base, int contextA, int, int)
{
    // An anonymous class has no interface list of its own, but BeginType needs one to read. Its
    // base's name goes on the stack so that EndAnonymousClass has an entry to pop.
    JavaValueList none;
    return BeginType(base, nullptr, false, contextA, none);
}

int JavaParseForMembers::BeginInterface(const JavaParseValue& name, int modifiers, JavaValueList& interfaces, int, int)
{
    InInterface = 1;
    return BeginType(name, nullptr, true, modifiers, interfaces);
}

int JavaParseForMembers::Leave()
{
    if (!ClassStack.empty()) ClassStack.pop_back();
    // With a.Foo and a.Bar on the stack and a.Foo wanted, leaving a.Bar makes a.Foo current again.
    InWantedClass = !ClassStack.empty() && ClassStack.back() == Wanted;
    return 1;
}

std::u16string JavaParseForMembers::Parameters(const JavaParseValue* first) const
{
    std::u16string text;
    if (!Settings.parameterTypes && !Settings.parameterNames) return text;
    int n = 0;
    for (const JavaParseValue* type = first; type; type = type->Next ? type->Next->Next : nullptr) {
        // The comma goes before each entry but the first, giving "int a,String b" with both
        // options and "int,String" with types alone.
        if (n++) text += u",";
        if (Settings.parameterTypes) text += NameOf(*type);
        if (Settings.parameterTypes && Settings.parameterNames) text += u" ";
        if (Settings.parameterNames && type->Next) text += NameOf(*type->Next);
    }
    return text;
}

int JavaParseForMembers::AddMethod(int modifiers, const JavaParseValue& result, const JavaParseValue& declarator, const JavaParseValue* throws, int, int)
{
    const int m = AdjustModifiers(modifiers);
    if (!InWantedClass || !Settings.includeMethods || !Listed(m)) return 1;
    // The parts join to "size() : int", or "read(int) throws IOException : int" with the throws
    // clause.
    std::u16string text = NameOf(declarator) + u"(" + Parameters(declarator.Next) + u") ";
    if (Settings.includeThrows && throws) text += u"throws " + NameOf(*throws) + u" ";
    Emit(text + u": " + NameOf(result), declarator, u"method", m);
    return 1;
}

int JavaParseForMembers::AddConstructor(int modifiers, const JavaParseValue& name, const JavaParseValue* parameters, const JavaParseValue* throws, int, int)
{
    const int m = AdjustModifiers(modifiers);
    if (!InWantedClass) return 1;
    // Noted before the filters, so a private or unlisted constructor counts as well.
    if (!parameters) HasParameterlessConstructor = 1;
    if (!Settings.includeConstructors || !Listed(m)) return 1;
    std::u16string text = NameOf(name) + u"(" + Parameters(parameters) + u")";
    if (Settings.includeThrows && throws) text += u" throws " + NameOf(*throws);
    Emit(text, name, u"constructor", m);
    return 1;
}

int JavaParseForMembers::AddField(const JavaParseValue& declarator, const JavaParseValue& type, int modifiers)
{
    const int m = AdjustModifiers(modifiers);
    if (InWantedClass && Settings.includeFields && Listed(m)) Emit(NameOf(declarator) + u" : " + NameOf(type), declarator, u"field", m);
    return 1;
}
