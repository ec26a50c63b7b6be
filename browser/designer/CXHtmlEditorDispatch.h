// The script object of an HTML designer ("DHTMLEditor"), as
// Host.getActiveDHTMLEditor gives it: it shows or hides the designer's grid,
// rulers and tag glyphs and turns snapping to the grid on or off. It keeps
// the designer's window only; when that window has gone, or after
// ReleaseEditor, every member does nothing.
#pragma once

#include "platform/mfc/afxdisp.h"

class CXHtmlEditor;

class CXHtmlEditorDispatch : public CCmdTarget {
    DECLARE_DYNAMIC(CXHtmlEditorDispatch)
public:
    CXHtmlEditorDispatch();
    ~CXHtmlEditorDispatch() override;

    // Binds the object to a designer (leaving the one it had).
    void Attach(CXHtmlEditor* designer);
    void ReleaseEditor();
    HWND DesignerHandle() const;

    const DispatchTable* GetDispatchTable() const override;
    static const DispatchTable& GetThisDispatchTable();

private:
    HWND m_hwndDesigner = nullptr;
};
