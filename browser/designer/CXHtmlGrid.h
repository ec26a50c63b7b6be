// The designer's grid as an element behaviour: added to an element of a
// page (the designer adds it to the body), it draws dotted lines of colour
// red 0xFF, green 0x99, blue 0x99 every grid size from the element's left
// and top edges, below the element's content. Setting the size and
// Refresh draw it again.
#pragma once

#include "platform/html/ElementBehavior.h"

class CXHtmlGrid : public vesk::html::ElementBehavior {
public:
    static constexpr COLORREF kLineColour = 0x009999FF;

    // A size of 0 or less is refused (E_INVALIDARG) and the old one kept:
    // drawing steps by it.
    HRESULT SetGridSize(int size);
    int GetGridSize() const { return m_nGridSize; }
    // Has the grid drawn again; nothing to draw before it is on an element.
    HRESULT Refresh();

    void Init(Invalidate invalidate) override;
    void Detach() override;
    int ZOrder() const override { return kBelowContent; }
    // Nothing while no size was set.
    void Draw(const RECT& bounds, vesk::html::PainterCanvas& canvas) override;

private:
    int m_nGridSize = 0;
    Invalidate m_invalidate;
};
