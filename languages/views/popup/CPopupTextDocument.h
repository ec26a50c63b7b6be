// The document of a popup text editor: a piece of a page's text edited
// with the language support of a document type. It has no file; its edits
// make the page's document (the owner's) modified once the popup has been
// filled.
#pragma once

#include "editor/document/CSourceDoc.h"

class CDocTemplate;
class CWebEdit;

class CPopupTextDocument : public CSourceDoc {
    DECLARE_DYNAMIC(CPopupTextDocument)
public:
    // `readOnly` is the opener's option value: the text may only be read.
    CPopupTextDocument(CDocTemplate* docTemplate, BOOL readOnly, CWebEdit* owner);

    // Setting the mark also marks the owner's document, once the notify
    // flag is on.
    void SetModifiedFlag(BOOL modified = TRUE) override;
    // Leaves its template and closes as a source document does.
    void OnCloseDocument() override;
    // Never asks: a changed text went to the page's save callback, and
    // there is no file to save it to.
    BOOL SaveModified() override { return TRUE; }
    // Nothing is stored: the page keeps the text.
    void Serialize(CArchive&) override {}

    CWebEdit* m_pOwner = nullptr;
    HWND m_hwndOwner = nullptr;
    BOOL m_bNotify = FALSE;

private:
    CWebEdit* LiveOwner() const;
};
