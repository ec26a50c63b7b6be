/*
 * Lets scripts read and change the settings of an editor document type. Helper functions turn a
 * pointer to a settings field into a getter and setter pair, and the table builder applies them to
 * one field after another. A call converts its arguments first, then finds the type from the
 * object's pointer or file type, and touches the settings on the user-interface thread. Without a
 * type, reads give a default or nothing and writes are dropped. The last part installs the hooks
 * through which smart keys run their handler scripts and other code obtains these objects.
 */
#include "scriptobjects/data/CXDocumentTemplate.h"

#include "app/shared/CXList.h"
#include "app/shared/EventScriptsCall.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shared/ScriptParams.h"
#include "app/templates/CEditorMultiDocTemplate.h"
#include "mainframe/MainFrameMessages.h"
#include "platform/com/oleauto.h"
#include "scripting/HostScriptData.h"
#include "scripting/objects/HostMemberTable.h"
#include "scriptobjects/ui/CXSmartKey.h"

#include <algorithm>
#include <climits>
#include <functional>

namespace {

using Type = CEditorMultiDocTemplate;

// The cast is unchecked; it holds because this table is handed out by CXDocumentTemplate's own
// GetDispatchTable.
CXDocumentTemplate& Owner(DispCall& call) { return *static_cast<CXDocumentTemplate*>(vesk::afx::DispOwner(call)); }

// The value given to a property put (the last argument).
const VARIANT& PutValue(const DispCall& call)
{
    static const VARIANT empty = [] {
        VARIANT v;
        VariantInit(&v);
        return v;
    }();
    // A put without arguments yields an empty VARIANT, which the setters then convert with their
    // own fallback.
    if (call.ArgCount() == 0) return empty;
    const VARIANT& v = call.Arg(call.ArgCount() - 1);
    if (V_VT(&v) == (VT_VARIANT | VT_BYREF) && v.pvarVal) return *v.pvarVal;
    return v;
}

// An argument as the VARIANT the script gave, references followed.
const VARIANT& ArgValue(const DispCall& call, UINT i)
{
    static const VARIANT empty = [] {
        VARIANT v;
        VariantInit(&v);
        return v;
    }();
    // An index past the end gives an empty VARIANT, so omitted optional arguments need no separate
    // test at the call sites.
    if (i >= call.ArgCount()) return empty;
    const VARIANT& v = call.Arg(i);
    if (V_VT(&v) == (VT_VARIANT | VT_BYREF) && v.pvarVal) return *v.pvarVal;
    return v;
}

// The empty string is the fallback handed to the conversion.
CString PutText(const DispCall& call) { return CString(StringFromVariant(PutValue(call), u"").c_str()); }

// Runs the work with the object's editor type on the user-interface thread;
// false (nothing ran) when the type is not there.
bool WithType(DispCall& call, const std::function<void(Type&)>& work)
{
    // The lookup happens on the calling thread; just the work moves to the other one. Callers
    // capture locals by reference and read them afterwards, so RunOnMainThread has to finish the
    // work before it returns.
    Type* type = Owner(call).FindTemplate();
    return type && RunOnMainThread([&] { work(*type); });
}

// A value that converts to true stores "#"; any other its text, where an
// empty or missing one is "#" as well.
CString VelocityRuleText(const VARIANT& value)
{
    // The result is never empty. The getter of VelocityTagRules reports an empty setting as false,
    // so after any put it answers with text instead: both true and "" store "#".
    if (VariantToBool(value, false)) return u"#";
    const CString text = StringFromVariant(value, u"#").c_str();
    return text.IsEmpty() ? CString(u"#") : text;
}

// Registers a readable and writable text property over one CString field of the type. The put
// converts the script's value before changing threads, so the work handles a finished string.
// Without the type a read gives "" and a put changes nothing.
void TextProperty(DispatchTable& table, const char16_t* name, DISPID id, CString Type::*field)
{
    table.Property(
        name, id, VT_BSTR,
        [field](DispCall& call) {
            CString value;
            WithType(call, [&](Type& type) { value = type.*field; });
            call.Return(value.View());
        },
        [field](DispCall& call) {
            const CString value = PutText(call);
            WithType(call, [&](Type& type) { type.*field = value; });
        });
}

// `none` is what a read answers when the type is not found: true for lockOpenFiles, false for the
// other flags registered here. A put value that cannot be converted stores FALSE.
void FlagProperty(DispatchTable& table, const char16_t* name, DISPID id, BOOL Type::*field, bool none)
{
    table.Property(
        name, id, VT_BOOL,
        [field, none](DispCall& call) {
            bool value = none;
            WithType(call, [&](Type& type) { value = type.*field != FALSE; });
            call.Return(value);
        },
        [field](DispCall& call) {
            const BOOL value = VariantToBool(PutValue(call), false) ? TRUE : FALSE;
            WithType(call, [&](Type& type) { type.*field = value; });
        });
}

// The editor-wide value of a tab setting, for an object without its type.
int DefaultTabSetting(int index)
{
    EditorTabSettings defaults;
    // When the work cannot be run on the main thread, the defaults are read directly on the
    // calling thread, so a value is still returned.
    if (!RunOnMainThread([&] { defaults = ReadDefaultTabSettings(); })) defaults = ReadDefaultTabSettings();
    return defaults[index];
}

// One of the ten tab and indent numbers. A value outside [low, high] is
// ignored; a stored one reaches the type's open views always or only when it
// changed the setting.
void TabProperty(DispatchTable& table, const char16_t* name, DISPID id, int index, bool flag, int low, int high,
                 bool always)
{
    table.Property(
        name, id, flag ? VT_BOOL : VT_I4,
        [index, flag](DispCall& call) {
            int value = 0;
            // Unlike the text and flag properties, a read without the type falls back to the
            // editor-wide setting rather than to a fixed value.
            if (!WithType(call, [&](Type& type) { value = type.m_tabSettings[index]; })) value = DefaultTabSetting(index);
            if (flag) return call.Return(value != 0);
            call.Return(static_cast<LONG>(value));
        },
        [index, flag, low, high, always](DispCall& call) {
            // A number that cannot be converted becomes low - 1 and so fails the range test below.
            // For tabWidth, with the range 2 to 31, such a value turns into 1 and is ignored, as
            // is 32, while 31 is stored. Flags become 0 or 1, which are always in their range.
            const int value = flag ? (VariantToBool(PutValue(call), false) ? 1 : 0)
                                   : static_cast<int>(VariantToInt(PutValue(call), low - 1));
            if (value < low || value > high) return;
            WithType(call, [&](Type& type) {
                // Compared before the assignment below, which would otherwise make the two values
                // equal every time.
                const bool changed = type.m_tabSettings[index] != value;
                type.m_tabSettings[index] = value;
                if (always || changed) type.ApplyIndentSettings();
            });
        });
}

// Reads of a text setting, "" without the type.
void TextGetter(DispatchTable& table, const char16_t* name, DISPID id, CString Type::*field)
{
    // Makes a read method without a matching put. The delimiter and comment texts are written by
    // setDelimiters, setEOLComment and setMultilineComment, which can change a pair together.
    table.Method(name, id, VT_BSTR, {}, [field](DispCall& call) {
        CString value;
        WithType(call, [&](Type& type) { value = type.*field; });
        call.Return(value.View());
    });
}

// The rule flags: bit 0 follows the value given.
void XmlRulesProperty(DispatchTable& table, const char16_t* name, DISPID id)
{
    // The other bits of the field survive a put. With a stored value of 6, true gives 7 and false
    // then gives 6 again.
    table.Property(
        name, id, VT_BOOL,
        [](DispCall& call) {
            int rules = 0;
            WithType(call, [&](Type& type) { rules = type.m_nXmlRules; });
            call.Return((rules & 1) != 0);
        },
        [](DispCall& call) {
            const bool on = VariantToBool(PutValue(call), false);
            WithType(call, [&](Type& type) { type.m_nXmlRules = on ? (type.m_nXmlRules | 1) : (type.m_nXmlRules & ~1); });
        });
}

// The last component of a handler folder, in either separator.
CString LastComponent(const CString& folder)
{
    // ReverseFind gives -1 for an absent separator, so the maximum is the last separator of either
    // kind. For "a/b\c" the positions are 1 and 3, and the result is "c". A text without a
    // separator gives "", not the text itself.
    const int slash = std::max(folder.ReverseFind(u'/'), folder.ReverseFind(u'\\'));
    return slash < 0 ? CString() : folder.Mid(slash + 1);
}

// The type's own user template answers (no editor-type test).
void UserTypeAnswer(DispatchTable& table, const char16_t* name, DISPID id, BOOL (CUserMultiDocTemplate::*answer)() const)
{
    // Goes through FindUserTemplate, so types that are not editor types can answer as well. With
    // no type at all the answer is false.
    table.Method(name, id, VT_BOOL, {}, [answer](DispCall& call) {
        bool value = false;
        if (CUserMultiDocTemplate* type = Owner(call).FindUserTemplate())
            RunOnMainThread([&] { value = (type->*answer)() != FALSE; });
        call.Return(value);
    });
}

DispatchTable MakeDocumentTemplateDispatchTable()
{
    DispatchTable table = CCmdTarget::GetThisDispatchTable();
    table.Property(u"type", 1, VT_BSTR, [](DispCall& call) {
        // Reading `type` has a side effect: it records this object in a shared global as the one
        // asked last.
        g_pLastTypedObject = &Owner(call);
        call.Return(u"DocumentTemplate");
    });
    // In this table the field pointer ties each script name to a setting, and the number is its
    // dispatch id, which must stay unique in the table.
    TextProperty(table, u"specialKeywordCharacters", 2, &Type::m_strSpecialKeywordCharacters);
    TextProperty(table, u"specialKeywordExpression", 3, &Type::m_strSpecialKeywordExpression);
    FlagProperty(table, u"lispStyleSmartIndent", 4, &Type::m_bLispStyleSmartIndent, false);
    FlagProperty(table, u"specialKeywordProgramAnchored", 5, &Type::m_bSpecialKeywordProgramAnchored, false);
    TextProperty(table, u"specialKeywordExpression2", 6, &Type::m_strSpecialKeywordExpression2);
    FlagProperty(table, u"specialKeywordProgramAnchored2", 7, &Type::m_bSpecialKeywordProgramAnchored2, false);
    // The same flag is registered again below as XMLRules, so a put through one name shows up when
    // the other is read.
    XmlRulesProperty(table, u"XMLTagRules", 8);
    // Holds a single character, with 0 standing for none. A put keeps the first character of the
    // text and ignores the rest, and "" clears the setting. A read turns 0 back into "".
    table.Property(
        u"stringEscapeChar", 9, VT_BSTR,
        [](DispCall& call) {
            TCHAR c = 0;
            WithType(call, [&](Type& type) { c = type.m_chStringEscape; });
            call.Return(c ? std::u16string_view(&c, 1) : std::u16string_view());
        },
        [](DispCall& call) {
            const CString text = PutText(call);
            const TCHAR c = text.IsEmpty() ? 0 : text[0];
            WithType(call, [&](Type& type) { type.m_chStringEscape = c; });
        });
    FlagProperty(table, u"lockOpenFiles", 10, &Type::m_bLockOpenFiles, true);
    FlagProperty(table, u"spellcheckAll", 11, &Type::m_bSpellcheckAll, false);
    // Reading and writing are not plain copies of the field. A read gives the last component of
    // the stored folder; a put takes a name, from which TypeHandlerFolder makes the folder to
    // store.
    table.Property(
        u"scriptFolder", 12, VT_BSTR,
        [](DispCall& call) {
            CString folder;
            WithType(call, [&](Type& type) { folder = LastComponent(type.m_strHandlerFolder); });
            call.Return(folder.View());
        },
        [](DispCall& call) {
            const CString name = PutText(call);
            WithType(call, [&](Type& type) {
                type.m_strHandlerFolder = TypeHandlerFolder(name);
                // Derived from the folder just stored, so the two fields must change together and
                // in this order.
                type.m_strCreateScript = type.m_strHandlerFolder + u"/onCreate.script";
            });
        });
    using T = EditorTabSettings;
    // The arguments after the index are: whether it is a flag, the lowest and highest value
    // accepted, and whether open views are updated on every valid put. The first three settings
    // reapply even an unchanged value; the others do so just after a change.
    TabProperty(table, u"tabWidth", 13, T::tabWidth, false, 2, 31, true);
    TabProperty(table, u"autoIndentOption", 14, T::autoIndentOption, false, -1, 3, true);
    TabProperty(table, u"indentOpenBrace", 15, T::indentOpenBrace, true, 0, 1, true);
    TabProperty(table, u"indentComment", 16, T::indentComment, true, 0, 1, false);
    TabProperty(table, u"indentCaseLabels", 17, T::indentCaseLabels, true, 0, 1, false);
    TabProperty(table, u"indentWidth", 18, T::indentWidth, false, 2, 31, false);
    TabProperty(table, u"useSpacesForIndent", 19, T::useSpacesForIndent, true, 0, 1, false);
    TabProperty(table, u"useSpacesForTab", 20, T::useSpacesForTab, true, 0, 1, false);
    TabProperty(table, u"indentCloseBrace", 21, T::indentCloseBrace, true, 0, 1, false);
    // A read without the type gives -1. A put applies no range test, and a value that cannot be
    // converted is stored as 0.
    table.Property(
        u"backgroundColorFlag", 22, VT_I4,
        [](DispCall& call) {
            int flag = -1;
            WithType(call, [&](Type& type) { flag = type.m_nBackgroundColorFlag; });
            call.Return(static_cast<LONG>(flag));
        },
        [](DispCall& call) {
            const int flag = static_cast<int>(VariantToInt(PutValue(call), 0));
            WithType(call, [&](Type& type) { type.m_nBackgroundColorFlag = flag; });
        });
    table.Property(
        u"VelocityTagRules", 23, VT_VARIANT,
        [](DispCall& call) {
            CString rules;
            WithType(call, [&](Type& type) { rules = type.m_strVelocityTagRules; });
            // An empty setting is reported as the boolean false and a filled one as its text,
            // which is why the property is declared VT_VARIANT.
            if (rules.IsEmpty()) return call.Return(false);
            call.Return(rules.View());
        },
        [](DispCall& call) {
            const CString rules = VelocityRuleText(PutValue(call));
            WithType(call, [&](Type& type) { type.m_strVelocityTagRules = rules; });
        });
    XmlRulesProperty(table, u"XMLRules", 24);
    // The answer tells whether the type was found and the work ran; the texts themselves are not
    // checked. Both strings are copied out of the call first, so the work does not touch the
    // call's arguments.
    table.Method(u"setDelimiters", 25, VT_BOOL, {DispParam{VT_BSTR}, DispParam{VT_BSTR}}, [](DispCall& call) {
        const CString start = call.ArgStr(0).c_str(), end = call.ArgStr(1).c_str();
        call.Return(WithType(call, [&](Type& type) {
            type.m_strStartDelimiters = start;
            type.m_strEndDelimiters = end;
        }));
    });
    table.Method(u"setEOLComment", 26, VT_BOOL, {DispParam{VT_BSTR}, Optional(VT_VARIANT)}, [](DispCall& call) {
        const CString text = call.ArgStr(0).c_str();
        call.Return(WithType(call, [&](Type& type) { type.m_strLineComment = text; }));
    });
    table.Method(u"setMultilineComment", 27, VT_BOOL, {DispParam{VT_BSTR}, DispParam{VT_BSTR}, Optional(VT_VARIANT)},
                 [](DispCall& call) {
                     const CString start = call.ArgStr(0).c_str(), end = call.ArgStr(1).c_str();
                     // Leaving out the third argument counts as false and therefore resets the
                     // option, even if an earlier call had set it.
                     const BOOL nested = VariantToBool(ArgValue(call, 2), false) ? TRUE : FALSE;
                     call.Return(WithType(call, [&](Type& type) {
                         type.m_strBlockCommentStart = start;
                         type.m_strBlockCommentEnd = end;
                         type.m_bMultilineCommentOption = nested;
                     }));
                 });
    table.Method(u"getSmartKeysList", 28, VT_VARIANT, {}, [](DispCall& call) {
        std::vector<CString> keys;
        // The key names are copied out on the user-interface thread, and the list is built from
        // the copies afterwards. Without the type the method returns no value rather than an empty
        // list.
        if (!WithType(call, [&](Type& type) { keys = type.GetSmartKeys().GetKeys(); })) return;
        auto* list = new CXList;
        // Each key gets a new script object that is given the type, the file type text and the key
        // name. The list receives them in the order in which GetKeys returned the names.
        for (const CString& key : keys)
            list->AddObject(MakeSmartKeyObject(Owner(call).FindTemplate(), Owner(call).m_strFileType, key), false);
        call.Return(list->GetIDispatch(FALSE));
        list->GetIDispatch(FALSE)->Release(); // Return took its own reference
    });
    TextGetter(table, u"getStartDelimiters", 29, &Type::m_strStartDelimiters);
    TextGetter(table, u"getEndDelimiters", 30, &Type::m_strEndDelimiters);
    TextGetter(table, u"getEOLComment", 31, &Type::m_strLineComment);
    TextGetter(table, u"getMultilineStartComment", 32, &Type::m_strBlockCommentStart);
    TextGetter(table, u"getMultilineEndComment", 33, &Type::m_strBlockCommentEnd);
    table.Method(u"getFileType", 34, VT_BSTR, {}, [](DispCall& call) { call.Return(Owner(call).m_strFileType.View()); });
    table.Method(u"getFileTypeName", 35, VT_BSTR, {},
                 [](DispCall& call) { call.Return(Owner(call).m_strFileTypeName.View()); });
    // The three arguments fill m_quoteColoring in order, and all three entries are replaced on
    // each call. Omitting the third sets its entry to 0.
    table.Method(u"syntaxColorQuotes", 36, VT_EMPTY, {DispParam{VT_BOOL}, DispParam{VT_BOOL}, Optional(VT_VARIANT)},
                 [](DispCall& call) {
                     const int quotes[3] = {call.ArgBool(0) ? 1 : 0, call.ArgBool(1) ? 1 : 0,
                                            VariantToBool(ArgValue(call, 2), false) ? 1 : 0};
                     WithType(call, [&](Type& type) { std::copy(quotes, quotes + 3, type.m_quoteColoring); });
                 });
    // With a true argument it answers the same as getUserCallbackFolder, otherwise the type's full
    // handler folder, of which scriptFolder shows the last component. Without the type no value is
    // returned, not even an empty string.
    table.Method(u"getCallbackFolder", 37, VT_VARIANT, {Optional(VT_VARIANT)}, [](DispCall& call) {
        const bool user = VariantToBool(ArgValue(call, 0), false);
        CString folder;
        if (!WithType(call, [&](Type& type) {
                folder = user ? type.GetUserCallbackFolder() : type.m_strHandlerFolder;
            }))
            return;
        call.Return(folder.View());
    });
    table.Method(u"addSyntaxColorExpression", 38, VT_BOOL,
                 {DispParam{VT_BSTR}, DispParam{VT_BSTR}, DispParam{VT_BSTR}, Optional(VT_VARIANT),
                  Optional(VT_VARIANT), Optional(VT_VARIANT)},
                 [](DispCall& call) {
                     const CString name = call.ArgStr(0).c_str(), expression = call.ArgStr(1).c_str(),
                                   color = call.ArgStr(2).c_str();
                     const int flag = static_cast<int>(VariantToInt(ArgValue(call, 3), 0));
                     const CString name2 = StringFromVariant(ArgValue(call, 4), u"").c_str();
                     // The second colour counts only together with a second name; without that
                     // name it is dropped even if the script passed one.
                     const CString color2 =
                         name2.IsEmpty() ? CString() : CString(StringFromVariant(ArgValue(call, 5), u"").c_str());
                     // Stays false when the type is missing, so the script cannot tell that case
                     // from an expression that was not added.
                     bool added = false;
                     WithType(call, [&](Type& type) {
                         added = AddScriptColorExpression(type.GetColorExpressions(), name, expression, color, flag,
                                                          name2, color2);
                     });
                     call.Return(added);
                 });
    table.Method(u"getUserCallbackFolder", 39, VT_VARIANT, {}, [](DispCall& call) {
        CString folder;
        if (WithType(call, [&](Type& type) { folder = type.GetUserCallbackFolder(); })) call.Return(folder.View());
    });
    // Works on the user template, so it does not require an editor type. The three optional texts
    // default to "". Nothing is returned, and without a type the call has no effect.
    table.Method(u"addTabView", 40, VT_EMPTY,
                 {DispParam{VT_BSTR}, DispParam{VT_BSTR}, Optional(VT_VARIANT), Optional(VT_VARIANT),
                  Optional(VT_VARIANT)},
                 [](DispCall& call) {
                     const CString title = call.ArgStr(0).c_str(), kind = call.ArgStr(1).c_str();
                     const CString a = StringFromVariant(ArgValue(call, 2), u"").c_str(),
                                   b = StringFromVariant(ArgValue(call, 3), u"").c_str(),
                                   c = StringFromVariant(ArgValue(call, 4), u"").c_str();
                     if (CUserMultiDocTemplate* type = Owner(call).FindUserTemplate())
                         RunOnMainThread([&] { type->AddTabView(title, kind, a, b, c); });
                 });
    UserTypeAnswer(table, u"isPublic", 41, &CUserMultiDocTemplate::IsPublic);
    UserTypeAnswer(table, u"isTextType", 42, &CUserMultiDocTemplate::IsTextType);
    UserTypeAnswer(table, u"isImageType", 43, &CUserMultiDocTemplate::IsImageType);
    TextGetter(table, u"getBaseType", 44, &Type::m_strBaseType);
    // The lower bound is INT_MIN + 1 so that low - 1 in TabProperty does not overflow. INT_MIN
    // itself is thereby left to mean a value that cannot be converted, and every other int is
    // accepted.
    TabProperty(table, u"indentStyle", 45, T::indentStyle, false, INT_MIN + 1, INT_MAX, false);
    return table;
}

// Runs during static initialization; the constructor refers to the constant so that it stays in
// use.
const bool kRegistered = [] {
    RegisterHostTarget(u"DocumentTemplate");
    return true;
}();

} // namespace

// The other constructor delegates here, so automation is enabled for both before anyone asks for
// the dispatch interface.
CXDocumentTemplate::CXDocumentTemplate()
{
    (void)kRegistered;
    EnableAutomation();
}

// Both texts are copied at once, so getFileType and getFileTypeName need neither a lookup nor a
// change of thread. A null type leaves them empty, and FindUserTemplate then finds nothing either.
CXDocumentTemplate::CXDocumentTemplate(CEditorMultiDocTemplate* type) : CXDocumentTemplate()
{
    m_pTemplate = type;
    if (type) {
        type->GetDocString(m_strFileType, CDocTemplate::filterExt);
        type->GetDocString(m_strFileTypeName, CDocTemplate::filterName);
    }
}

// Gives the pointer from the constructor or an earlier lookup if there is one. Otherwise it asks
// the main window by file type text; an object without that text gets null and sends no message.
CUserMultiDocTemplate* CXDocumentTemplate::FindUserTemplate()
{
    if (m_pTemplate || m_strFileType.IsEmpty()) return m_pTemplate;
    auto* found = reinterpret_cast<CDocTemplate*>(
        SendToMainFrame(UM_GET_DOCUMENT_TEMPLATE, 0, reinterpret_cast<LPARAM>(m_strFileType.GetString())));
    // Templates live until the program ends: the pointer is kept. None
    // found: the next call asks again.
    m_pTemplate = dynamic_cast<CUserMultiDocTemplate*>(found);
    return m_pTemplate;
}

// The cast gives null for a user type that is not an editor type. For such an object WithType runs
// nothing, while isPublic, isTextType, isImageType and addTabView still work.
CEditorMultiDocTemplate* CXDocumentTemplate::FindTemplate()
{
    return dynamic_cast<CEditorMultiDocTemplate*>(FindUserTemplate());
}

const DispatchTable* CXDocumentTemplate::GetDispatchTable() const { return &GetThisDispatchTable(); }
const DispatchTable& CXDocumentTemplate::GetThisDispatchTable()
{
    static const DispatchTable table = MakeDocumentTemplateDispatchTable();
    return table;
}

namespace {

// A smart key's handler: OnEvent(editor, line text, key name), its answer as
// a boolean. A changed script is read again first.
bool CallSmartKeyHandler(const CString& script, bool reload, IDispatch* editor, const CString& lineText,
                         const CString& key)
{
    if (reload) ReleaseCachedScript(std::u16string(script.View()));
    eventscripts::Arg editorArg(editor);
    eventscripts::Arg lineArg(lineText.GetString());
    eventscripts::Arg keyArg(key.GetString());
    // The array order is the order of the handler's parameters. The pointers refer to the locals
    // above, which must live until Invoke has returned.
    const VARIANT* args[3] = {&editorArg.v, &lineArg.v, &keyArg.v};
    eventscripts::Arg answer;
    if (!eventscripts::Invoke(script, u"OnEvent", args, 3, &answer.v)) return false;
    return eventscripts::AnswerAsBool(answer.v, script);
}

// A line of the editor an Editor object stands for, through its own copy
// member; false when the line (or the window) is gone.
// Calls a member of the Editor object with at most one number.
bool CallEditor(IDispatch* editor, const char16_t* member, const int* number, VARIANT& result)
{
    // The member is looked up by name on every call, so any object with a dispatch interface that
    // knows the name will do. On success the result belongs to the caller, who has to clear it.
    LPOLESTR name = const_cast<LPOLESTR>(member);
    DISPID id = 0;
    if (FAILED(editor->GetIDsOfNames(IID_NULL, &name, 1, 0, &id))) return false;
    VARIANT arg;
    VariantInit(&arg);
    V_VT(&arg) = VT_I4;
    V_I4(&arg) = number ? *number : 0;
    // Without a number the argument count is 0 and the prepared VARIANT is not passed at all. It
    // holds a plain integer, so it needs no clearing afterwards.
    DISPPARAMS params{number ? &arg : nullptr, nullptr, number ? 1u : 0u, 0};
    return SUCCEEDED(editor->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr));
}

bool ReadEditorLine(IDispatch* editor, int line, CString& text)
{
    if (!editor || line < 0) return false;
    VARIANT count;
    VariantInit(&count);
    const bool counted = CallEditor(editor, u"getLineCount", nullptr, count) && V_VT(&count) == VT_I4;
    const bool there = counted && line < V_I4(&count);
    // Cleared before the early return, because a member that answered with another type may have
    // left something to free.
    VariantClear(&count);
    if (!there) return false;
    VARIANT result;
    VariantInit(&result);
    const bool ok = CallEditor(editor, u"copy", &line, result) && V_VT(&result) == VT_BSTR;
    // A null BSTR is a valid empty string in COM, so it is read as "" and still counts as success.
    if (ok) text = result.bstrVal ? result.bstrVal : u"";
    VariantClear(&result);
    return ok;
}

} // namespace

// Call this before smart keys are expected to run scripts or g_makeDocumentTemplateObject is used,
// since both hooks are set here.
void InstallDocumentTemplateObjects()
{
    // The smart keys of every type run their handler scripts through the
    // script host; a delayed key falls due on the user-interface thread.
    SmartKeyHost host;
    host.callOnEvent = &CallSmartKeyHandler;
    host.readLine = &ReadEditorLine;
    // Passes on just the pointer, so the request has to stay alive until the main window has
    // handled the message.
    host.sendToInterfaceThread = [](DeferredKeyRequest* request) {
        SendToMainFrame(UM_DEFERRED_CALL, 0, reinterpret_cast<LPARAM>(request));
    };
    SetSmartKeyHost(std::move(host));

    // Whoever calls the hook owns the one reference it returns and must release it. A null type
    // still produces an object, one without a file type.
    g_makeDocumentTemplateObject = [](CEditorMultiDocTemplate* type) -> IDispatch* {
        auto* object = new CXDocumentTemplate(type);
        return object->GetIDispatch(FALSE); // the creator's reference passes to the caller
    };
}
