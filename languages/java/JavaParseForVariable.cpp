/*
 * Finds the declared type of a name as seen from a target position. Scopes has an entry for each
 * open class, interface, method and constructor, holding the type found for the wanted name there
 * or nothing; the declaration callbacks fill the innermost one. EndScope stops the parse at the
 * end of the scope around the target, and GetResolvedType, called after the parse, takes the
 * innermost entry that is not empty. Members that a class inherits are looked up when it begins,
 * by further parses with JavaParseForField.
 */
#include "languages/java/JavaParseForVariable.h"

#include "languages/java/JavaParseForField.h"
#include "app/shared/EventScripts.h"
#include "app/shared/OutputLines.h"
#include "platform/win/sysparams.h"

#include <cwctype>

namespace {

std::u16string NameOf(const JavaParseValue& v) { return std::u16string(v.Name, static_cast<size_t>(v.NameLength)); }

bool After(const JavaParseValue& v, int line, int column) { return v.Line > line || (v.Line == line && v.Column > column); }

// Marks an entry as a method's result type. GetResolvedType takes it off again, so both sides must
// use this same text.
const std::u16string kMethodPrefix = u"method:";

} // namespace

JavaParseForVariable::JavaParseForVariable(std::u16string filePath, std::u16string wanted, int targetLine, int targetColumn, std::u16string text,
                                           JavaPathList sourcePaths, JavaPathList classPaths)
    : Paths(std::move(sourcePaths), std::move(classPaths)), Wanted(std::move(wanted)), TargetLine(targetLine), TargetColumn(targetColumn),
      FilePath(std::move(filePath)), m_text(std::move(text))
{
    Text = m_text.c_str();
    // Points into this object, so a copy's Paths would still refer to the list of the object it
    // was copied from.
    Paths.FileClasses = &FileClasses;
}

bool JavaParseForVariable::Matches(const JavaParseValue& v) const
{
    const std::u16string name = NameOf(v);
    if (Wanted.empty() || name.compare(0, Wanted.size(), Wanted) != 0) return false;
    // An array declarator counts as its variable: buf matches buf[] but not buffer. A name shorter
    // than Wanted has failed above, so the index is in range.
    return name.size() == Wanted.size() || name[Wanted.size()] == u'[';
}

std::u16string JavaParseForVariable::FullName(const std::u16string& name) const
{
    if (Paths.Package.empty() || name.find(u'.') != std::u16string::npos) return name;
    return Paths.Package + u"." + name;
}

bool JavaParseForVariable::ContinueScan(int line, int column)
{
    // The target itself is still scanned; the first position past it ends the scan.
    return line < TargetLine || (line == TargetLine && column <= TargetColumn);
}

// Supplies one identifier before the end of input, so that a text cut off after a dot can still
// form a name. Without the flag the end would never be reported.
int JavaParseForVariable::GetEndToken()
{
    if (EndTokenSent) return 0;
    EndTokenSent = 1;
    return T_IDENTIFIER;
}

std::u16string JavaParseForVariable::InheritedMember(const std::u16string& className, bool sameText)
{
    if (Wanted.empty() || className.empty()) return {};
    auto visited = std::make_shared<std::set<std::u16string>>();
    std::u16string type;
    int wantedIsType = 0, notFound = 1, isMethod = 0;
    if (sameText) {
        // Parses the same text again with a sink of its own. That sink's BeginClass starts no
        // lookup, so this does not recurse through BeginClass.
        JavaParseForField finder(Paths, m_text, Wanted, className, visited);
        ParseJavaSource(finder);
        type = finder.GetResolvedType(wantedIsType, notFound, isMethod);
        // A matched method sets FoundInScope and not Found, so notFound is still 1 for it; the
        // type shows that there is an answer.
        if (!notFound || !type.empty()) return (isMethod ? kMethodPrefix : u"") + type;
    }
    return {};
}

bool JavaParseForVariable::ParseFileIfPresent(const std::u16string& className, const JavaVisitedClasses& visited, std::u16string& type, int& wantedIsType,
                                              int& isMethod)
{
    const std::u16string path = Paths.FindTypeFile(className);
    // With no file for the class, the answer is false and the output values are left as they were.
    return !path.empty() && ParseFileForField(path, Paths, className, Wanted, visited, type, wantedIsType, isMethod);
}

int JavaParseForVariable::BeginClass(const JavaParseValue& name, const JavaParseValue* superclass, int, JavaValueList&, int, int)
{
    const std::u16string full = FullName(NameOf(name));
    // Before the superclass is resolved, because Paths looks at this list for the classes of the
    // text.
    FileClasses.push_back(full);
    ClassStack.push_back(full);
    std::u16string super = u"java.lang.Object";
    if (superclass) {
        super = NameOf(*superclass);
        if (super.find(u'.') == std::u16string::npos) Paths.ResolveTypeName(NameOf(*superclass), super);
    }
    SuperclassStack.push_back(super);
    std::u16string entry;
    // The two keywords are answered from the header alone; other names need a lookup of the
    // class's members.
    if (Wanted == u"this") {
        entry = full;
    } else if (Wanted == u"super") {
        entry = super;
    } else if (!Wanted.empty()) {
        entry = InheritedMember(full, true);
        if (entry.empty()) {
            // The superclass's file; the same text when there is none.
            auto visited = std::make_shared<std::set<std::u16string>>();
            // This class counts as visited, so a superclass chain that leads back to it ends.
            visited->insert(full);
            std::u16string type;
            int wantedIsType = 0, isMethod = 0;
            if (!Paths.FindTypeFile(super).empty()) {
                if (ParseFileIfPresent(super, visited, type, wantedIsType, isMethod)) entry = (isMethod ? kMethodPrefix : u"") + type;
            } else {
                entry = InheritedMember(super, true);
            }
        }
        if (!entry.empty()) FoundInScope = 1;
    }
    // Pushed even when empty, so that EndScope has one entry to pop for each class.
    Scopes.push_back(entry);
    return 1;
}

int JavaParseForVariable::BeginAnonymousClass(LPCTSTR, const JavaParseValue& base, int, int, int)
{
    const std::u16string baseName = FullName(NameOf(base));
    ClassStack.push_back(baseName);
    SuperclassStack.push_back(baseName);
    // Inside the body, this has the base type. For other names the entry stays empty and the
    // search goes on outwards.
    Scopes.push_back(Wanted == u"this" ? baseName : std::u16string());
    return 1;
}

int JavaParseForVariable::BeginInterface(const JavaParseValue& name, int, JavaValueList&, int, int)
{
    ClassStack.push_back(FullName(NameOf(name)));
    SuperclassStack.push_back(u"java.lang.Object");
    Scopes.emplace_back();
    return 1;
}

int JavaParseForVariable::AddMethod(int, const JavaParseValue& result, const JavaParseValue& declarator, const JavaParseValue*, int, int)
{
    // Pushed before the matching, so that a match goes into the method's own scope and not the
    // class's.
    Scopes.emplace_back();
    if (Matches(declarator)) {
        SetInnermost(kMethodPrefix + NameOf(result));
        FoundInScope = 1;
    }
    // Checked after the method's name, so for int size(String size) the parameter String replaces
    // the result int.
    for (const JavaParseValue* type = declarator.Next; type && type->Next; type = type->Next->Next)
        if (Matches(*type->Next)) {
            SetInnermost(NameOf(*type));
            FoundInScope = 1;
        }
    return 1;
}

int JavaParseForVariable::AddConstructor(int, const JavaParseValue&, const JavaParseValue* parameters, const JavaParseValue*, int, int)
{
    // The scope is opened whether or not a parameter matches, since the end of the constructor
    // pops one.
    Scopes.emplace_back();
    for (const JavaParseValue* type = parameters; type && type->Next; type = type->Next->Next)
        if (Matches(*type->Next)) SetInnermost(NameOf(*type));
    return 1;
}

int JavaParseForVariable::AddField(const JavaParseValue& declarator, const JavaParseValue& type, int)
{
    // The declarator is tried before the type: in Foo Foo the wanted name is the variable, and
    // WantedIsType stays 0.
    if (Matches(declarator)) {
        SetInnermost(NameOf(type));
        Found = 1;
        WantedIsType = 0;
    } else if (Matches(type)) {
        SetInnermost(NameOf(type));
        WantedIsType = 1;
        Found = 1;
    }
    return 1;
}

int JavaParseForVariable::AddLocalVariable(const JavaParseValue& declarator, const JavaParseValue& type, int flags)
{
    // Locals go into the innermost scope, and so hide a field of the same name in the class's
    // scope.
    return JavaParseForVariable::AddField(declarator, type, flags);
}

void JavaParseForVariable::OnType(const JavaParseValue& type)
{
    // With no wanted name each type overwrites the one before, so the last type read is the
    // answer.
    if (Wanted.empty()) {
        SetInnermost(NameOf(type));
        return;
    }
    // The column is lowered by one so that a type starting exactly at the target passes the strict
    // test: for column 5, After compares with 4.
    if (After(type, TargetLine, TargetColumn - 1) && NameOf(type) == Wanted) {
        // A variable or method already known by this name keeps its entry.
        if (!FoundInScope) {
            SetInnermost(NameOf(type));
            WantedIsType = 1;
        }
        Found = 1;
    }
}

void JavaParseForVariable::OnMethodCall(const JavaParseValue& method, const JavaParseValue*)
{
    const std::u16string name = NameOf(method);
    // The name may come with its argument list, so size matches size and size( but not sizeOf.
    if (Wanted.empty() || name.compare(0, Wanted.size(), Wanted) != 0 || (name.size() != Wanted.size() && name[Wanted.size()] != u'(')) return;
    std::u16string entry;
    if (!SuperclassStack.empty()) {
        const std::u16string super = SuperclassStack.back();
        // The current class's superclass is looked up first in this text, then in its own file.
        entry = InheritedMember(super, true);
        if (entry.empty()) {
            auto visited = std::make_shared<std::set<std::u16string>>();
            std::u16string type;
            int wantedIsType = 0, isMethod = 0;
            if (ParseFileIfPresent(super, visited, type, wantedIsType, isMethod)) entry = (isMethod ? kMethodPrefix : u"") + type;
        }
    }
    Scopes.push_back(entry);
}

int JavaParseForVariable::EndScope(const JavaParseValue& end, bool isClass)
{
    if (isClass) {
        if (!ClassStack.empty()) ClassStack.pop_back();
        if (!SuperclassStack.empty()) SuperclassStack.pop_back();
    }
    // Returning 0 before the pop ends the parse with the scopes around the target still in place,
    // which is what GetResolvedType reads.
    if (After(end, TargetLine, TargetColumn)) return 0;
    // The last entry stays, so the outermost class's answer outlasts its end.
    if (Scopes.size() > 1) Scopes.pop_back();
    return 1;
}

void JavaParseForVariable::OnSyntaxError(JavaLexer& lexer, int final)
{
    if (!final || Found || FilePath.empty() || lexer.Line >= TargetLine || lexer.Line <= LastErrorLine) return;
    LastErrorLine = lexer.Line;
    const char16_t* message = u"Syntax Error found in source code";
    WriteLocatedMessage(lexer.Line, message, FilePath.c_str(), -2, nullptr, 1);
    std::u16string text = u"File \"" + FilePath + u"\" Line ";
    for (char c : std::to_string(lexer.Line)) text += static_cast<char16_t>(c);
    text += u": ";
    text += message;
    // The beep stands in when the notice script does not take the message.
    if (!RunApplicationNoticeScript(u"JavaSyntaxError", text.c_str())) MessageBeep(MB_ICONEXCLAMATION);
}

std::u16string JavaParseForVariable::GetResolvedType(int& wantedIsType, int& notFound, int& isMethod)
{
    isMethod = 0;
    notFound = Found ? 0 : 1;
    wantedIsType = WantedIsType;
    std::u16string declared;
    while (!Scopes.empty()) {
        // Empty scopes are dropped on the way out. The entry that answers stays, so a second call
        // finds it again.
        if (!Scopes.back().empty()) {
            declared = Scopes.back();
            break;
        }
        Scopes.pop_back();
    }
    // The length is checked first, which keeps declared[i] in range. "method:int" gives isMethod 1
    // and leaves int.
    if (declared.size() >= kMethodPrefix.size()) {
        bool prefix = true;
        for (size_t i = 0; i < kMethodPrefix.size(); ++i) prefix = prefix && std::towlower(declared[i]) == kMethodPrefix[i];
        if (prefix) {
            isMethod = 1;
            declared.erase(0, kMethodPrefix.size());
        }
    }
    std::u16string resolved;
    if (declared.empty() && !isMethod) {
        // No declaration was found, so the name may itself be a type, as Math is in Math.abs.
        if (!Wanted.empty() && Paths.ResolveTypeName(Wanted, resolved)) {
            wantedIsType = 1;
            notFound = 0;
            Found = 1;
            return resolved;
        }
        return {};
    }
    Paths.ResolveTypeName(declared, resolved);
    return resolved;
}
