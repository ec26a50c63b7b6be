/*
 * Sends a template's assignments to a separate properties object, on which it holds a reference
 * for its own lifetime. SetValue derives a start object and a member path from the name's leading
 * dots, then stores the value in the holder that WalkMemberPath finds.
 */
#include "templates/runtime/CCALGetPropertiesRuntime.h"

#include "templates/runtime/MemberAccess.h"

CCALGetPropertiesRuntime::CCALGetPropertiesRuntime(COutputEdit* output, CCALRuntime* below, IDispatchEx* properties)
    : CCALRuntime(output, below), properties_(properties)
{
    if (properties_) properties_->AddRef();
}

CCALGetPropertiesRuntime::~CCALGetPropertiesRuntime()
{
    if (properties_) properties_->Release();
}

void CCALGetPropertiesRuntime::SetValue(IDispatchEx* data, const std::u16string& name, const VARIANT& value)
{
    std::u16string path;
    IDispatchEx* start = properties_;
    // The longest prefix is tested first, because "...a" also starts with ".." and ".". "..a.b"
    // becomes "__global.a.b" on the data object, ".a" becomes "a" on the properties.
    if (name.rfind(u"...", 0) == 0) {
        path = u"__global." + name.substr(3);
        start = data;
    } else if (name.rfind(u"..", 0) == 0) {
        path = u"__global." + name.substr(2);
        start = data;
    } else if (name.rfind(u".", 0) == 0) {
        path = name.substr(1);
    } else {
        path = name;
    }
    std::u16string last;
    if (IDispatchEx* holder = WalkMemberPath(path, start, 3, output_, last)) SetMember(last, holder, value, 3);
}
