/*
 * Holds one setting whose value may be stored, inherited or worked out by a script function. The
 * option bits decide: GetValue may run a handler or copy from the default solution before it
 * answers, SetValue may leave the decision to a handler, and RunHandler finds and calls the script
 * function named after the keypath. Two flags on the object, m_inHandler and m_inGetValue, stop
 * these calls from entering each other without end. Sources keep bare pointers to the properties
 * that inherit from them, so a process-wide table of live properties is asked before such a
 * pointer is used.
 */
#include "scriptobjects/data/CXProperty.h"

#include "scriptobjects/data/CXPropertyTreeItem.h"

#include "app/shared/CXMapFile.h"
#include "app/shared/NamedFolders.h"
#include "app/shared/ObjectsReadScope.h"
#include "app/shared/OutputLines.h"
#include "app/shared/PathRoutines.h"
#include "app/shared/ScriptParams.h"
#include "controls/CPropTree.h"
#include "projects/DefaultSolutionMap.h"
#include "controls/CPropTreeItem.h"
#include "scripting/HostScriptData.h"
#include "scripting/objects/MapFileCache.h"

#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/mfc/CArchive.h"
#include "platform/com/DispatchTable.h"

#include <algorithm>
#include <mutex>
#include <set>

// The versionable schema lets Serialize see the stored number and read older forms.
IMPLEMENT_SERIAL(CXProperty, CCmdTarget, VERSIONABLE_SCHEMA | 2)

const CLSID& CXProperty::ClassId()
{
    static const CLSID id = {0x3C1B6E23, 0x5F0A, 0x4D8B, {0x9A, 0x61, 0x2E, 0x7C, 0x44, 0x53, 0x54, 0x09}};
    return id;
}

BEGIN_DISPATCH_MAP(CXProperty, CCmdTarget)
    DISP_PROPERTY_EX(CXProperty, "type", GetType, SetNotSupported, VT_BSTR)
    DISP_PROPERTY_EX(CXProperty, "keypath", GetKeypathMember, SetNotSupported, VT_BSTR)
    DISP_PROPERTY_EX(CXProperty, "value", GetValueMember, SetValueMember, VT_VARIANT)
    DISP_PROPERTY_EX(CXProperty, "data", GetDataMember, SetDataMember, VT_VARIANT)
    DISP_PROPERTY_EX(CXProperty, "inheritKeypath", GetInheritKeypathMember, SetInheritKeypathMember, VT_BSTR)
    DISP_PROPERTY_EX(CXProperty, "cookie", GetCookieMember, SetCookieMember, VT_BSTR)
    DISP_PROPERTY_EX(CXProperty, "owner", GetOwnerMember, SetOwnerMember, VT_I4)
    DISP_FUNCTION(CXProperty, "hasOption", HasOptionMember, VT_BOOL, VTS_I4)
    DISP_FUNCTION(CXProperty, "addOption", AddOptionMember, VT_EMPTY, VTS_I4)
    DISP_FUNCTION(CXProperty, "removeOption", RemoveOptionMember, VT_EMPTY, VTS_I4)
    DISP_PROPERTY_EX(CXProperty, "valueFormat", GetValueFormatMember, SetValueFormatMember, VT_BSTR)
    DISP_FUNCTION(CXProperty, "getProperty", GetPropertyMember, VT_VARIANT, VTS_BSTR)
END_DISPATCH_MAP()

namespace {

// Trees and properties may go while the program's statics are torn down:
// the lock and the table stay until the process ends.
std::mutex& LiveLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}
std::set<const CXProperty*>& LiveProperties()
{
    static auto* live = new std::set<const CXProperty*>;
    return *live;
}

// Sets a flag for the life of a scope, clearing it however the scope ends.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : m_flag(flag) { m_flag = true; }
    // Clears the flag instead of restoring its earlier state, so an inner scope on the same flag
    // ends the outer one's protection too. SetValue therefore sets m_inHandler again after
    // RunHandler.
    ~FlagScope() { m_flag = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& m_flag;
};

// A copy, or VT_ERROR with the failure code raised to the caller.
void CopyOrThrow(VARIANT& target, const VARIANT& source)
{
    // The target must already be a valid VARIANT, and must not be the source, which would be
    // emptied before the copy.
    VariantClear(&target);
    const HRESULT hr = VariantCopy(&target, &source);
    if (FAILED(hr)) {
        // Leaves the target in a state that VariantClear accepts, so the owner's normal cleanup
        // still works after the throw.
        VariantInit(&target);
        target.vt = VT_ERROR;
        target.scode = hr;
        throw DispatchException::FromSCode(hr, u"The value could not be copied.");
    }
}

CString TextOf(const VARIANT& value)
{
    const std::u16string text = StringFromVariant(value, u"");
    return CString(text.c_str(), static_cast<int>(text.size()));
}

bool IsFile(const CString& path)
{
    const DWORD attributes = ::GetFileAttributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

BSTR Bstr(const CString& text) { return AllocBstr(std::u16string_view(text.GetString(), text.GetLength())); }

} // namespace

CXProperty::CXProperty()
{
    VariantInit(&m_data);
    VariantInit(&m_value);
    EnableAutomation();
    std::lock_guard lock(LiveLock());
    LiveProperties().insert(this);
}

// The delegated constructor has finished when the copy below runs, so if that copy throws, the
// destructor still runs and takes the object out of the live table.
CXProperty::CXProperty(LPCTSTR keypath, const VARIANT& value, LPCTSTR cookie, LPCTSTR inheritKeypath, int owner,
                       DWORD options, LPCTSTR valueFormat)
    : CXProperty()
{
    m_keypath = keypath ? keypath : u"";
    m_cookie = cookie ? cookie : u"";
    m_inheritKeypath = inheritKeypath ? inheritKeypath : u"";
    m_owner = owner;
    m_options = options;
    // A null format means the bare value; an empty one is kept as empty, and FormatValue then
    // leaves the text alone.
    m_valueFormat = valueFormat ? valueFormat : u"%s";
    CopyOrThrow(m_value, value);
}

CXProperty::~CXProperty()
{
    {
        std::lock_guard lock(LiveLock());
        LiveProperties().erase(this);
    }
    VariantClear(&m_data);
    VariantClear(&m_value);
}

// Takes the property out of the table before the base class ends its life, so IsLive already
// denies it during teardown. The destructor erases again, which does nothing the second time and
// covers objects destroyed without a final release.
void CXProperty::OnFinalRelease()
{
    {
        std::lock_guard lock(LiveLock());
        LiveProperties().erase(this);
    }
    CCmdTarget::OnFinalRelease();
}

// Compares addresses only and does not touch the object, so a pointer whose object has gone may be
// passed. The lock is released on return: the answer does not keep the property alive.
bool CXProperty::IsLive(const CXProperty* property)
{
    std::lock_guard lock(LiveLock());
    return property && LiveProperties().count(property) != 0;
}

// The copy shares the tree context but starts without the data member and without dependents. It
// has one reference, which the caller gives back with ExternalRelease.
CXProperty* CXProperty::Duplicate() const
{
    auto* copy = new CXProperty(m_keypath, m_value, m_cookie, m_inheritKeypath, m_owner, m_options, m_valueFormat);
    copy->m_context = m_context;
    return copy;
}

// Gives the key in effect, not the stored one: a tool's property names its source explicitly,
// while one of another owner inherits from the same keypath. Without ON_INHERIT the answer is
// empty.
CString CXProperty::GetInheritKeypath() const
{
    if (!HasOption(ON_INHERIT)) return CString();
    return m_owner == kTool ? m_inheritKeypath : m_keypath;
}

// Builds the function name from the last part of the keypath, without an index and with its first
// ASCII letter raised. For example, OnInit with Java\tool\outputPath[2] gives OnInitOutputPath.
CString CXProperty::HandlerFunctionFor(LPCTSTR handler, const CString& keypath)
{
    const int slash = keypath.ReverseFind(u'\\');
    CString name = slash < 0 ? CString() : keypath.Mid(slash + 1);
    const int bracket = name.Find(u'[');
    if (bracket >= 0) name = name.Left(bracket);
    if (!name.IsEmpty() && name[0] >= u'a' && name[0] <= u'z')
        name.SetAt(0, static_cast<char16_t>(name[0] - u'a' + u'A'));
    return CString(handler) + name;
}

CString CXProperty::HandlerFunctionName(LPCTSTR handler) const
{
    // A keypath without a backslash has no handlers; the empty name makes RunHandler return before
    // it prints any message.
    return m_keypath.Find(u'\\') < 0 ? CString() : HandlerFunctionFor(handler, m_keypath);
}

// A property that is found comes back with a reference the caller must release; null means no map
// or no such property.
CXProperty* CXProperty::DefaultSolutionProperty(const CString& keypath)
{
    const CString path = DefaultSolutionMapPath();
    if (path.IsEmpty()) return nullptr;
    // Reading makes no file: one is made when something is stored.
    CXMapFile* map = MapFileCache::Open(path, false, false);
    if (!map) return nullptr;
    CXProperty* found = StoredIn(map, keypath);
    // The reference must be taken before the map is released, since the pointer from StoredIn has
    // none of its own.
    if (found) found->ExternalAddRef();
    map->Release();
    return found;
}

// Returns a borrowed pointer, or null when the key is missing or holds something other than a
// property. The local VARIANT gives up its hold before the return, so the pointer is good only as
// long as the map keeps the object.
CXProperty* CXProperty::StoredIn(CXMapFile* map, const CString& key)
{
    if (!map) return nullptr;
    VARIANT value;
    VariantInit(&value);
    CXProperty* found = nullptr;
    if (map->GetValue(key, value)) found = dynamic_cast<CXProperty*>(VariantToObject(value, RUNTIME_CLASS(CXProperty)));
    VariantClear(&value);
    return found;
}

// A stored property is asked through GetValue, so its handlers or inheritance may run; other
// values are turned into text directly.
CString CXProperty::TextOfStored(const VARIANT& value)
{
    auto* property = dynamic_cast<CXProperty*>(VariantToObject(value, RUNTIME_CLASS(CXProperty)));
    if (!property) return TextOf(value);
    VARIANT own = property->GetValue();
    const CString text = TextOf(own);
    VariantClear(&own);
    return text;
}

CXProperty* CXProperty::FromDefinition(const CXPropertyTreeItem& definition, int owner)
{
    return new CXProperty(definition.m_keypath, definition.m_value, definition.m_cookie, definition.m_inheritKeypath,
                          owner, definition.m_options, definition.m_valueFormat);
}

// Returns whether a script function ran, not what it answered; the answer goes to result. While it
// runs, m_inHandler makes the script's own reads and writes of this property's value go straight
// to the stored value, which is how a handler changes it.
bool CXProperty::RunHandler(LPCTSTR handler, const VARIANT& argument, VARIANT& result)
{
    FlagScope running(m_inHandler);
    const CString function = HandlerFunctionName(handler);
    if (function.IsEmpty()) return false;

    // The first part of the keypath picks the tool whose scripts folder is used:
    // Java\tool\outputPath looks up Java\tool\scriptsFolder.
    const int slash = m_keypath.Find(u'\\');
    const CString tool = slash < 0 ? m_keypath : m_keypath.Left(slash);
    CString folder;
    if (CXProperty* scripts = DefaultSolutionProperty(tool + u"\\tool\\scriptsFolder")) {
        VARIANT value = scripts->GetValue();
        folder = TextOf(value);
        VariantClear(&value);
        scripts->ExternalRelease();
    }

    // function(property[, argument]): the dispatch call takes the last first.
    VARIANT args[2];
    VariantInit(&args[0]);
    VariantInit(&args[1]);
    UINT count = 1;
    // The reference taken here passes to the argument array, and clearing the array at the end
    // releases it.
    IDispatch* self = GetIDispatch(TRUE);
    if (argument.vt != VT_EMPTY && argument.vt != VT_ERROR) {
        VariantCopy(&args[0], &argument);
        args[1].vt = VT_DISPATCH;
        args[1].pdispVal = self;
        count = 2;
    } else {
        args[0].vt = VT_DISPATCH;
        args[0].pdispVal = self;
    }
    const std::u16string name(function.GetString());
    auto call = [&](const CString& path) {
        if (!IsFile(path)) return false;
        // Drops what an earlier attempt may have left, so the result comes from the last file
        // tried.
        VariantClear(&result);
        return CallScriptFunction(std::u16string(path.GetString()), name, &result, args, count);
    };
    bool ran = false;
    if (!folder.IsEmpty()) {
        CString base = ExpandNamedPath(folder, 0);
        if (!base.IsEmpty() && base.Right(1) != u"/" && base.Right(1) != u"\\") base += u"/";
        // The user's file is tried first and the search stops at the first call that succeeds, so
        // a function there overrides one of the same name in propertyHandlers.script.
        ran = call(base + u"System/userHandlers.script") || call(base + u"System/propertyHandlers.script");
    } else {
        CString line;
        line.Format(u"Scripts folder is not defined for property %s!\r\n", m_keypath.GetString());
        WriteOutput(line);
    }
    // The shared handlers are the last resort, used both when no folder is set and when the
    // folder's files did not provide the function.
    if (!ran) ran = call(ExpandNamedPath(u"@Tools II/Build/System/propertyHandlers.script", 0));
    if (!ran) {
        CString line;
        line.Format(u"function %s(property) not found for property %s!\r\n", function.GetString(),
                    m_keypath.GetString());
        WriteOutput(line);
    }
    VariantClear(&args[0]);
    VariantClear(&args[1]);
    return ran;
}

// Brings this property's value up to date through GetValue but compares it with the other's stored
// value as it stands, so the result can depend on which side is asked. Data, value format and tree
// context are not compared.
bool CXProperty::IsEqual(CXProperty* other)
{
    if (!other) return false;
    VARIANT mine = GetValue();
    // VarCmp does not report two nulls as equal, so they are checked first. Types must match as
    // well: the number 1 and the text "1" count as different.
    bool same = (mine.vt == VT_NULL && other->m_value.vt == VT_NULL) ||
                (mine.vt == other->m_value.vt &&
                 VarCmp(&mine, &other->m_value, LOCALE_USER_DEFAULT, 0) == static_cast<HRESULT>(VARCMP_EQ));
    VariantClear(&mine);
    return same && m_owner == other->m_owner && m_keypath == other->m_keypath &&
           GetInheritKeypath() == other->GetInheritKeypath() && m_cookie == other->m_cookie &&
           m_options == other->m_options;
}

// Keeps a bare pointer without a reference, so a dependent may go at any time; users of the list
// must ask IsLive first.
void CXProperty::AddDependent(CXProperty* dependent)
{
    // Linked again whenever the defaults are rebuilt: once is enough.
    if (std::find(m_dependents.begin(), m_dependents.end(), dependent) == m_dependents.end())
        m_dependents.push_back(dependent);
}

void CXProperty::CopyValueFrom(CXProperty& source)
{
    VARIANT value = source.GetValue();
    VariantClear(&m_value);
    // Takes over the copy GetValue returned, so the local must not be cleared. GetValue on the
    // source may itself inherit, which follows a chain of sources to its end.
    m_value = value;
    source.AddDependent(this);
}

// Returns a copy the caller clears, after bringing m_value up to date. A value the user has set is
// returned as it is. Otherwise one option acts, in the order ON_INIT, ON_TRIGGER, ON_INHERIT: a
// property with both ON_INIT and ON_INHERIT does not inherit. Handlers deliver by assigning the
// property's value, so their return value is dropped.
VARIANT CXProperty::GetValue()
{
    // Either flag means this call came from inside an earlier one on the same object. Answering
    // with the stored value ends the recursion, for example when two properties inherit from each
    // other.
    if (!m_inHandler && !m_inGetValue) {
        FlagScope reading(m_inGetValue);
        VARIANT cookie;
        VariantInit(&cookie);
        SetVariantString(cookie, m_cookie.GetString());
        VARIANT dropped;
        VariantInit(&dropped);
        if (!HasOption(USER_SET)) {
            if (HasOption(ON_INIT)) {
                // The handler runs only while the value has no text, so a default it has assigned
                // is not worked out again.
                if (TextOf(m_value).IsEmpty()) RunHandler(u"OnInit", cookie, dropped);
            } else if (HasOption(ON_TRIGGER)) {
                RunHandler(u"OnTrigger", cookie, dropped);
            } else if (HasOption(ON_INHERIT)) {
                const CString source = GetInheritKeypath();
                if (!source.IsEmpty()) {
                    // Values owned by a solution or a build come from an open
                    // solution, which this version does not have.
                    if (m_owner == kTool) {
                        if (CXProperty* from = DefaultSolutionProperty(source)) {
                            // The stored property may be this very object; it would then copy from
                            // itself and become its own dependent.
                            if (from != this) CopyValueFrom(*from);
                            from->ExternalRelease();
                        }
                    }
                    // Runs after the copy, so the handler sees the inherited value and can adjust
                    // it. It also runs when no source was found.
                    if (HasOption(ON_MODIFY)) {
                        m_options |= MODIFY_DONE;
                        RunHandler(u"OnModify", cookie, dropped);
                    }
                }
            }
        }
        VariantClear(&dropped);
        VariantClear(&cookie);
    }
    VARIANT out;
    VariantInit(&out);
    CopyOrThrow(out, m_value);
    return out;
}

// Converts the copy to the type the options name; the first matching option in the chain decides.
// Objects are returned unchanged, and a value that cannot be converted keeps its own type. The
// stored value is not altered, and the caller clears the result.
VARIANT CXProperty::GetTypedValue()
{
    VARIANT value = GetValue();
    if (value.vt == VT_DISPATCH) return value;
    VARTYPE type = VT_EMPTY;
    if (HasOption(IS_BOOLEAN)) type = VT_BOOL;
    else if (HasOption(IS_INTEGER)) type = VT_I4;
    else if (HasOption(IS_REAL)) type = VT_R8;
    else if (HasOption(IS_STRING)) type = VT_BSTR;
    else if (HasOption(IS_DATE)) type = VT_DATE;
    if (type != VT_EMPTY && value.vt != type) {
        VARIANT converted;
        VariantInit(&converted);
        if (SUCCEEDED(VariantChangeType(&converted, &value, 0, type))) {
            VariantClear(&value);
            value = converted;
        }
    }
    return value;
}

// Returns whether the value was accepted. With ON_SET the script decides: it gets a candidate
// property holding the new value, and this path stores nothing itself, so the value changes only
// if the handler assigns it. That assignment comes back here with m_inHandler set and takes the
// direct path below.
bool CXProperty::SetValue(const VARIANT& value)
{
    if (!m_inHandler && HasOption(ON_SET)) {
        FlagScope running(m_inHandler);
        CXProperty* candidate = Duplicate();
        VARIANT verdict;
        VariantInit(&verdict);
        bool approved = false;
        try {
            CopyOrThrow(candidate->m_value, value);
            VARIANT argument;
            VariantInit(&argument);
            argument.vt = VT_DISPATCH;
            // A borrowed pointer: RunHandler copies the argument with a reference of its own, so
            // this VARIANT is not cleared, and the candidate is released separately.
            argument.pdispVal = candidate->GetIDispatch(FALSE);
            // RunHandler sets and clears the flag itself; it stays set for the caller.
            RunHandler(u"OnSet", argument, verdict);
            m_inHandler = true;
            // If no function ran, the verdict is still empty; the fallback given is refusal.
            approved = VariantToBool(verdict, false);
        } catch (...) {
            VariantClear(&verdict);
            candidate->ExternalRelease();
            throw;
        }
        VariantClear(&verdict);
        candidate->ExternalRelease();
        return approved;
    }
    CopyOrThrow(m_value, value);
    // Only text is converted, since that is what typed input arrives as; values of other types are
    // stored as given.
    if (m_value.vt == VT_BSTR) {
        if (HasOption(IS_BOOLEAN)) {
            // Exactly "true" in lower case gives true; any other text, such as "True" or "1",
            // gives false.
            const bool flag = m_value.bstrVal && std::u16string_view(m_value.bstrVal) == u"true";
            VariantClear(&m_value);
            m_value.vt = VT_BOOL;
            m_value.boolVal = flag ? VARIANT_TRUE : VARIANT_FALSE;
        } else {
            const VARTYPE type = HasOption(IS_INTEGER) ? VT_I4
                                 : HasOption(IS_REAL)  ? VT_R8
                                 : HasOption(IS_DATE)  ? VT_DATE
                                                       : VT_EMPTY;
            if (type != VT_EMPTY) {
                VARIANT converted;
                VariantInit(&converted);
                // With IS_INTEGER the text "42" becomes the number 42, while "abc" cannot be
                // converted and stays as text.
                if (SUCCEEDED(VariantChangeType(&converted, &m_value, 0, type))) {
                    VariantClear(&m_value);
                    m_value = converted;
                }
            }
        }
    }
    return true;
}

// The path for a user's edit. Unlike a plain SetValue it marks the property USER_SET, after which
// GetValue no longer runs the init, trigger or inherit steps, and it records the new owner. A
// refused value changes neither, though a display format passed in is already kept.
bool CXProperty::SetValueFromEditor(const VARIANT& value, int owner, LPCTSTR displayFormat)
{
    if (displayFormat) m_valueFormat = displayFormat;
    if (!SetValue(value)) return false;
    m_options |= USER_SET;
    m_owner = owner;
    // Properties that inherit from this one lose their MODIFY_DONE mark because their source has
    // changed. The list may hold pointers to properties that have gone, hence the check before
    // each use.
    for (CXProperty* dependent : m_dependents)
        if (IsLive(dependent)) dependent->m_options &= ~static_cast<DWORD>(MODIFY_DONE);
    return true;
}

// Without ON_VALIDATE, or from inside a handler, the value counts as valid. Otherwise the script's
// answer decides, with false as the fallback when it gives none.
bool CXProperty::Validate()
{
    if (m_inHandler || !HasOption(ON_VALIDATE)) return true;
    VARIANT none;
    // An empty argument makes RunHandler pass the property alone.
    VariantInit(&none);
    VARIANT verdict;
    VariantInit(&verdict);
    RunHandler(u"OnValidate", none, verdict);
    const bool valid = VariantToBool(verdict, false);
    VariantClear(&verdict);
    return valid;
}

// Returns whether an OnEdit function ran, which does not tell whether the value changed; the
// script's own answer is discarded.
bool CXProperty::Edit()
{
    VARIANT cookie;
    VariantInit(&cookie);
    SetVariantString(cookie, m_cookie.GetString());
    VARIANT dropped;
    VariantInit(&dropped);
    const bool ran = RunHandler(u"OnEdit", cookie, dropped);
    VariantClear(&dropped);
    VariantClear(&cookie);
    return ran;
}

// Text for display, throwing when the value has no text form, as an object may not. An empty value
// gives empty text unless the property is boolean.
CString CXProperty::FormatValue()
{
    VARIANT value = GetValue();
    CString text;
    if (HasOption(IS_BOOLEAN) || value.vt == VT_BOOL) {
        // Stays true when the value is empty or cannot be converted.
        bool flag = true;
        if (value.vt != VT_EMPTY && value.vt != VT_ERROR) {
            VARIANT converted;
            VariantInit(&converted);
            if (SUCCEEDED(VariantChangeType(&converted, &value, 0, VT_BOOL))) flag = converted.boolVal != VARIANT_FALSE;
            VariantClear(&converted);
        }
        text = flag ? u"true" : u"false";
    } else {
        VARIANT converted;
        VariantInit(&converted);
        const HRESULT hr = value.vt == VT_EMPTY ? S_OK : VariantChangeType(&converted, &value, 0, VT_BSTR);
        if (FAILED(hr)) {
            VariantClear(&value);
            throw DispatchException(1000, u"The value cannot be shown as text.");
        }
        if (converted.vt == VT_BSTR && converted.bstrVal) text = converted.bstrVal;
        VariantClear(&converted);
    }
    VariantClear(&value);
    if (!m_valueFormat.IsEmpty()) {
        const int at = m_valueFormat.Find(u"%s");
        // Replaces the first %s only and treats the rest literally: "%s ms" with 20 gives "20 ms".
        // A format without %s is shown in place of the value.
        text = at < 0 ? m_valueFormat : m_valueFormat.Left(at) + text + m_valueFormat.Mid(at + 2);
    }
    return text;
}

// Links this property to its source without reading a value, so that an edit of the source reaches
// it even before the first GetValue.
void CXProperty::RegisterWithSource()
{
    if (!HasOption(ON_INHERIT)) return;
    const CString source = GetInheritKeypath();
    if (source.IsEmpty() || m_owner == kBuild) return;
    if (CXProperty* from = DefaultSolutionProperty(source)) {
        if (from != this) from->AddDependent(this);
        from->ExternalRelease();
    }
}

// Both branches must keep the same field order. The tree context and the dependents are not
// stored; links are made again by RegisterWithSource or by inheriting.
void CXProperty::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_keypath << m_cookie << m_inheritKeypath << static_cast<unsigned>(m_options)
           << static_cast<int>(m_owner);
        WriteVariant(m_value, ar);
        WriteVariant(m_data, ar);
        ar << m_valueFormat;
        return;
    }
    // Taken before the values are read, since objects nested in them are loaded from the same
    // archive with schemas of their own.
    const UINT schema = ar.GetObjectSchema();
    ObjectsReadScope scope(ar);
    unsigned options = 0;
    int owner = kTool;
    ar >> m_keypath >> m_cookie >> m_inheritKeypath >> options >> owner;
    m_options = options;
    m_owner = owner;
    VariantClear(&m_value);
    VariantClear(&m_data);
    ReadVariant(ar, m_value, scope.Table());
    ReadVariant(ar, m_data, scope.Table());
    // Older archives end before this field; the property then keeps the format it already had.
    if (schema >= 2) ar >> m_valueFormat;
}

// Reading the type also records this object as the last one asked, so the call is more than a
// plain query.
BSTR CXProperty::GetType()
{
    g_pLastTypedObject = this;
    return AllocBstr(u"Property");
}

BSTR CXProperty::GetKeypathMember() { return Bstr(m_keypath); }
// A script's read goes through the full GetValue and may run handlers.
VARIANT CXProperty::GetValueMember() { return GetValue(); }
// The verdict is dropped, so a script is not told of a refusal. The property is not marked
// USER_SET, so a later read may replace the value by inheritance or a trigger.
void CXProperty::SetValueMember(const VARIANT& value) { SetValue(value); }

VARIANT CXProperty::GetDataMember()
{
    VARIANT out;
    VariantInit(&out);
    CopyOrThrow(out, m_data);
    return out;
}

void CXProperty::SetDataMember(const VARIANT& data) { CopyOrThrow(m_data, data); }
// Reads the key in effect while the setter below stores the raw one, so a script may read back
// something other than it wrote, such as empty text without ON_INHERIT.
BSTR CXProperty::GetInheritKeypathMember() { return Bstr(GetInheritKeypath()); }
void CXProperty::SetInheritKeypathMember(LPCTSTR keypath) { m_inheritKeypath = keypath ? keypath : u""; }
BSTR CXProperty::GetCookieMember() { return Bstr(m_cookie); }
void CXProperty::SetCookieMember(LPCTSTR cookie) { m_cookie = cookie ? cookie : u""; }
long CXProperty::GetOwnerMember() { return m_owner; }

void CXProperty::SetOwnerMember(long owner)
{
    // Rejects codes outside the owner range before they are stored, since the inheritance rules
    // branch on this number.
    if (owner < kTool || owner > kBuild) throw DispatchException(1000, u"Invalid owner code.");
    m_owner = static_cast<int>(owner);
}

BOOL CXProperty::HasOptionMember(long mask) { return HasOption(static_cast<DWORD>(mask)) ? TRUE : FALSE; }
void CXProperty::AddOptionMember(long mask) { m_options |= static_cast<DWORD>(mask); }
void CXProperty::RemoveOptionMember(long mask) { m_options &= ~static_cast<DWORD>(mask); }
BSTR CXProperty::GetValueFormatMember() { return Bstr(m_valueFormat); }
void CXProperty::SetValueFormatMember(LPCTSTR format) { m_valueFormat = format ? format : u""; }

// Finds another property in the same tree by keypath, ignoring case. The result is empty when this
// property has no live tree or nothing matches; otherwise it is the tree's own object, not a copy.
VARIANT CXProperty::GetPropertyMember(LPCTSTR keypathText)
{
    VARIANT result;
    VariantInit(&result);
    // The context is a bare pointer to a tree that may have been closed, so it is checked before
    // use.
    if (!m_context || !CPropTree::IsLive(m_context)) return result;
    CString keypath = keypathText ? keypathText : u"";
    if (keypath.Left(1) == u"\\") {
        // Relative to the property of the tree's first row.
        CString base;
        if (CPropTreeItem* top = m_context->GetRootItem()->GetFirstChild())
            if (auto* rootProperty = dynamic_cast<CXProperty*>(DispatchToObject(top->GetScriptObject())))
                base = rootProperty->m_keypath;
        // With a first row of Java, \tool\outputPath becomes Java\tool\outputPath.
        keypath = base + keypath;
    }
    struct Search {
        CString keypath;
        CXProperty* found = nullptr;
    } search{keypath};
    m_context->EnumItems(
        m_context->GetRootItem(),
        [](CPropTree*, CPropTreeItem* item, LPARAM data) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(data);
            // FALSE asks the enumeration to stop; this test also keeps the first match if the
            // callback is entered again.
            if (s.found) return FALSE;
            auto* property = dynamic_cast<CXProperty*>(DispatchToObject(item->GetScriptObject()));
            if (property && property->m_keypath.CompareNoCase(s.keypath) == 0) s.found = property;
            return s.found ? FALSE : TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    if (search.found) {
        result.vt = VT_DISPATCH;
        // The reference added here belongs to the returned VARIANT and goes when the caller clears
        // it.
        result.pdispVal = search.found->GetIDispatch(TRUE);
    }
    return result;
}
