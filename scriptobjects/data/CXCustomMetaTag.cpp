/*
 * Runs scripts that colour text and set indentation for the tag languages. The installed hook
 * calls a handler folder's "onSyntaxColor.script" with the scanned view's editor, a FindData and
 * the line, and ReadAnswer turns the answer into a rule, one span or a list of spans. A rule takes
 * further questions through its RuleInterface, whose Color and Indent call the start and end
 * handlers. The script object owns that interface, its references to the handlers and the property
 * values, and the interface passes reference counting on to it. Both routes give an empty answer
 * once g_bScriptingShutDown is set.
 */
#include "scriptobjects/data/CXCustomMetaTag.h"

#include "app/shared/CXArray.h"
#include "app/shared/CXAssociation.h"
#include "app/shared/CXMap.h"
#include "app/shared/EventScripts.h"
#include "editor/view/CSourceEdit.h"
#include "languages/tags/ICustomMetaTag.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/com/oleauto.h"
#include "scripting/HostScriptData.h"
#include "scriptobjects/data/CXFindData.h"

// The face of a rule that the language code sees. AddRef and Release go to the script object, so
// whoever holds only this interface keeps handlers and properties alive too. It is created and
// deleted by its owner and must not be deleted through a count of its own.
class CXCustomMetaTag::RuleInterface final : public ICustomMetaTag {
public:
    explicit RuleInterface(CXCustomMetaTag& owner) : m_owner(owner) {}
    void AddRef() override { m_owner.AddRef(); }
    void Release() override { m_owner.Release(); }
    bool IsSymmetric() const override { return m_owner.IsSymmetric(); }
    bool HasColorFunction() const override { return m_owner.m_startHandler != nullptr; }
    SyntaxHookResult Color(int lineNumber, int column, LPCTSTR lineText, int length) override;
    bool Indent(int* level) override;

private:
    // An uncounted reference: a counted one would form a cycle, and the owner would never reach
    // zero.
    CXCustomMetaTag& m_owner;
};

namespace {

// The Editor object of the view being scanned, as a script argument (empty without one).
VARIANT ScannedViewEditor()
{
    VARIANT editor;
    VariantInit(&editor);
    // A null view passes through the cast as null, so a call outside a scan gives an empty
    // variant.
    auto* view = dynamic_cast<CSourceEdit*>(t_pSyntaxHookView);
    if (IDispatch* object = view ? view->GetScriptEditor() : nullptr) {
        editor.vt = VT_DISPATCH;
        // Stored without AddRef although ClearAll later releases it, so this relies on
        // GetScriptEditor handing over a reference.
        editor.pdispVal = object;
    }
    return editor;
}

// A FindData as a script argument (the variant holds the creator's reference).
VARIANT FindDataArgument(const CString& key, int lineNumber, int column)
{
    auto* data = new CXFindData;
    data->key = key;
    data->startLineIndex = lineNumber;
    data->startCharIndex = column;
    data->found = TRUE;
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_DISPATCH;
    v.pdispVal = data->GetIDispatch(FALSE);
    return v;
}

// The text needs no terminator, because the length decides how much is copied. A null text gives
// an empty string and the length is ignored.
VARIANT TextArgument(LPCTSTR text, int length)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocStringLen(text ? text : u"", text ? static_cast<UINT>(length) : 0);
    return v;
}

// Removes one layer of reference. The result may refer to the argument itself, so it must not
// outlive it.
const VARIANT& Unwrapped(const VARIANT& v)
{
    return V_VT(&v) == (VT_VARIANT | VT_BYREF) && v.pvarVal ? *v.pvarVal : v;
}

// Answers null for a value that is no object or an object of another class. No reference is added:
// the pointer is good only while the variant, or someone else, holds the object.
template <class T>
T* ObjectOf(const VARIANT& value)
{
    const VARIANT& v = Unwrapped(value);
    if (V_VT(&v) != VT_DISPATCH || !v.pdispVal) return nullptr;
    return dynamic_cast<T*>(CCmdTarget::FromIDispatch(v.pdispVal));
}

// One span of an answer: an Association whose key is the element's name and
// whose value is a length.
bool SpanOf(const VARIANT& value, std::pair<CString, int>& span)
{
    CXAssociation* association = ObjectOf<CXAssociation>(value);
    if (!association) return false;
    span = {association->KeyText(), association->ValueInt(0)};
    return true;
}

// What a colouring script answered, as the generic language reads it. A
// rule object is answered only where `rules` allows it, with a reference
// for the receiver.
SyntaxHookResult ReadAnswer(const VARIANT& answer, bool rules)
{
    SyntaxHookResult result;
    // The rule test comes first, and only a caller that allows rules gets one; otherwise a rule
    // object falls through to the tests below.
    if (rules)
        if (CXCustomMetaTag* rule = CXCustomMetaTag::FromVariant(answer)) {
            result.kind = SyntaxHookResult::CustomTag;
            result.customTag = rule->Rule();
            // The caller clears the answer right after this function returns, which may drop the
            // script's last reference. This one reaches the script object through the interface
            // and keeps the rule alive for the receiver.
            result.customTag->AddRef();
            return result;
        }
    std::pair<CString, int> span;
    if (SpanOf(answer, span)) {
        result.kind = SyntaxHookResult::Association;
        result.spans.push_back(span);
        return result;
    }
    if (CXArray* array = ObjectOf<CXArray>(answer)) {
        result.kind = SyntaxHookResult::Array;
        // Elements that are not Associations are passed over and leave no gap: an Association, a
        // number and an Association give two spans. An empty array still has the kind Array, with
        // no spans.
        for (int i = 0; i < array->GetSize(); ++i) {
            VARIANT item;
            VariantInit(&item);
            if (array->GetItem(i, item) && SpanOf(item, span)) result.spans.push_back(span);
            // The span already holds its own copy of the key text, so the element can be released
            // at each turn.
            VariantClear(&item);
        }
    }
    return result;
}

// The default member of a handler with the arguments (given in order).
bool CallDefault(IDispatch* handler, std::vector<VARIANT>& args, VARIANT* result)
{
    // IDispatch expects the arguments last to first, so rule, editor, FindData and line text
    // travel as line text, FindData, editor and rule. The copy is bitwise and adds no references;
    // only the original vector may be cleared.
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPPARAMS params{reversed.empty() ? nullptr : reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    return SUCCEEDED(handler->Invoke(DISPID_VALUE, IID_NULL, 0, DISPATCH_METHOD, &params, result, nullptr, nullptr));
}

void ClearAll(std::vector<VARIANT>& args)
{
    for (VARIANT& v : args) VariantClear(&v);
}

// "onSyntaxColor.script" of the type's handler folder, asked about a word
// that the language's special expression matched.
SyntaxHookResult RunSyntaxColorScript(const CString& eventFolder, int lineNumber, int column, const CString& matched,
                                      const CString& lineText)
{
    // The test for an empty folder also protects the look at the last character below, which would
    // otherwise read at index -1.
    if (g_bScriptingShutDown || eventFolder.IsEmpty()) return {};
    CString path = eventFolder;
    // A separator is added only where none is present, so "handlers" and "handlers/" both lead to
    // "handlers/onSyntaxColor.script".
    if (path[path.GetLength() - 1] != u'/' && path[path.GetLength() - 1] != u'\\') path += u"/";
    path += u"onSyntaxColor.script";
    // The file is looked up at each call. A missing script, or a directory of that name, simply
    // yields no colouring.
    const DWORD attributes = ::GetFileAttributes(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return {};
    HostScriptData* data = GetHostScriptData(std::u16string(path.View()));
    if (!data) return {};
    std::vector<VARIANT> args{ScannedViewEditor(), FindDataArgument(matched, lineNumber, column),
                              TextArgument(lineText.GetString(), lineText.GetLength())};
    VARIANT answer;
    VariantInit(&answer);
    SyntaxHookResult result;
    // The answer has to be read before it is cleared, since spans and rules are taken from the
    // objects in it. Rules are allowed here, whereas Color refuses them, so a rule's own handler
    // cannot answer with another rule.
    if (data->CallOnEvent(&answer, &args[0], &args[1], &args[2])) result = ReadAnswer(answer, true);
    VariantClear(&answer);
    ClearAll(args);
    return result;
}

std::shared_ptr<const DispatchTable> CustomMetaTagTable()
{
    // Built once and shared by the rule objects. FromVariant compares against its address, so a
    // table per object would break the recognition of rules.
    static const std::shared_ptr<const DispatchTable> table = [] {
        auto t = std::make_shared<DispatchTable>();
        t->Property(
            u"isSymmetric", 1, VT_BOOL,
            [](DispCall& c) { c.Return(DispatchObject::Self<CXCustomMetaTag>(c)->IsSymmetric()); },
            [](DispCall& c) { DispatchObject::Self<CXCustomMetaTag>(c)->SetSymmetric(c.ArgBool(c.ArgCount() - 1)); });
        t->Method(u"setProperty", 2, VT_EMPTY, {DispParam{VT_VARIANT, true}, DispParam{VT_VARIANT, true}},
                  [](DispCall& c) {
                      const CString name(c.ArgStr(0).c_str());
                      // A missing second argument becomes a zeroed VARIANT, which is VT_EMPTY, so
                      // the property is then stored with an empty value. The reference keeps the
                      // temporary alive until the call is done.
                      const VARIANT& value = c.ArgCount() > 1 ? c.Arg(1) : VARIANT{};
                      DispatchObject::Self<CXCustomMetaTag>(c)->SetProperty(name, Unwrapped(value));
                  });
        t->Method(u"getProperty", 3, VT_VARIANT, {DispParam{VT_VARIANT, true}}, [](DispCall& c) {
            VARIANT value = DispatchObject::Self<CXCustomMetaTag>(c)->GetProperty(CString(c.ArgStr(0).c_str()));
            c.ReturnVariant(value);
            VariantClear(&value);
        });
        t->Method(u"endTag", 4, VT_EMPTY, {DispParam{VT_VARIANT, true}, DispParam{VT_VARIANT, true}}, [](DispCall& c) {
            DispatchObject::Self<CXCustomMetaTag>(c)->SetEnd(c.ArgI4(0, -1), c.ArgI4(1, -1));
        });
        return t;
    }();
    return table;
}

// The Map over a rule's whole property set: it wraps the rule's own map, so
// it keeps the rule alive as long as a script holds it.
class RulePropertyMap : public CXMap {
public:
    RulePropertyMap(CMapStringToPtr* properties, CXCustomMetaTag* owner) : CXMap(properties), m_owner(owner)
    {
        // The map points into the owner's m_properties, which dies with the owner.
        m_owner->AddRef();
    }
    ~RulePropertyMap() override { m_owner->Release(); }

private:
    CXCustomMetaTag* m_owner;
};

} // namespace

SyntaxHookResult CXCustomMetaTag::RuleInterface::Color(int lineNumber, int column, LPCTSTR lineText, int length)
{
    IDispatch* handler = m_owner.m_startHandler;
    if (!handler || g_bScriptingShutDown) return {};
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_DISPATCH;
    self.pdispVal = static_cast<IDispatch*>(&m_owner);
    // ClearAll releases this argument like the others, so it needs a reference of its own. It also
    // keeps the rule alive while the handler runs.
    m_owner.AddRef();
    // No word was matched on this route, so the FindData has an empty key and carries only the
    // position.
    std::vector<VARIANT> args{self, ScannedViewEditor(), FindDataArgument(CString(), lineNumber, column),
                              TextArgument(lineText, length)};
    VARIANT answer;
    VariantInit(&answer);
    SyntaxHookResult result;
    if (CallDefault(handler, args, &answer)) result = ReadAnswer(answer, false);
    VariantClear(&answer);
    ClearAll(args);
    return result;
}

bool CXCustomMetaTag::RuleInterface::Indent(int* level)
{
    IDispatch* handler = m_owner.m_endHandler;
    if (!handler || !level || g_bScriptingShutDown) return false;
    // The end handler is called with two empty arguments. They hold nothing, so they are not
    // cleared afterwards.
    std::vector<VARIANT> args(2);
    for (VARIANT& v : args) VariantInit(&v);
    VARIANT answer;
    VariantInit(&answer);
    bool given = false;
    if (CallDefault(handler, args, &answer)) {
        const VARIANT& v = Unwrapped(answer);
        // Only these number types count as a level. Text such as "4" or a boolean gives false and
        // leaves *level untouched.
        if (V_VT(&v) == VT_I4 || V_VT(&v) == VT_I2 || V_VT(&v) == VT_R8 || V_VT(&v) == VT_UI1) {
            VARIANT number;
            VariantInit(&number);
            // The conversion rounds, so 3.7 becomes 4. A double beyond the range of a 32-bit
            // integer fails here and counts as no answer.
            if (SUCCEEDED(VariantChangeType(&number, &v, 0, VT_I4))) {
                *level = number.lVal;
                given = true;
            }
        }
    }
    VariantClear(&answer);
    return given;
}

CXCustomMetaTag::CXCustomMetaTag(IDispatch* startHandler, IDispatch* endHandler, const CString& name)
    : DispatchObject(CustomMetaTagTable()), m_startHandler(startHandler), m_endHandler(endHandler), m_name(name)
{
    // Either handler may be null; Color and Indent then report nothing.
    if (m_startHandler) m_startHandler->AddRef();
    if (m_endHandler) m_endHandler->AddRef();
    m_rule = new RuleInterface(*this);
}

CXCustomMetaTag::~CXCustomMetaTag()
{
    // The map stores bare pointers and knows nothing of what they point to, so each VARIANT is
    // cleared and deleted here before the entries are removed.
    for (POSITION pos = m_properties.GetStartPosition(); pos;) {
        CString key;
        void* value = nullptr;
        m_properties.GetNextAssoc(pos, key, value);
        if (auto* v = static_cast<VARIANT*>(value)) {
            VariantClear(v);
            delete v;
        }
    }
    m_properties.RemoveAll();
    if (m_startHandler) m_startHandler->Release();
    if (m_endHandler) m_endHandler->Release();
    delete m_rule;
}

// Answers a borrowed pointer: a caller that keeps the rule beyond the variant's life has to add a
// reference, as ReadAnswer does.
CXCustomMetaTag* CXCustomMetaTag::FromVariant(const VARIANT& value)
{
    const VARIANT& v = Unwrapped(value);
    if (V_VT(&v) != VT_DISPATCH || !v.pdispVal) return nullptr;
    // The cast finds objects built on DispatchObject; other kinds of script objects give null.
    auto* object = dynamic_cast<DispatchObject*>(v.pdispVal);
    // Rule objects share one table: that is how they are told apart.
    return object && &object->GetTable() == CustomMetaTagTable().get() ? static_cast<CXCustomMetaTag*>(object) : nullptr;
}

ICustomMetaTag* CXCustomMetaTag::Rule() { return m_rule; }

void CXCustomMetaTag::SetEnd(int line, int character)
{
    m_endLine = line;
    m_endChar = character;
}

void CXCustomMetaTag::SetSymmetric(bool symmetric) { m_symmetric = symmetric ? 1 : 0; }

void CXCustomMetaTag::SetProperty(const CString& name, const VARIANT& value)
{
    void* old = nullptr;
    // The entry owns its VARIANT, so the old one is released before its pointer is overwritten.
    if (m_properties.Lookup(name, old) && old) {
        VariantClear(static_cast<VARIANT*>(old));
        delete static_cast<VARIANT*>(old);
    }
    auto* copy = new VARIANT;
    VariantInit(copy);
    // VariantCopyInd follows references, so the stored value does not point into a script's
    // variable. If the copy fails, the name is still stored, with an empty value.
    if (FAILED(VariantCopyInd(copy, &value))) VariantInit(copy);
    m_properties.SetAt(name, copy);
}

VARIANT CXCustomMetaTag::GetProperty(const CString& name)
{
    VARIANT result;
    VariantInit(&result);
    // An empty name asks for the whole set. The Map works on the rule's own properties and is not
    // a snapshot, so values set later show up in it.
    if (name.IsEmpty()) {
        auto* map = new RulePropertyMap(&m_properties, this);
        result.vt = VT_DISPATCH;
        result.pdispVal = map->GetIDispatch(FALSE); // the creator's reference passes to the result
        return result;
    }
    void* stored = nullptr;
    // The caller gets a copy to clear. An unknown name gives an empty value, the same as a
    // property that was set to empty.
    if (m_properties.Lookup(name, stored) && stored) VariantCopy(&result, static_cast<VARIANT*>(stored));
    return result;
}

// Replaces whatever hook was set before; a second call changes nothing.
void InstallSyntaxColorScriptHook() { g_pfnSyntaxColorHook = RunSyntaxColorScript; }
