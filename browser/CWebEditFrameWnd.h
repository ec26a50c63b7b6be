// A popup frame window holding one web-edit view: the program's script
// dialogs (".dscript" files) and the pages it shows in a window of their
// own. The frame deletes itself when its window is destroyed.
#pragma once

#include "platform/mfc/CFrameWnd.h"

class CWebEdit;

class CWebEditFrameWnd : public CFrameWnd {
    DECLARE_DYNAMIC(CWebEditFrameWnd)
public:
    // The window class of these frames.
    static constexpr LPCTSTR kWindowClass = u"TarvexHtmlPopup";

    // A new popup frame with the title, its view sent to `address` (a file
    // or a URL), shown; null when the window could not be made.
    static CWebEditFrameWnd* CreatePopup(LPCTSTR address, LPCTSTR title);
    // A dialog script in a new "Script Dialog" popup.
    static CWebEditFrameWnd* OpenScriptDialog(LPCTSTR path);

    CWebEdit* View() const;

private:
    CWebEditFrameWnd() = default;
};
