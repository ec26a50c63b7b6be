// The designer's table designer: sizing cursors over a table's cell
// borders, a row or column border dragged between its neighbours' lines,
// and at the release the cells on both sides of the border given new
// "height" or "width" attributes (the measured size where a cell has none).
// The decisions work on plain rectangles in the page's document
// coordinates, so they stand apart from the engine that measures them.
#pragma once

#include "browser/designer/CTableCellDataArray.h"
#include "platform/base/windef.h"
#include "platform/html/DesignTableSizing.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class CXHtmlTableDesigner {
public:
    enum HitMode { kHitNone = 0, kHitRowBorder = 1, kHitColumnBorder = 2, kHitCellEdge = 4, kHitTableEdge = 8 };
    // Cursor resources; 0 gives the page its own cursor back.
    static constexpr UINT kTableEdgeCursor = 301;
    static constexpr UINT kCellEdgeCursor = 327;
    static constexpr UINT kColumnBorderCursor = 30980;
    static constexpr UINT kRowBorderCursor = 30981;

    // An element and then each of its offset parents in turn.
    using OffsetBox = vesk::html::DesignTableSizing::Box;
    // The element's rectangle in document coordinates: its offset box moved
    // by each offset parent's offset and border up to the body, whose
    // border counts but whose offset does not.
    static RECT GetElementDocumentRect(const std::vector<OffsetBox>& chain);

    // What the pointer is over while no button is down.
    struct HitInput {
        std::string tagName;  // the event's source element, upper case
        POINT offset{};       // the pointer in the source element's box
        POINT client{};       // the pointer in document coordinates
        int width = 0;        // the source cell's offsetWidth
        int height = 0;       // and offsetHeight
        int cellSpacing = 0;  // of the enclosing table
        RECT tableRect{};     // the enclosing table's document rectangle
        int tableClientLeft = 0, tableClientTop = 0;
    };
    struct Hit {
        int mode = kHitNone;
        UINT cursor = 0;
    };
    static Hit HitTest(const HitInput& in);

    CTableCellDataArray& Cells() { return m_cells; }
    const CTableCellDataArray& Cells() const { return m_cells; }

    // A press at `client` in the given hit mode on the current cell map:
    // finds the border being dragged and the lines it may move between.
    // False when the press starts no border drag.
    bool StartDrag(int mode, POINT client);
    int GetDragRow() const { return m_dragRow; }
    int GetDragColumn() const { return m_dragColumn; }
    const RECT& GetDragBounds() const { return m_dragBounds; }
    int GetDragMode() const { return m_dragMode; }
    // The pointer kept 5 pixels inside the drag bounds: where the line is drawn.
    POINT ClampDragPoint(POINT client) const;

    // New attribute values for the border moved by `delta` (x for a column,
    // y for a row): the cells before it grow, the cells after it shrink. A
    // cell covering several positions is adjusted once for each. `attribute`
    // answers a cell's current "height"/"width" as a number, or nothing.
    struct Change {
        int cell = -1;
        int value = 0;
    };
    using AttributeReader = std::function<std::optional<int>(int cell)>;
    std::vector<Change> Apply(int delta, const AttributeReader& attribute) const;

    // The page's events over tables, as the layer hands them: the hover
    // sets the hit mode and its cursor, a press builds the cell map and
    // starts a border drag, the release answers the new attributes.
    vesk::html::DesignTableSizing::Host MakeHost();
    vesk::html::DesignTableSizing::Cursor OnHover(const vesk::html::DesignTableSizing::Hover& hover);
    bool OnPress(POINT point, const std::vector<std::vector<vesk::html::DesignTableSizing::Cell>>& rows);
    vesk::html::DesignTableSizing::Line OnDrag(POINT point) const;
    std::vector<vesk::html::DesignTableSizing::Attribute> OnRelease(POINT point);

private:
    CTableCellDataArray m_cells;
    int m_hitMode = kHitNone;
    POINT m_dragStart{};
    // The cells' "width" and "height" attributes as numbers, by cell.
    std::vector<std::optional<int>> m_widths, m_heights;
    int m_dragMode = kHitNone;
    int m_dragRow = -1;
    int m_dragColumn = -1;
    RECT m_dragBounds{};
};
