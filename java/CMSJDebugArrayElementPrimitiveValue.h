// The current primitive element of an array node, or with "Mul" on the
// elements from the index to the end of its dimension (at most
// kMostElements of them: reading millions would stall the panel).
#pragma once

#include "java/CMSJDebugValue.h"
#include "java/MsjDebugValueFormat.h"

#include <cstdint>

class CMSJDebugArrayElementPrimitiveValue : public CMSJDebugValue {
public:
    static constexpr int kMostElements = 4096;

    CMSJDebugArrayElementPrimitiveValue(int generation, std::uint64_t array, int index, int size, MsjKind kind,
                                        bool multiple)
        : CMSJDebugValue(generation), m_array(array), m_index(index), m_size(size), m_kind(kind), m_multiple(multiple)
    {
    }

    void Show(CMSJDebugPanel& panel) override;
    void SetFormat(int format) override { m_format = format; }
    bool HasFormats() const override { return true; }
    void SetMultiple(bool on, CMSJDebugPanel& panel) override;
    void Refresh(int generation, const MsvmValue&, CMSJDebugPanel&, HTREEITEM) override { m_generation = generation; }

    bool Multiple() const { return m_multiple; }
    int Format() const { return m_format; }

private:
    std::uint64_t m_array;
    int m_index;
    int m_size;
    MsjKind m_kind;
    bool m_multiple;
    int m_format = -1;
};
