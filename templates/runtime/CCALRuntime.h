// The evaluator that stores template values into the data object and
// remembers what each stored name held before, so that popping it puts the
// data object back as it was (values a template set during one apply do not
// outlive it).
#pragma once

#include "platform/com/oaidl.h"

#include <set>
#include <string>
#include <vector>

class COutputEdit;

struct SavedValue {
    std::u16string path; // where the value was stored, from the data object
    VARIANT previous;
};

class CCALRuntime {
public:
    CCALRuntime(COutputEdit* output, CCALRuntime* below);
    virtual ~CCALRuntime();
    CCALRuntime(const CCALRuntime&) = delete;
    CCALRuntime& operator=(const CCALRuntime&) = delete;

    virtual void SetValue(IDispatchEx* data, const std::u16string& name, const VARIANT& value);
    void RestoreValues(IDispatchEx* data);

    CCALRuntime* below;
    const std::vector<SavedValue>& Saved() const { return saved_; }

protected:
    // The path a name stands for, and whether that form is remembered.
    static std::u16string PathOf(const std::u16string& name, bool& remembered);
    bool RememberName(const std::u16string& name);
    COutputEdit* output_;

private:
    std::vector<SavedValue> saved_;
    std::set<std::u16string> remembered_;
};
