/*
 * Answers scripts' questions about C# source: its token tree, the type of a name or expression,
 * and the members of a class. Each query takes its text from a live editor or a file, builds a
 * parser object for the purpose and runs ParseCSharpSource on it. The answer is then read from
 * that object, or from the tree or list it was given to fill. Nothing is cached here between
 * calls, so each query parses afresh.
 */
#include "scriptobjects/data/CXCSharpUtilities.h"

#include "app/shared/CXList.h"
#include "app/shared/CXRange.h"
#include "app/shared/CXToken.h"
#include "app/shared/OutputLines.h"
#include "app/shared/ScriptParams.h"
#include "languages/csharp/CSharpParseClassData.h"
#include "languages/csharp/CSharpParseForMembers.h"
#include "languages/csharp/CSharpParseForVariable.h"
#include "scriptobjects/data/CXEditor.h"
#include "scriptobjects/data/EditorSourceText.h"
#include "scriptobjects/data/JavaClassLookup.h"
#include "scriptobjects/data/JavaExpressionChain.h"
#include "scriptobjects/data/ScriptResultVariants.h"
#include "scriptobjects/data/ScriptTokenTree.h"

#include <algorithm>
#include <climits>
#include <cwctype>

IMPLEMENT_DYNCREATE(CXCSharpUtilities, CCmdTarget)

namespace {

// Counts a last line without a newline too: empty text is one line, and text with two newlines is
// three.
int LineCount(const std::u16string& text) { return 1 + static_cast<int>(std::count(text.begin(), text.end(), u'\n')); }

// The declared type of a name at the end of the text; false when the name
// was not found at all.
bool Lookup(const std::u16string& path, const std::u16string& text, const std::u16string& name, std::u16string& type)
{
    CSharpParseForVariable resolver(path, LineCount(text) + 1, 0, text, name);
    ParseCSharpSource(resolver);
    // Starts as not found, so the name counts as found only if the resolver clears the flag.
    int asMember = 0, notFound = 1;
    type = resolver.GetResolvedType(asMember, notFound);
    return !notFound;
}

// Compares letter case aside, one UTF-16 unit at a time. Nothing is normalised: a relative and a
// full path to one file count as different.
bool SamePath(const std::u16string& a, const std::u16string& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::towlower(a[i]) != std::towlower(b[i])) return false;
    return true;
}

} // namespace

// GetIDispatch works on a CCmdTarget only after automation has been enabled.
CXCSharpUtilities::CXCSharpUtilities() { EnableAutomation(); }

BEGIN_DISPATCH_MAP(CXCSharpUtilities, CCmdTarget)
    DISP_PROPERTY_EX(CXCSharpUtilities, "type", GetType, SetNotSupported, VT_BSTR)
    DISP_FUNCTION(CXCSharpUtilities, "parse", Parse, VT_VARIANT, VTS_VARIANT VTS_VARIANT VTS_VARIANT)
    DISP_FUNCTION(CXCSharpUtilities, "getVariableType", GetVariableType, VT_VARIANT, VTS_VARIANT VTS_VARIANT VTS_VARIANT VTS_VARIANT)
    DISP_FUNCTION(CXCSharpUtilities, "getClassMembers", GetClassMembers, VT_VARIANT,
                  VTS_VARIANT VTS_BSTR VTS_I4 VTS_I4 VTS_VARIANT VTS_VARIANT VTS_VARIANT)
    DISP_FUNCTION(CXCSharpUtilities, "addAssemblyList", AddAssemblyList, VT_BOOL, VTS_VARIANT)
    DISP_FUNCTION(CXCSharpUtilities, "reset", Reset, VT_EMPTY, VTS_VARIANT VTS_VARIANT)
    DISP_FUNCTION(CXCSharpUtilities, "updateSourcePathList", UpdateSourcePathList, VT_EMPTY, VTS_VARIANT)
END_DISPATCH_MAP()

BSTR CXCSharpUtilities::GetType()
{
    g_pLastTypedObject = this;
    return AllocBstr(u"CSharp");
}

VARIANT CXCSharpUtilities::Parse(const VARIANT& editorArg, const VARIANT& reportErrors, const VARIANT& includeFields)
{
    CXEditor* editor = LiveEditorArgument(editorArg);
    const bool report = VariantToBool(reportErrors, false);
    const bool fields = VariantToBool(includeFields, false);
    std::u16string text;
    // No live editor, unreadable text and text of white space alone all give an empty variant, not
    // an empty tree.
    if (!editor || !ReadEditorText(*editor, -1, INT_MAX, text) || IsAllWhiteSpace(text)) return EmptyVariant();
    ScriptTokenTree tree;
    // The text is moved into the sink and must not be used afterwards. The tree is declared first
    // so that it outlives the sink that refers to it.
    CSharpParseClassData sink(EditorPath(*editor), tree, std::move(text), report, fields);
    ParseCSharpSource(sink);
    // The root is taken out of the tree before the local tree is destroyed, so the script's result
    // outlives this call.
    return DispatchVariant(tree.Take(sink.Root));
}

// Works in two ways: a non-empty name is looked up in the editor's text, and anything else must be
// a range whose expression is resolved. The last two arguments are ignored.
VARIANT CXCSharpUtilities::GetVariableType(const VARIANT& editorArg, const VARIANT& nameOrRange, const VARIANT&, const VARIANT&)
{
    CXEditor* editor = LiveEditorArgument(editorArg);
    if (!editor) return EmptyVariant();
    const std::u16string path = EditorPath(*editor);
    const std::u16string name = NameArgument(nameOrRange);
    std::u16string text;
    if (!name.empty()) {
        if (!ReadEditorText(*editor, -1, 32000, text)) return EmptyVariant();
        std::u16string type;
        bool found = false;
        // Each end gives a shorter or longer leading part of the text to resolve the name in, and
        // the first that yields a type wins. Without a type, `found` tells of the last try only.
        for (size_t end : NamedLookupEnds(text)) {
            found = Lookup(path, text.substr(0, end), name, type);
            if (!type.empty()) break;
        }
        // The error is for a name that was not found. A name that was found without a type falls
        // through and is returned as a member with an empty type.
        if (type.empty() && !found) return AssociationVariant(u"Syntax error", u"error");
        // The resolver names no classes: what it finds is a member's type.
        return AssociationVariant(type, u"member");
    }
    auto* range = dynamic_cast<CXRange*>(VariantToObject(nameOrRange, RUNTIME_CLASS(CXRange)));
    if (!range || !ReadEditorText(*editor, -1, 32000, text)) return EmptyVariant();
    const auto chain = ExtractExpressionChain(text, static_cast<int>(range->m_nStartLine), static_cast<int>(range->m_nStartChar),
                                              static_cast<int>(range->m_nEndLine), static_cast<int>(range->m_nEndChar));
    if (chain.empty()) return AssociationVariant(u"No variable found to lookup.", u"error");
    // The declarations before the expression decide what its first name is.
    std::u16string before;
    // Only the text up to the start of the range is read, so declarations after the expression
    // have no say in the lookup.
    ReadEditorText(*editor, static_cast<int>(range->m_nStartLine), static_cast<int>(range->m_nStartChar), before);
    CSharpParseForVariable resolver(path, LineCount(before) + 1, 0, before, chain.front());
    ParseCSharpSource(resolver);
    int asMember = 0, notFound = 1;
    const std::u16string type = resolver.GetResolvedType(asMember, notFound);
    // A type equal to the name itself tells the script nothing and counts as no answer. Otherwise
    // a chain of one name returns its type, while a chain of two or more returns an empty type,
    // still marked as a member.
    if (type.empty() || type == chain.front()) return EmptyVariant();
    // Members of the first name's type are not resolved from other sources.
    return AssociationVariant(chain.size() == 1 ? type : std::u16string(), u"member");
}

// The result is a list on every path, so a script can walk it without a test: it is empty when
// there is no source to read.
VARIANT CXCSharpUtilities::GetClassMembers(const VARIANT& editorArg, LPCTSTR classNameText, long modifierMasks, long options,
                                           const VARIANT& fileArg, const VARIANT&, const VARIANT&)
{
    const std::u16string className = classNameText ? classNameText : u"";
    WriteTrace((u"CSharp.getClassMembers(\"" + className + u"\")").c_str());
    const std::u16string file = StringFromVariant(fileArg, u"");
    auto* list = new CXList;
    // FALSE adds no reference, so the variant takes over the one the new list was born with. The
    // raw `list` pointer used below stays valid as long as `result` does.
    VARIANT result = DispatchVariant(list->GetIDispatch(FALSE));
    // A named file that is not there has no members to list.
    if (!file.empty() && !FileExists(file)) return result;
    CXEditor* editor = LiveEditorArgument(editorArg);
    std::u16string text;
    // When the named file is the one open in the editor, the editor's text is used, so edits not
    // yet saved are seen. Any other file is read from its path.
    if (file.empty() || (editor && SamePath(file, EditorPath(*editor)))) {
        if (!editor) return result;
        ReadEditorText(*editor, -1, INT_MAX, text);
    } else {
        ReadSourceText(file, text);
    }
    if (text.empty()) return result;
    ScriptTokenTree tree;
    // Two 12-bit masks are packed in modifierMasks, in bits 0 to 11 and 16 to 27: 0x00030001 gives
    // 1 and 3. The low six bits of options become separate flags, so 5 sets the first and the
    // third.
    CSharpParseForMembers lister(std::move(text), static_cast<int>(modifierMasks & 0xFFF), static_cast<int>((modifierMasks >> 16) & 0xFFF),
                                 options & 1, (options >> 1) & 1, (options >> 2) & 1, (options >> 3) & 1, (options >> 4) & 1,
                                 (options >> 5) & 1, tree, tree.ListHandle(list), className);
    ParseCSharpSource(lister);
    // Bit 2 also went to the lister as its third flag. This step runs after the parse, when the
    // list already holds the members found.
    if (options & 4) ScriptTokenTree::AddImplicitConstructor(*list, className, kCSharpPublic);
    return result;
}

// The lists name assemblies and source folders the lookups do not read: they
// are taken and dropped.
BOOL CXCSharpUtilities::AddAssemblyList(const VARIANT&) { return TRUE; }
void CXCSharpUtilities::Reset(const VARIANT&, const VARIANT&) {}
void CXCSharpUtilities::UpdateSourcePathList(const VARIANT&) {}
