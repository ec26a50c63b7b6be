// Table borders on a browser control's edited pages: while the page is in
// design mode, the pointer's moves over a table are measured and handed to
// the host, which answers the cursor to show; a left-button press where the
// host showed a sizing cursor hands it the table's cells (a press where it
// showed the cell cursor selects the cell instead), and while the host
// keeps the drag the page's own selection does not start. At the release
// the host answers the cells' new attributes and the page takes them. The
// layer's script runs in a script world of its own and leaves nothing in the
// page's body but the attributes the host gives.
#pragma once

#include "platform/base/windef.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct IDispatch;

namespace vesk::html {

class WebBrowserControl;

class DesignTableSizing {
public:
    enum Cursor { kCursorNone, kCursorMove, kCursorCell, kCursorSizeWE, kCursorSizeNS };

    // An element's offset box, then each of its offset parents in turn.
    struct Box {
        std::string tagName;
        int offsetLeft = 0, offsetTop = 0, offsetWidth = 0, offsetHeight = 0;
        int clientLeft = 0, clientTop = 0;
    };
    using Chain = std::vector<Box>;

    // The pointer over an element, no button down. Points are in document
    // coordinates; `offset` is the pointer in the element's border box.
    struct Hover {
        std::string tagName;           // upper case, as the page names it
        POINT offset{};
        POINT point{};
        int width = 0, height = 0;     // the element's offsetWidth/offsetHeight
        int cellSpacing = 0;           // of the enclosing table, 0 without one
        Chain table;                   // the enclosing table, empty without one
        int tableClientLeft = 0, tableClientTop = 0;
    };
    // A cell of a row, its spans as the page gives them and its attributes' text.
    struct Cell {
        int rowSpan = 1, colSpan = 1;
        std::string width, height;
        Chain chain;
    };
    // A new attribute value for the cell at `cell` in the table's cell
    // order (row by row, each row's cells in order).
    struct Attribute {
        int cell = 0;
        std::string name;
        int value = 0;
    };

    // A dotted line through the point across the page, up and down when vertical.
    struct Line {
        POINT at{};
        bool vertical = false;
    };
    struct Host {
        std::function<Cursor(const Hover&)> hover;
        // A press on the table's cells; true takes the drag.
        std::function<bool(POINT point, bool ctrl, bool shift, const std::vector<std::vector<Cell>>& rows)> press;
        // The drag's line while the button is down: where the host draws it.
        std::function<Line(POINT point)> drag;
        std::function<std::vector<Attribute>(POINT point)> release;
    };

    // Hands the pages the control loads from now on to `host`; an empty
    // host (all functions empty) turns it off.
    static void Enable(WebBrowserControl& control, Host host);

    // --- Table designers attached to a page (by a script): each sees the
    // page's table events before the control's own host and before those
    // attached earlier; the one whose cursor shows takes the press that
    // follows and its drag. An attachment lasts until it is detached (or
    // destroyed) or its page is replaced; detaching lets go of the selected
    // cells. Any thread may attach and detach.
    class Attachment {
    public:
        ~Attachment();
        Attachment(const Attachment&) = delete;
        Attachment& operator=(const Attachment&) = delete;
        void Detach();
        struct Impl;

    private:
        friend class DesignTableSizing;
        explicit Attachment(std::unique_ptr<Impl> impl);
        std::unique_ptr<Impl> m_impl;
    };
    // Null when `document` is no page's object or its page is gone.
    static std::shared_ptr<Attachment> Attach(IDispatch* document, Host host);

    // --- The cells selected: a press where the host showed the cell cursor
    // selects that cell (with Ctrl or Shift held, besides those selected
    // already); a press without them elsewhere lets the cells go. Selected
    // cells show inverted, by a style sheet of the layer's own.
    static int SelectedCells(WebBrowserControl& control);
    // Takes the selected cells out of their rows; the record that puts them
    // back, empty when no cell was selected.
    static std::u16string RemoveSelectedCells(WebBrowserControl& control);
    // The selected cells as the clipboard takes them: `text` has a tab
    // between the cells of a row and a line break between rows, `html` is a
    // table of those rows holding the cells' markup. False when no cell is
    // selected.
    struct CellsContent {
        std::u16string text, html;
    };
    static bool SelectedCellsContent(WebBrowserControl& control, CellsContent* content);
    // No cell is selected any more.
    static void DeselectCells(WebBrowserControl& control);
    // Puts back the page as it was before the record's removal and selects
    // those cells again; false for a record the page cannot read.
    static bool RestoreCells(WebBrowserControl& control, const std::u16string& record);
};

} // namespace vesk::html
