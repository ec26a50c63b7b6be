// A variable or field of a class type, or an object element of an array:
// its class's name, and its fields as the item's children.
#pragma once

#include "java/CMSJDebugValue.h"
#include "java/msvm/MsvmDebuggee.h"

#include <string>

class CMSJDebugObjectValue : public CMSJDebugValue {
public:
    // `signature` is the declared type ("Lpkg/Point;").
    CMSJDebugObjectValue(int generation, const MsvmValue& value, std::string signature)
        : CMSJDebugValue(generation), m_value(value), m_signature(std::move(signature))
    {
    }

    void Show(CMSJDebugPanel& panel) override;
    bool HasChildren() const override { return true; }
    void Refresh(int generation, const MsvmValue& value, CMSJDebugPanel& panel, HTREEITEM item) override;
    void FillChildren(CMSJDebugPanel& panel, HTREEITEM item) override;

    // "pkg.Point" of "Lpkg/Point;", "int[]" of "[I".
    static std::u16string TypeName(const std::string& signature);

private:
    MsvmValue m_value;
    std::string m_signature;
};
