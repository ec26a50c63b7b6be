// COleDataObject: the program's view of data offered to it, by a drag (the
// drop target's handlers get one) or by the clipboard (AttachClipboard).
#pragma once

#include "platform/com/oleidl.h"

class COleDataObject {
public:
    COleDataObject() = default;
    ~COleDataObject();
    COleDataObject(const COleDataObject&) = delete;
    COleDataObject& operator=(const COleDataObject&) = delete;

    void Attach(LPDATAOBJECT lpDataObject, BOOL bAutoRelease = TRUE);
    LPDATAOBJECT Detach();
    void Release();
    // Reads the clipboard's formats from now on.
    BOOL AttachClipboard();

    // Walks the formats offered: BeginEnumFormats starts over, each
    // GetNextFormat fills one in and answers FALSE after the last.
    void BeginEnumFormats();
    BOOL GetNextFormat(LPFORMATETC lpFormatEtc);

    BOOL IsDataAvailable(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc = nullptr);
    BOOL GetData(CLIPFORMAT cfFormat, LPSTGMEDIUM lpStgMedium, LPFORMATETC lpFormatEtc = nullptr);
    // A global block the caller owns (GlobalFree), or NULL.
    HGLOBAL GetGlobalData(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc = nullptr);

    LPDATAOBJECT m_lpDataObject = nullptr;
    BOOL m_bAutoRelease = TRUE;
    BOOL m_bClipboard = FALSE;

private:
    void EndEnumFormats();
    IEnumFORMATETC* m_lpEnumerator = nullptr;
    UINT m_nClipboardFormat = 0;  // the last clipboard format handed out
};
