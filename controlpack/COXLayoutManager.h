// Keeps the child controls of a resizable container (a dialog or a property
// page) in place when it changes size: each side of a child may be tied to a
// side of the container or of another child at a fixed distance, and on the
// container's WM_SIZE every child is moved in one deferred batch. The manager
// hooks the container's window procedure, so the container needs no code of
// its own beyond attaching the manager and stating the ties.
#pragma once

#include "controlpack/COXWndConstraint.h"
#include "platform/base/CObject.h"
#include "platform/win/messages.h"

#include <vector>

class CWnd;

class COXLayoutManager : public CObject {
    DECLARE_DYNCREATE(COXLayoutManager)
public:
    // Side bits.
    enum { OX_LMS_TOP = 1, OX_LMS_BOTTOM = 2, OX_LMS_LEFT = 4, OX_LMS_RIGHT = 8, OX_LMS_ANY = 15 };
    // Tie types: to the base's same side, or to its opposite side.
    enum { OX_LMT_SAME = 1, OX_LMT_OPPOSITE = 2 };

    COXLayoutManager() = default;
    ~COXLayoutManager() override;
    COXLayoutManager(const COXLayoutManager&) = delete;
    COXLayoutManager& operator=(const COXLayoutManager&) = delete;

    BOOL Attach(CWnd* pContainerWnd);
    void Detach();
    void RemoveAllChildren();
    int AddChild(UINT nChildID);
    BOOL SetSideConstraint(UINT nChildID, int nSide, int nType, int nOffset = 0, UINT nBaseID = 0);
    BOOL SetConstraint(UINT nChildID, int nSide, UINT nBaseID = 0);

    virtual void SetDefaultConstraint(UINT nChildID);
    virtual BOOL RedrawLayout();
    virtual BOOL OnSize(int cx, int cy);

    CWnd* GetContainer() const { return m_pContainerWnd; }
    int GetChildCount() const { return static_cast<int>(m_constraints.size()); }

private:
    static LRESULT CALLBACK HookedWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    int FindChild(UINT nChildID) const;
    bool ComputeLayout();
    int ComputeSide(int index, int side);
    bool ChildRect(UINT id, RECT& rect) const;

    CWnd* m_pContainerWnd = nullptr;
    std::vector<COXWndConstraint*> m_constraints;
    int m_cxLayout = 0;
    int m_cyLayout = 0;
    HWND m_hWndHooked = nullptr;
    WNDPROC m_pfnPrevWndProc = nullptr;
};
