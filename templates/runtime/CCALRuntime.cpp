/*
 * Stores template values by path in a data object and undoes them when the evaluator is popped.
 * SetValue turns the name into a path with PathOf, lets RememberName decide whether that path is
 * new, keeps the earlier state in saved_ and then writes. RestoreValues goes through saved_ and
 * sets or deletes each entry; it must run before the destructor, which clears the kept values.
 */
#include "templates/runtime/CCALRuntime.h"

#include "platform/com/oleauto.h"
#include "templates/runtime/MemberAccess.h"

CCALRuntime::CCALRuntime(COutputEdit* output, CCALRuntime* below) : below(below), output_(output) {}

CCALRuntime::~CCALRuntime()
{
    for (SavedValue& saved : saved_) VariantClear(&saved.previous);
}

// Names with one leading dot are stored without it, and remembered by that
// same path, so popping the evaluator finds them.
std::u16string CCALRuntime::PathOf(const std::u16string& name, bool& remembered)
{
    remembered = false;
    if (name.rfind(u"...", 0) == 0) return u"__this." + name.substr(3);
    if (name.rfind(u"..", 0) == 0) return u"__global." + name.substr(2);
    if (name.rfind(u".__", 0) == 0) return name.substr(1);
    if (name.rfind(u".", 0) == 0) {
        remembered = true;
        return name.substr(1);
    }
    remembered = name.rfind(u"__", 0) != 0;
    return name;
}

bool CCALRuntime::RememberName(const std::u16string& path)
{
    if (path.rfind(u"__", 0) == 0) return false;
    std::u16string prefix = path;
    // Tries the path and then each shorter prefix: for a.b.c also a.b and a. An entry for a prefix
    // already covers what lies below it.
    for (;;) {
        if (remembered_.count(prefix)) return false;
        const size_t dot = prefix.rfind(u'.');
        if (dot == std::u16string::npos) break;
        prefix.resize(dot);
    }
    remembered_.insert(path);
    return true;
}

void CCALRuntime::SetValue(IDispatchEx* data, const std::u16string& name, const VARIANT& value)
{
    bool rememberedForm = false;
    const std::u16string path = PathOf(name, rememberedForm);
    std::u16string last;
    IDispatchEx* holder = WalkMemberPath(path, data, 1, output_, last);
    if (rememberedForm && RememberName(path)) {
        SavedValue saved{path, {}};
        VariantInit(&saved.previous);
        if (holder && holder != data) GetMember(last, holder, &saved.previous, 1);
        // The plain copy hands the VARIANT's contents to saved_; clearing the local one as well
        // would free them twice.
        saved_.push_back(saved);
    }
    if (!holder) holder = WalkMemberPath(path, data, 3, output_, last);
    if (holder) SetMember(last, holder, value, 3);
}

void CCALRuntime::RestoreValues(IDispatchEx* data)
{
    for (SavedValue& saved : saved_) {
        std::u16string last;
        IDispatchEx* holder = WalkMemberPath(saved.path, data, 3, output_, last);
        if (!holder) continue;
        if (saved.previous.vt != VT_EMPTY && saved.previous.vt != VT_ERROR) {
            SetMember(last, holder, saved.previous, 3);
        } else {
            // With no kept value the member is deleted, not set to empty, because an empty member
            // would still count as defined.
            BSTR text = SysAllocStringLen(last.data(), static_cast<UINT>(last.size()));
            holder->DeleteMemberByName(text, fdexNameCaseSensitive);
            SysFreeString(text);
        }
    }
}
