// A variable or field of an array type, shown one element at a time: the
// element at the index of each dimension (the up-down control moves it like
// an odometer), written after the item's name as " @i,j".
#pragma once

#include "java/CMSJDebugValue.h"
#include "java/MsjDebugArrayIndex.h"
#include "java/msvm/MsvmDebuggee.h"

#include <memory>
#include <string>

class CMSJDebugArrayValue : public CMSJDebugValue {
public:
    // `signature` is the array's type ("[I", "[[I", "[Lpkg/Point;").
    CMSJDebugArrayValue(int generation, const MsvmValue& value, std::string signature);
    ~CMSJDebugArrayValue() override;

    void Show(CMSJDebugPanel& panel) override;
    void SetFormat(int format) override;
    bool HasFormats() const override;
    bool HasChildren() const override;
    void SetMultiple(bool on, CMSJDebugPanel& panel) override;
    bool StepIndex(CMSJDebugPanel& panel, int delta, HTREEITEM item) override;
    bool CanStepIndex(int delta) const override { return m_index.CanStep(delta); }
    void Refresh(int generation, const MsvmValue& value, CMSJDebugPanel& panel, HTREEITEM item) override;
    void FillChildren(CMSJDebugPanel& panel, HTREEITEM item) override;

    // Writes the index after the item's name.
    void WriteLabel(CMSJDebugPanel& panel, HTREEITEM item) const;

private:
    void BuildElement(CMSJDebugPanel& panel);

    MsvmValue m_value;
    std::string m_signature;
    std::string m_element; // the element type's signature
    int m_dimensions = 0;
    MsjDebugArrayIndex m_index;
    std::unique_ptr<CMSJDebugValue> m_elementNode;
    bool m_multiple = false;
    int m_format = -1;
};
