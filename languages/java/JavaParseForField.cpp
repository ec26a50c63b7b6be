/*
 * Looks for one member among the declarations of a text and, when a class ends without it, goes on
 * to the superclass's file. BeginClass opens a scope and notes the superclass, AddMethod and
 * AddField fill that scope on a match, and EndClass either stops or follows the superclass. The
 * set of visited classes is shared along the whole chain.
 */
#include "languages/java/JavaParseForField.h"

// No file path and no target position: the empty path keeps the inherited OnSyntaxError silent,
// and ContinueScan here ignores the position.
JavaParseForField::JavaParseForField(const JavaTypePaths& paths, std::u16string text, std::u16string wanted, std::u16string className, JavaVisitedClasses visited)
    : JavaParseForVariable(u"", std::move(wanted), -1, -1, std::move(text), paths.SourcePaths, paths.ClassPaths), ClassName(std::move(className)),
      m_visited(visited ? std::move(visited) : std::make_shared<std::set<std::u16string>>())
{
    m_visited->insert(ClassName);
}

int JavaParseForField::BeginClass(const JavaParseValue& name, const JavaParseValue* superclass, int, JavaValueList&, int, int)
{
    FileClasses.push_back(FullName(std::u16string(name.Name, static_cast<size_t>(name.NameLength))));
    Superclass = superclass ? std::u16string(superclass->Name, static_cast<size_t>(superclass->NameLength)) : std::u16string();
    Scopes.emplace_back();
    return 1;
}

int JavaParseForField::BeginInterface(const JavaParseValue& name, int modifiers, JavaValueList& interfaces, int a, int b)
{
    return JavaParseForField::BeginClass(name, nullptr, modifiers, interfaces, a, b);
}

int JavaParseForField::AddMethod(int, const JavaParseValue& result, const JavaParseValue& declarator, const JavaParseValue*, int, int)
{
    // Members of an anonymous class are not members of the class looked at. No scope is pushed, as
    // EndMethod here pops none.
    if (AnonymousDepth == 0 && Matches(declarator)) {
        SetInnermost(u"method:" + std::u16string(result.Name, static_cast<size_t>(result.NameLength)));
        FoundInScope = 1;
    }
    return 1;
}

int JavaParseForField::AddField(const JavaParseValue& declarator, const JavaParseValue& type, int modifiers)
{
    return AnonymousDepth == 0 ? JavaParseForVariable::AddField(declarator, type, modifiers) : 1;
}

int JavaParseForField::EndClass(const JavaParseValue&)
{
    // Returning 0 ends the parse once there is an answer or nothing further up to look at.
    if (Found || FoundInScope || m_followedObject || ClassName == u"java.lang.Object" || ClassName == u"Object") return 0;
    std::u16string super = Superclass;
    if (super.empty()) {
        // The root of every chain: looked at once, then the parse stops.
        super = u"java.lang.Object";
        m_followedObject = true;
    } else if (super.find(u'.') == std::u16string::npos) {
        Paths.ResolveTypeName(Superclass, super);
    }
    std::u16string type;
    int wantedIsType = 0, isMethod = 0;
    // The answer goes on top of Scopes, where GetResolvedType looks first; the prefix tells it
    // that the type is a method's result.
    if (ParseFileForField(Paths.FindTypeFile(super), Paths, super, Wanted, m_visited, type, wantedIsType, isMethod))
        Scopes.push_back((isMethod ? u"method:" : u"") + type);
    return 1;
}
