// The value behind one item of the VM debugger panel's variables tree: it
// shows its value in the panel's value box in the chosen format, says
// whether the item expands, fills the item's children and takes its
// variable's new value at each stop. Each node carries the panel's event
// generation of the stop that last met it: items not met again go.
#pragma once

#include "platform/win/commctrl/commctrl.h"

class CMSJDebugPanel;
struct MsvmValue;

class CMSJDebugValue {
public:
    explicit CMSJDebugValue(int generation) : m_generation(generation) {}
    virtual ~CMSJDebugValue() = default;
    CMSJDebugValue(const CMSJDebugValue&) = delete;
    CMSJDebugValue& operator=(const CMSJDebugValue&) = delete;

    virtual void Show(CMSJDebugPanel& panel) = 0;
    // A format button's value (1 Chr, 2 Dec, 4 Hex).
    virtual void SetFormat(int) {}
    virtual bool HasFormats() const { return false; }
    virtual bool HasChildren() const { return false; }
    // "Mul": the elements from the index to the end instead of one.
    virtual void SetMultiple(bool, CMSJDebugPanel&) {}
    // Moves an array's element index by delta (the up-down control).
    virtual bool StepIndex(CMSJDebugPanel&, int, HTREEITEM) { return false; }
    virtual bool CanStepIndex(int) const { return false; }
    // The variable's value at a new stop.
    virtual void Refresh(int generation, const MsvmValue& value, CMSJDebugPanel& panel, HTREEITEM item) = 0;
    virtual void FillChildren(CMSJDebugPanel&, HTREEITEM) {}

    int Generation() const { return m_generation; }

protected:
    int m_generation;
};
