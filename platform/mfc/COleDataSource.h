// COleDataSource: data offered by the program, as a data object for a drag
// (DoDragDrop) or for the clipboard (SetClipboard).
//
// CacheGlobalData and CacheData hand the data over (the source frees it);
// DelayRenderData offers a format made only when asked, by OnRenderGlobalData
// or OnRenderData. A taker gets a copy of a global block, so the source can
// be dragged from again. The data object's references are the source's own
// (InternalRelease on a source made with new deletes it at the last one).
#pragma once

#include "platform/com/oleidl.h"
#include "platform/mfc/CCmdTarget.h"
#include "platform/mfc/atltypes.h"

#include <memory>
#include <vector>

class COleDropSource;

class COleDataSource : public CCmdTarget {
    DECLARE_DYNAMIC(COleDataSource)
public:
    COleDataSource();
    ~COleDataSource() override;

    void CacheGlobalData(CLIPFORMAT cfFormat, HGLOBAL hGlobal, LPFORMATETC lpFormatEtc = nullptr);
    void CacheData(CLIPFORMAT cfFormat, LPSTGMEDIUM lpStgMedium, LPFORMATETC lpFormatEtc = nullptr);
    void DelayRenderData(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc = nullptr);
    void Empty();

    // The effect the target applied, DROPEFFECT_NONE when cancelled (or when
    // the button came up inside lpRectStartDrag: a click, not a drag).
    DROPEFFECT DoDragDrop(DWORD dwEffects = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK,
                          LPCRECT lpRectStartDrag = nullptr, COleDropSource* pDropSource = nullptr);
    // Puts every global-memory format on the clipboard (delayed ones made now).
    BOOL SetClipboard();

    IDataObject* GetInterface();

protected:
    virtual BOOL OnRenderGlobalData(LPFORMATETC lpFormatEtc, HGLOBAL* phGlobal);
    virtual BOOL OnRenderData(LPFORMATETC lpFormatEtc, LPSTGMEDIUM lpStgMedium);

private:
    friend class XDataObject;
    struct Entry {
        FORMATETC format;
        STGMEDIUM medium;  // TYMED_NULL when delayed
    };
    Entry* Find(const FORMATETC* f);
    HRESULT Render(FORMATETC* f, STGMEDIUM* m);

    std::vector<Entry> m_entries;
    class XDataObject;
    std::unique_ptr<XDataObject> m_xDataObject;
};
