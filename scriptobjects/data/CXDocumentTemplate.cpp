#include "scriptobjects/data/CXDocumentTemplate.h"

#include "app/shared/MainWndMessaging.h"
#include "app/shared/ScriptParams.h"
#include "app/templates/CEditorMultiDocTemplate.h"
#include "mainframe/MainFrameMessages.h"
#include "platform/com/oleauto.h"
#include "scripting/objects/HostMemberTable.h"

namespace {

CXDocumentTemplate& Owner(DispCall& call) { return *static_cast<CXDocumentTemplate*>(vesk::afx::DispOwner(call)); }

// The value given to a property put (the last argument).
const VARIANT& PutValue(const DispCall& call)
{
    static const VARIANT empty = [] {
        VARIANT v;
        VariantInit(&v);
        return v;
    }();
    if (call.ArgCount() == 0) return empty;
    const VARIANT& v = call.Arg(call.ArgCount() - 1);
    if (V_VT(&v) == (VT_VARIANT | VT_BYREF) && v.pvarVal) return *v.pvarVal;
    return v;
}

// A value that converts to true stores "#"; any other its text, where an
// empty or missing one is "#" as well.
CString VelocityRuleText(const VARIANT& value)
{
    VARIANT flag;
    VariantInit(&flag);
    if (V_VT(&value) == VT_BOOL || V_VT(&value) == VT_I4 || V_VT(&value) == VT_I2) {
        if (SUCCEEDED(VariantChangeType(&flag, const_cast<VARIANT*>(&value), 0, VT_BOOL)) &&
            flag.boolVal != VARIANT_FALSE)
            return u"#";
    }
    VARIANT text;
    VariantInit(&text);
    CString result;
    if (SUCCEEDED(VariantChangeType(&text, const_cast<VARIANT*>(&value), 0, VT_BSTR)) && text.bstrVal)
        result = text.bstrVal;
    VariantClear(&text);
    return result.IsEmpty() ? CString(u"#") : result;
}

DispatchTable MakeDocumentTemplateDispatchTable()
{
    DispatchTable table = CCmdTarget::GetThisDispatchTable();
    table.Property(u"type", 1, VT_BSTR, [](DispCall& call) {
        g_pLastTypedObject = &Owner(call);
        call.Return(u"DocumentTemplate");
    });
    table.Property(
        u"XMLTagRules", 8, VT_BOOL,
        [](DispCall& call) {
            CEditorMultiDocTemplate* type = Owner(call).FindTemplate();
            int rules = 0;
            if (type) RunOnMainThread([&] { rules = type->m_nXmlRules; });
            call.Return((rules & 1) != 0);
        },
        [](DispCall& call) {
            // One way: nothing turns the rules off again.
            if (CEditorMultiDocTemplate* type = Owner(call).FindTemplate())
                RunOnMainThread([type] { type->m_nXmlRules |= 1; });
        });
    table.Property(
        u"VelocityTagRules", 22, VT_VARIANT,
        [](DispCall& call) {
            CEditorMultiDocTemplate* type = Owner(call).FindTemplate();
            CString rules;
            if (type) RunOnMainThread([&] { rules = type->m_strVelocityTagRules; });
            if (rules.IsEmpty()) return call.Return(false);
            call.Return(rules.View());
        },
        [](DispCall& call) {
            const CString rules = VelocityRuleText(PutValue(call));
            if (CEditorMultiDocTemplate* type = Owner(call).FindTemplate())
                RunOnMainThread([type, rules] { type->m_strVelocityTagRules = rules; });
        });
    table.Method(u"getFileType", 40, VT_BSTR, {}, [](DispCall& call) { call.Return(Owner(call).m_strFileType.View()); });
    table.Method(u"getFileTypeName", 41, VT_BSTR, {},
                 [](DispCall& call) { call.Return(Owner(call).m_strFileTypeName.View()); });
    return table;
}

const bool kRegistered = [] {
    RegisterHostTarget(u"DocumentTemplate");
    return true;
}();

} // namespace

CXDocumentTemplate::CXDocumentTemplate()
{
    (void)kRegistered;
    EnableAutomation();
}

CXDocumentTemplate::CXDocumentTemplate(CEditorMultiDocTemplate* type) : CXDocumentTemplate()
{
    m_pTemplate = type;
    if (type) {
        type->GetDocString(m_strFileType, CDocTemplate::filterExt);
        type->GetDocString(m_strFileTypeName, CDocTemplate::filterName);
    }
}

CEditorMultiDocTemplate* CXDocumentTemplate::FindTemplate()
{
    if (m_pTemplate || m_strFileType.IsEmpty()) return m_pTemplate;
    auto* found = reinterpret_cast<CDocTemplate*>(
        SendToMainFrame(UM_GET_DOCUMENT_TEMPLATE, 0, reinterpret_cast<LPARAM>(m_strFileType.GetString())));
    // Templates live until the program ends: the pointer is kept.
    m_pTemplate = dynamic_cast<CEditorMultiDocTemplate*>(found);
    return m_pTemplate;
}

const DispatchTable* CXDocumentTemplate::GetDispatchTable() const { return &GetThisDispatchTable(); }
const DispatchTable& CXDocumentTemplate::GetThisDispatchTable()
{
    static const DispatchTable table = MakeDocumentTemplateDispatchTable();
    return table;
}

void InstallDocumentTemplateObjects()
{
    g_makeDocumentTemplateObject = [](CEditorMultiDocTemplate* type) -> IDispatch* {
        auto* object = new CXDocumentTemplate(type);
        return object->GetIDispatch(FALSE); // the creator's reference passes to the caller
    };
}
