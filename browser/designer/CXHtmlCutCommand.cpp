/*
 * Cuts the page's selection: cells selected as cells are copied first and then removed by the
 * delete command, while for other selections that command runs the engine's "Cut", which copies
 * and removes.
 */
#include "browser/designer/CXHtmlCutCommand.h"

#include "browser/designer/CXHtmlEditor.h"
#include "browser/designer/CellClipboard.h"
#include "platform/html/DesignTableSizing.h"
#include "platform/html/WebBrowserControl.h"

bool CXHtmlCutCommand::Execute(CXHtmlEditor* designer)
{
    vesk::html::WebBrowserControl* control = designer ? designer->GetControl() : nullptr;
    // Cells that cannot go to the clipboard stay where they are.
    if (control && vesk::html::DesignTableSizing::SelectedCells(*control) > 0 &&
        !CellClipboard::CopySelected(*control, designer->GetSafeHwnd()))
        return false;
    return CXHtmlDeleteCommand::Execute(designer);
}
