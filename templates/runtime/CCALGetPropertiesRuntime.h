// The evaluator of getProperties: values go into a properties object of
// their own instead of the data object (shared values, with two leading
// dots, still go to the data object's "__global").
#pragma once

#include "templates/runtime/CCALRuntime.h"

class CCALGetPropertiesRuntime : public CCALRuntime {
public:
    // Takes a reference to the properties object.
    CCALGetPropertiesRuntime(COutputEdit* output, CCALRuntime* below, IDispatchEx* properties);
    ~CCALGetPropertiesRuntime() override;
    void SetValue(IDispatchEx* data, const std::u16string& name, const VARIANT& value) override;

private:
    IDispatchEx* properties_;
};
