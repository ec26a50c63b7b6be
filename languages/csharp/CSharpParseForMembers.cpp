/*
 * Collects the members of one class as a flat list of display texts. Each class, interface or
 * struct pushes its name and sets InWantedClass by comparing it with Wanted; its end pops the name
 * and tests the enclosing class again. In between, the Add callbacks emit a token only when that
 * flag is set, the kind was asked for and the modifiers pass both masks.
 */
#include "languages/csharp/CSharpParseForMembers.h"

CSharpParseForMembers::CSharpParseForMembers(std::u16string text, int requireMask, int excludeMask, int includeFields, int includeMethods,
                                             int includeConstructors, int parameterTypes, int parameterNames, int furtherOption, IJavaTokenTree& tree,
                                             IJavaTokenTree::Token output, std::u16string wanted)
    : Wanted(std::move(wanted)), ExcludeMask(excludeMask), RequireMask(requireMask), IncludeFields(includeFields), IncludeMethods(includeMethods),
      FurtherOption(furtherOption), IncludeConstructors(includeConstructors), ParameterTypes(parameterTypes), ParameterNames(parameterNames), m_tree(tree),
      m_output(output), m_text(std::move(text))
{
    Text = m_text.c_str();
}

int CSharpParseForMembers::AdjustModifiers(int modifiers) const
{
    if (InInterface) return 0;
    // The callbacks do this before calling Listed, so the masks see the added private bit too.
    if (!(modifiers & (kCSharpPublic | kCSharpProtected | kCSharpPrivate))) modifiers |= kCSharpPrivate;
    return modifiers;
}

bool CSharpParseForMembers::IsWanted(const std::u16string& name) const
{
    if (name == Wanted) return true;
    if (Namespaces.empty()) return false;
    std::u16string qualified;
    // Namespaces "A" and "B" with class "C" give "A.B.C"; the names of enclosing classes are not
    // part of it.
    for (const std::u16string& n : Namespaces) qualified += n + u".";
    return qualified + name == Wanted;
}

int CSharpParseForMembers::Enter(const CSharpParseValue& name)
{
    ClassNames.push_back(NameOf(name));
    // Only the innermost class counts, so a nested class with another name hides its members from
    // the list.
    InWantedClass = IsWanted(ClassNames.back());
    return 1;
}

int CSharpParseForMembers::BeginInterface(const CSharpParseValue& name, int, CSharpValueList&, int, int)
{
    InInterface = 1;
    return Enter(name);
}

int CSharpParseForMembers::Leave()
{
    InWantedClass = 0;
    if (!ClassNames.empty()) ClassNames.pop_back();
    // The class around the closed one is current again, so members that follow a nested class are
    // still listed.
    if (!ClassNames.empty() && IsWanted(ClassNames.back())) InWantedClass = 1;
    return 1;
}

std::u16string CSharpParseForMembers::Parameters(const CSharpParseValue* parameters) const
{
    std::u16string text;
    bool first = true;
    for (const CSharpParseValue* record : CSharpParameterRecords(parameters)) {
        const CSharpParameter p = SplitCSharpParameter(*record);
        // Parameters int a and string b give "int a,string b" with both options, "int,string" with
        // types alone, and just "," with neither.
        if (!first) text += u",";
        first = false;
        if (ParameterTypes) text += p.type;
        if (ParameterTypes && ParameterNames) text += u" ";
        if (ParameterNames) text += p.name;
    }
    return text;
}

void CSharpParseForMembers::Emit(const std::u16string& text, const CSharpParseValue& at, LPCTSTR type, int modifiers)
{
    IJavaTokenTree::Token token = m_tree.MakeToken(text.c_str(), at.Line - 1, at.Column, type);
    m_tree.SetAttributes(token, modifiers);
    m_tree.AddChild(m_output, token);
}

int CSharpParseForMembers::AddConstructor(int modifiers, const CSharpParseValue& name, const CSharpParseValue* parameters, int, int)
{
    const int m = AdjustModifiers(modifiers);
    if (!InWantedClass || !IncludeConstructors || !Listed(m)) return 1;
    // Reached only past the filter above, so a constructor that the masks hide leaves this at 0.
    if (CSharpParameterRecords(parameters).empty()) HasDefaultConstructor = 1;
    Emit(NameOf(name) + u"(" + Parameters(parameters) + u")", name, u"constructor", m);
    return 1;
}

int CSharpParseForMembers::AddMethod(int modifiers, const CSharpParseValue& type, const CSharpParseValue& name, const CSharpParseValue* parameters, int,
                                     int)
{
    const int m = AdjustModifiers(modifiers);
    // With both parameter options the text reads like "Find(int id) : bool".
    if (InWantedClass && IncludeMethods && Listed(m)) Emit(NameOf(name) + u"(" + Parameters(parameters) + u") : " + NameOf(type), name, u"method", m);
    return 1;
}

int CSharpParseForMembers::AddField(const CSharpParseValue& declarator, const CSharpParseValue& type, int modifiers)
{
    const int m = AdjustModifiers(modifiers);
    if (InWantedClass && IncludeFields && Listed(m)) Emit(NameOf(declarator) + u" : " + NameOf(type), declarator, u"field", m);
    return 1;
}
