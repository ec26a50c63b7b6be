// The document base that knows about docked child frames: closing asks once
// for a document shown in several frames, frames are numbered by their
// visible views, and a size-dock main frame closes every frame of it.
//
// The operations are built for the framework's document (the only base the
// program uses); COXBaseDockDocument.cpp instantiates them for it.
#pragma once

#include "platform/mfc/CDocument.h"

class CFrameWnd;
class CView;

template <class TBase>
class COXBaseDockDocument : public TBase {
public:
    COXBaseDockDocument() = default;
    ~COXBaseDockDocument() override = default;

    // Under a size-dock main frame: every docked child of the document goes
    // back to the MDI client, then every frame is destroyed and the
    // document deleted (when it deletes itself); under any other main
    // window the framework's close. A close while closing does nothing.
    void OnCloseDocument() override;
    // TRUE at once while the document shows in more than one frame;
    // otherwise asks to save (FALSE on Cancel) and clears the modified flag.
    BOOL CanCloseFrame(CFrameWnd* pFrame) override;
    // Numbers the owning frames of the visible views 1, 2, ... (0 for the
    // only one) and brings their titles up to date.
    void UpdateFrameCounts() override;
    // ID_FILE_CLOSE is the document's own under a size-dock main frame.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    // The first frame up the view's parents, or the child frame of a view
    // bar met on the way (null when that child is gone).
    static CFrameWnd* FindOwningFrameOrDockView(CView* pView);

protected:
    BOOL m_bClosingDocument = FALSE;
};
