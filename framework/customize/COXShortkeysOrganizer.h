// Editable copies of the keyboard accelerator tables of one frame window and
// of every document template: keys are assigned and removed in the copies,
// the copies are put into effect on the frame, the templates and the frames
// of open documents, and they are kept as one binary registry value
// ("AcceleratorsState") under the application's key.
#pragma once

#include "platform/base/CArray.h"
#include "platform/base/CObject.h"
#include "platform/base/CString.h"
#include "platform/win/menus/menus.h"

#include <vector>

class CArchive;
class CDocTemplate;
class CFrameWnd;

// One table: its entries in the order they were copied or added, and the
// template it belongs to (none for the frame's own table).
struct _tagOXACCELTABLE {
    std::vector<ACCEL> m_accelerators;
    CDocTemplate* m_docTemplate = nullptr;
};
using OXACCELTABLE = _tagOXACCELTABLE;

using CAccelArray = CArray<ACCEL, ACCEL&>;

class COXShortkeysOrganizer : public CObject {
    DECLARE_DYNAMIC(COXShortkeysOrganizer)
public:
    COXShortkeysOrganizer();
    ~COXShortkeysOrganizer() override;
    COXShortkeysOrganizer(const COXShortkeysOrganizer&) = delete;
    COXShortkeysOrganizer& operator=(const COXShortkeysOrganizer&) = delete;

    void Serialize(CArchive& ar) override;
    virtual BOOL Attach(CFrameWnd* pFrameWnd, BOOL bBuildTables = TRUE);
    virtual BOOL Detach();
    virtual void SerializeTable(CArchive& ar, OXACCELTABLE* pTable);

    BOOL IsAttached() const { return m_pFrameWnd != nullptr; }
    CFrameWnd* GetFrameWnd() const { return m_pFrameWnd; }

    BOOL BuildTables();
    BOOL ApplyTables();
    BOOL AddTable(CDocTemplate* pDocTemplate, HACCEL hAccelTable);
    HACCEL CreateAccelTable(CDocTemplate* pDocTemplate);

    BOOL AssignAccelerator(CDocTemplate* pDocTemplate, BYTE fVirt, WORD key, WORD cmd, BOOL bReplace = FALSE);
    BOOL AssignAccelerator(CDocTemplate* pDocTemplate, const ACCEL& accel, BOOL bReplace = FALSE);
    BOOL RemoveAccelerator(BYTE fVirt, WORD key, WORD cmd, CDocTemplate* pDocTemplate);
    BOOL RemoveAccelerator(const ACCEL& accel, CDocTemplate* pDocTemplate);
    BOOL RemoveCommandAccelerators(WORD cmd, CDocTemplate* pDocTemplate);

    WORD FindCommand(CDocTemplate* pDocTemplate, BYTE fVirt, WORD key) const;
    WORD FindRemovedCommand(CDocTemplate* pDocTemplate, BYTE fVirt, WORD key) const;
    BOOL GetCommandAccelerators(CAccelArray& result, CDocTemplate* pDocTemplate, WORD cmd) const;
    BOOL GetRemovedCommandAccelerators(CAccelArray& result, CDocTemplate* pDocTemplate, WORD cmd) const;
    BOOL FindKeyInAllTables(BYTE fVirt, WORD key, CAccelArray& result) const;
    BOOL FindKeyInRemovedTables(BYTE fVirt, WORD key, CAccelArray& result) const;
    OXACCELTABLE* FindTable(CDocTemplate* pDocTemplate);
    const OXACCELTABLE* FindTable(CDocTemplate* pDocTemplate) const;
    OXACCELTABLE* FindRemovedTable(CDocTemplate* pDocTemplate);
    const OXACCELTABLE* FindRemovedTable(CDocTemplate* pDocTemplate) const;

    // The registry value under the application's key; 0 when the
    // application keeps its settings in an INI file.
    BOOL SaveState(LPCTSTR lpszSubKey);
    BOOL LoadState(LPCTSTR lpszSubKey);

    // "Shift+Ctrl+Alt+" then the key's name; needs no frame.
    CString GetAccelKeyText(const ACCEL& accel) const;
    // The key combination a text names (command 0); FALSE when it names none.
    BOOL ParseAccelKeyText(LPCTSTR lpszText, ACCEL& accel) const;

    const std::vector<OXACCELTABLE>& GetTables() const { return m_tables; }
    const std::vector<HACCEL>& GetCreatedTables() const { return m_createdTables; }

protected:
    // Whether the frame, a template or a document's frame uses the handle.
    bool IsHandleInUse(HACCEL hAccel) const;
    // Destroys the handles this organizer made that nothing uses any more.
    void DestroyUnusedHandles();
    // The frame while its window object is still the one attached.
    CFrameWnd* LiveFrame() const;

    CFrameWnd* m_pFrameWnd = nullptr;
    HWND m_hWndFrame = nullptr;
    std::vector<OXACCELTABLE> m_tables;
    std::vector<HACCEL> m_createdTables;
    std::vector<OXACCELTABLE> m_removedTables;
};
