// The script object "Dialog": stateless members that open the program's
// dialogs for scripts. Each member builds its dialog afresh, runs it modally
// on the calling thread (owned by the main window when that is the main
// window's thread) and turns the outcome into its result. Members whose
// dialog this version does not have refuse with error 1000.
#pragma once

#include "platform/mfc/afxdisp.h"

class CXDialog : public CCmdTarget {
    DECLARE_DYNCREATE(CXDialog)
public:
    // One reference, held by the creator.
    CXDialog();

    // Script members.
    BOOL ShowMoveListItemsDialog(LPCTSTR title, LPCTSTR prompt, LPCTSTR availableLabel, LPCTSTR chosenLabel,
                                 const VARIANT& available, const VARIANT& chosen, const VARIANT& formatter);
    BOOL ShowPropertyTreeDialog(LPCTSTR title, LPCTSTR prompt, const VARIANT& tree, const VARIANT& rootKeypath,
                                const VARIANT& callback);
    VARIANT ShowManageFTPSites(const VARIANT& siteName);
    VARIANT OpenFTPSite();
    BSTR GetNewFilePath(LPCTSTR title, LPCTSTR folder, LPCTSTR extension);
    VARIANT DefineDashTemplateProperties(LPCTSTR title, LPCTSTR name);
    VARIANT AdjustDisplayRect(const VARIANT& rect, const VARIANT& ignored);
    // A rectangle in character units made pixels for a font whose average
    // character is `averageWidth` by `height`: the top-left stays, the width
    // scales by averageWidth / 5 and the height by height / 13 (truncated).
    static RECT CharactersToPixels(const RECT& rect, long averageWidth, long height);
    VARIANT EditToolProperties(const VARIANT& mode);
    BOOL EditSolution(const VARIANT& build);
    VARIANT NewSolution();
    DECLARE_DISPATCH_MAP()
};
