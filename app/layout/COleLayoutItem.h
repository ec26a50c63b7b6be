// One embedded object of a layout document: the object (a COM object that
// a layout script created), where the view shows it, and the state of its
// activation. The item keeps the object's own data in the document's file:
// the object's class and what it writes through IPersistStream(Init).
//
// An item whose class cannot be created when the file is read keeps the
// stored data as it was, so saving the document again loses nothing.
#pragma once

#include "platform/base/CObject.h"
#include "platform/base/windef.h"

#include <vector>

struct IUnknown;
class CArchive;
class CView;
class COleLayoutDoc;
class COleLayoutEdit;

class COleLayoutItem : public CObject {
    DECLARE_SERIAL(COleLayoutItem)
public:
    // The states an item passes through while its object is activated.
    enum ItemState { emptyState = 0, loadedState = 1, openState = 2, activeState = 3, activeUIState = 4 };
    // What OnChange reports.
    enum Notification { changed = 0, saved = 1, closed = 2, renamed = 3, changedState = 4, changedAspect = 5 };
    // The verbs the layout uses.
    static constexpr LONG kVerbShow = -1;
    static constexpr LONG kVerbHide = -3;
    static constexpr LONG kVerbInPlaceActivate = -5;
    // The object draws itself without being activated, and is hidden when
    // its user interface goes.
    static constexpr DWORD kMiscInsideOut = 0x80;

    COleLayoutItem();
    explicit COleLayoutItem(COleLayoutDoc* pDocument);
    ~COleLayoutItem() override;

    // Binds the item to an existing object (one reference taken); false
    // for no object.
    BOOL Attach(IUnknown* pObject, DWORD dwItemNumber);
    IUnknown* GetObject() const { return m_pObject; }
    COleLayoutDoc* GetDocument() const { return m_pDocument; }
    void SetDocument(COleLayoutDoc* pDocument) { m_pDocument = pDocument; }
    DWORD GetItemNumber() const { return m_dwItemNumber; }
    ItemState GetItemState() const { return m_nItemState; }

    const RECT& GetRect() const { return m_rect; }
    void SetRect(const RECT& rect) { m_rect = rect; }

    // Carries a verb out on the object in the view. No object server runs
    // here: the verb changes the item's state and is remembered.
    void DoVerb(LONG nVerb, CView* pView);
    LONG GetLastVerb() const { return m_nLastVerb; }
    void ForgetView(COleLayoutEdit* pView);
    CView* GetActiveView() const { return m_pActiveView; }

    virtual void OnChange(int nCode, DWORD dwParam);
    virtual void OnDeactivateUI(BOOL bUndoable);
    virtual BOOL OnChangeItemPosition(const RECT& rectPos);
    virtual void OnActivate() {}

    void Serialize(CArchive& ar) override;

    COleLayoutEdit* m_pView = nullptr;
    DWORD m_dwMiscStatus = 0;

private:
    void Release();
    // The object's class and persisted data; false when there is no object
    // or it does not persist itself. A failed save throws.
    bool SaveObjectData(CLSID& clsid, std::vector<BYTE>& data) const;
    // Creates an object of the stored class and loads the stored data.
    void RecreateObject();

    COleLayoutDoc* m_pDocument = nullptr;
    IUnknown* m_pObject = nullptr;
    DWORD m_dwItemNumber = 0;
    ItemState m_nItemState = emptyState;
    RECT m_rect{};
    LONG m_nLastVerb = 0;
    CView* m_pActiveView = nullptr;
    // What was read for an object that could not be made again.
    CLSID m_storedClass{};
    std::vector<BYTE> m_storedData;
};
