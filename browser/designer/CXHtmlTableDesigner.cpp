/*
 * Turns pointer events over a table into a border drag and then into new cell sizes. OnHover
 * classifies the pointer through HitTest and keeps the mode; OnPress relies on that mode, rebuilds
 * the cell map and has StartDrag pick the border and its limits; OnDrag clamps the line; OnRelease
 * has Apply work out the sizes and then clears the state. The order matters, since a press does no
 * hit test of its own. Cells are known by their index in the press's list, which m_cells, m_widths
 * and m_heights share.
 */
#include "browser/designer/CXHtmlTableDesigner.h"

#include <algorithm>
#include <strings.h>

RECT CXHtmlTableDesigner::GetElementDocumentRect(const std::vector<OffsetBox>& chain)
{
    RECT r{};
    if (chain.empty()) return r;
    // Until the walk ends, right and bottom hold the width and height, and the final left and top
    // are added to them last.
    r = {chain[0].offsetLeft, chain[0].offsetTop, chain[0].offsetWidth, chain[0].offsetHeight};
    for (size_t i = 1; i < chain.size(); ++i) {
        const OffsetBox& parent = chain[i];
        r.left += parent.clientLeft;
        r.top += parent.clientTop;
        // A cell at 5, in a table at 10 with a border of 1, in a body with a border of 2, ends at
        // 5 + 1 + 10 + 2 = 18.
        if (strcasecmp(parent.tagName.c_str(), "BODY") == 0) break;
        r.left += parent.offsetLeft;
        r.top += parent.offsetTop;
    }
    r.right += r.left;
    r.bottom += r.top;
    return r;
}

CXHtmlTableDesigner::Hit CXHtmlTableDesigner::HitTest(const HitInput& in)
{
    if (in.tagName == "TABLE") {
        if (in.offset.x >= in.cellSpacing - 2 && in.offset.x <= in.cellSpacing + 1) return {kHitTableEdge, kTableEdgeCursor};
        return {};
    }
    if (in.tagName != "TD") return {};
    // Borders at the table's outer edge are the table's, not a cell's.
    const int dx = in.cellSpacing + in.tableClientLeft + 1;
    const int dy = in.cellSpacing + in.tableClientTop + 1;
    // The right and bottom limits are exclusive in the test below, so a point on inner.right is
    // already outside.
    const RECT inner{in.tableRect.left + dx, in.tableRect.top + dy, in.tableRect.right - dx, in.tableRect.bottom - dy};
    if (in.client.x < inner.left || in.client.x >= inner.right || in.client.y < inner.top || in.client.y >= inner.bottom)
        return {};
    // The column border is tested before the row border, so it wins in the corner where both
    // match. A cell 50 wide answers for offsets 48 to 51.
    if (in.offset.x >= in.width - 2 && in.offset.x <= in.width + 1) return {kHitColumnBorder, kColumnBorderCursor};
    if (in.offset.y >= in.height - 2 && in.offset.y <= in.height + 1) return {kHitRowBorder, kRowBorderCursor};
    if (in.offset.x >= -1 && in.offset.x <= 2) return {kHitCellEdge, kCellEdgeCursor};
    return {};
}

bool CXHtmlTableDesigner::StartDrag(int mode, POINT client)
{
    // Cleared first, so a press that fails below leaves no drag for Apply to act on.
    m_dragMode = kHitNone;
    const int row = m_cells.RowAt(client.y);
    const int column = m_cells.ColumnAt(client.x);
    const CTableCellDataArray::Record* cell = m_cells.Lookup(row, column);
    if (!cell) return false;
    m_dragBounds = {client.x, client.y, client.x, client.y};
    if (mode != kHitRowBorder && mode != kHitColumnBorder) return false;
    // A row border moves along y between rows, a column border along x
    // between columns; across, the line spans the pressed cell.
    const bool rows = mode == kHitRowBorder;
    // Pointers to members let the same steps serve both axes: before and after lie along the
    // movement, the across pair along the drawn line.
    LONG RECT::*const before = rows ? &RECT::top : &RECT::left;
    LONG RECT::*const after = rows ? &RECT::bottom : &RECT::right;
    LONG RECT::*const acrossBefore = rows ? &RECT::left : &RECT::top;
    LONG RECT::*const acrossAfter = rows ? &RECT::right : &RECT::bottom;
    int& line = rows ? m_dragRow : m_dragColumn;
    (rows ? m_dragColumn : m_dragRow) = rows ? column : row;
    const RECT& r = cell->rect;
    m_dragBounds.*acrossBefore = r.*acrossBefore;
    m_dragBounds.*acrossAfter = r.*acrossAfter;
    // The nearer of the cell's two borders is the one dragged.
    const int at = rows ? client.y : client.x;
    const int index = rows ? row : column;
    // The dragged border lies between line and line + 1. For row 2 from 100 to 120, a press at 103
    // is 3 from the top and 17 from the bottom, so line is 1; at 118 it is 2. A tie goes to the
    // border after the cell.
    line = at - r.*before < r.*after - at ? index - 1 : index;
    m_dragBounds.*before = rows ? m_cells.LargestTop(line, at) : m_cells.LargestLeft(line, at);
    m_dragBounds.*after = rows ? m_cells.SmallestBottom(line + 1, at) : m_cells.SmallestRight(line + 1, at);
    // Set only once the border and its bounds are complete, as the mode is what marks a drag as
    // running.
    m_dragMode = mode;
    return true;
}

POINT CXHtmlTableDesigner::ClampDragPoint(POINT client) const
{
    // The lower limit is applied before the upper one, so in bounds narrower than 10 pixels the
    // upper one decides: from 100 to 106 the result is 101.
    client.x = std::max<LONG>(client.x, m_dragBounds.left + 5);
    client.x = std::min<LONG>(client.x, m_dragBounds.right - 5);
    client.y = std::max<LONG>(client.y, m_dragBounds.top + 5);
    client.y = std::min<LONG>(client.y, m_dragBounds.bottom - 5);
    return client;
}

std::vector<CXHtmlTableDesigner::Change> CXHtmlTableDesigner::Apply(int delta, const AttributeReader& attribute) const
{
    std::vector<Change> changes;
    const bool rows = m_dragMode == kHitRowBorder;
    if (!rows && m_dragMode != kHitColumnBorder) return changes;
    // The first visit to a cell enters its starting size and later visits only add to it. A cell
    // spanning the dragged border gets both +delta and -delta, so it is listed with the size it
    // started from.
    auto adjust = [&](const CTableCellDataArray::Record* record, int by) {
        if (!record) return;
        auto it = std::find_if(changes.begin(), changes.end(), [&](const Change& c) { return c.cell == record->cell; });
        if (it == changes.end()) {
            const RECT& r = record->rect;
            const int measured = rows ? r.bottom - r.top : r.right - r.left;
            const std::optional<int> given = attribute ? attribute(record->cell) : std::nullopt;
            // Insertion may move the vector's storage, so the iterator is taken anew from insert.
            it = changes.insert(changes.end(), {record->cell, given.value_or(measured)});
        }
        it->value += by;
    };
    // A row border runs across the columns, so a row drag walks the columns, and a column drag the
    // rows.
    const int count = rows ? m_cells.GetColumnCount() : m_cells.GetRowCount();
    for (int i = 0; i < count; ++i) {
        if (rows) {
            adjust(m_cells.Lookup(m_dragRow, i), delta);
            adjust(m_cells.Lookup(m_dragRow + 1, i), -delta);
        } else {
            adjust(m_cells.Lookup(i, m_dragColumn), delta);
            adjust(m_cells.Lookup(i, m_dragColumn + 1), -delta);
        }
    }
    return changes;
}

// --- The page's events -------------------------------------------------------

namespace {

namespace dts = vesk::html;

// A whole number as an attribute gives it; anything else (empty, "50%",
// "12px") leaves the measured size.
std::optional<int> Number(const std::string& text)
{
    if (text.empty()) return std::nullopt;
    size_t used = 0;
    // stoi throws when there are no digits or the number does not fit an int; both count as no
    // number.
    try {
        const int n = std::stoi(text, &used);
        // stoi stops at the first character it cannot use: "50%" converts as 50 with 2 of 3
        // characters used, and is refused here.
        if (used == text.size()) return n;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

} // namespace

dts::DesignTableSizing::Host CXHtmlTableDesigner::MakeHost()
{
    // The callbacks hold a plain pointer to this designer, so it must outlive whatever keeps the
    // host.
    dts::DesignTableSizing::Host host;
    host.hover = [this](const dts::DesignTableSizing::Hover& h) { return OnHover(h); };
    host.press = [this](POINT p, bool, bool, const std::vector<std::vector<dts::DesignTableSizing::Cell>>& rows) {
        return OnPress(p, rows);
    };
    host.drag = [this](POINT p) { return OnDrag(p); };
    host.release = [this](POINT p) { return OnRelease(p); };
    return host;
}

dts::DesignTableSizing::Cursor CXHtmlTableDesigner::OnHover(const dts::DesignTableSizing::Hover& h)
{
    HitInput in;
    in.tagName = h.tagName;
    in.offset = h.offset;
    in.client = h.point;
    in.width = h.width;
    in.height = h.height;
    in.cellSpacing = h.cellSpacing;
    in.tableRect = GetElementDocumentRect(h.table);
    in.tableClientLeft = h.tableClientLeft;
    in.tableClientTop = h.tableClientTop;
    // Kept for the next OnPress, which starts its drag from this mode.
    m_hitMode = HitTest(in).mode;
    switch (m_hitMode) {
    case kHitTableEdge: return dts::DesignTableSizing::kCursorMove;
    case kHitCellEdge: return dts::DesignTableSizing::kCursorCell;
    case kHitColumnBorder: return dts::DesignTableSizing::kCursorSizeWE;
    case kHitRowBorder: return dts::DesignTableSizing::kCursorSizeNS;
    default: return dts::DesignTableSizing::kCursorNone;
    }
}

bool CXHtmlTableDesigner::OnPress(POINT point, const std::vector<std::vector<dts::DesignTableSizing::Cell>>& rows)
{
    std::vector<std::vector<CTableCellDataArray::Cell>> cells;
    m_widths.clear();
    m_heights.clear();
    for (const auto& row : rows) {
        cells.emplace_back();
        for (const auto& c : row) {
            // The id is the count of cells so far, taken before the pushes below, so it indexes
            // m_widths and m_heights directly. After a first row of 3 cells, the second row starts
            // at 3.
            cells.back().push_back({static_cast<int>(m_widths.size()), c.rowSpan, c.colSpan, GetElementDocumentRect(c.chain)});
            m_widths.push_back(Number(c.width));
            m_heights.push_back(Number(c.height));
        }
    }
    m_cells.Build(cells);
    m_dragStart = point;
    // StartDrag looks up the pressed cell, so the map must be built by now.
    return StartDrag(m_hitMode, point);
}

dts::DesignTableSizing::Line CXHtmlTableDesigner::OnDrag(POINT point) const
{
    // The flag is true for a column border, whose line moves along x.
    return {ClampDragPoint(point), m_dragMode == kHitColumnBorder};
}

std::vector<dts::DesignTableSizing::Attribute> CXHtmlTableDesigner::OnRelease(POINT point)
{
    std::vector<dts::DesignTableSizing::Attribute> out;
    const bool rows = m_dragMode == kHitRowBorder;
    const auto& given = rows ? m_heights : m_widths;
    const int delta = rows ? point.y - m_dragStart.y : point.x - m_dragStart.x;
    // A column border pressed at x 200 and released at 215 gives a delta of 15: 15 more for the
    // cells before it, 15 less for those after. With no drag running, Apply returns an empty list.
    for (const Change& c : Apply(delta, [&](int cell) { return given[static_cast<size_t>(cell)]; }))
        out.push_back({c.cell, rows ? "height" : "width", c.value});
    // The modes go only after Apply has read them. Clearing the hit mode too means another press
    // needs a new hover before it can drag a border.
    m_dragMode = kHitNone;
    m_hitMode = kHitNone;
    m_cells.Clear();
    return out;
}
