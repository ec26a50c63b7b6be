// A variable or field of a primitive type.
#pragma once

#include "java/CMSJDebugValue.h"
#include "java/msvm/MsvmDebuggee.h"

class CMSJDebugPrimitiveValue : public CMSJDebugValue {
public:
    CMSJDebugPrimitiveValue(int generation, const MsvmValue& value) : CMSJDebugValue(generation), m_value(value) {}

    void Show(CMSJDebugPanel& panel) override;
    // Only stores the choice; the text changes when Show next runs.
    void SetFormat(int format) override { m_format = format; }
    bool HasFormats() const override { return true; }
    void Refresh(int generation, const MsvmValue& value, CMSJDebugPanel& panel, HTREEITEM item) override;

private:
    MsvmValue m_value;
    // -1 stands for no choice yet: Show then replaces it with the default for the value's kind.
    int m_format = -1;
};
