// CDocTemplate: what makes a kind of document — its document, frame and
// view classes and its doc strings.
//
// The doc string is seven fields separated by '\n': window title, document
// name (base of untitled names), the name in File New's list, the filter
// name, the filter extension(s) (".txt;.text"), the file type id and the
// file type name. MatchDocType rates a path: yesAlreadyOpen when one of the
// template's documents has it, yesAttemptNative when its extension is the
// template's, yesAttemptForeign otherwise; the document manager opens a
// file with the template that rates it highest.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/collections.h"
#include "platform/mfc/CCmdTarget.h"

class CDocument;
class CFrameWnd;

class CDocTemplate : public CCmdTarget {
    DECLARE_DYNAMIC(CDocTemplate)
protected:
    CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass, CRuntimeClass* pViewClass);

public:
    ~CDocTemplate() override;

    enum DocStringIndex { windowTitle, docName, fileNewName, filterName, filterExt, regFileTypeId, regFileTypeName };
    virtual BOOL GetDocString(CString& rString, enum DocStringIndex index) const;

    enum Confidence {
        noAttempt,
        maybeAttemptForeign,
        maybeAttemptNative,
        yesAttemptForeign,
        yesAttemptNative,
        yesAlreadyOpen
    };
    virtual Confidence MatchDocType(LPCTSTR lpszPathName, CDocument*& rpDocMatch);

    virtual void LoadTemplate();
    virtual POSITION GetFirstDocPosition() const = 0;
    virtual CDocument* GetNextDoc(POSITION& rPos) const = 0;
    virtual void AddDocument(CDocument* pDoc);
    virtual void RemoveDocument(CDocument* pDoc);

    virtual CDocument* CreateNewDocument();
    virtual CFrameWnd* CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther);
    // The frame of CreateNewFrame loaded with another style (a template that
    // makes hidden, disabled frames for documents opened out of sight).
    CFrameWnd* CreateNewFrameWithStyle(CDocument* pDoc, CFrameWnd* pOther, DWORD dwStyle);
    virtual void InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible = TRUE);
    virtual BOOL SaveAllModified();
    virtual void CloseAllDocuments(BOOL bEndSession);
    virtual CDocument* OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible = TRUE) = 0;
    virtual void SetDefaultTitle(CDocument* pDocument) = 0;
    virtual void OnIdle();

    UINT m_nIDResource;
    CRuntimeClass* m_pDocClass;
    CRuntimeClass* m_pFrameClass;
    CRuntimeClass* m_pViewClass;
    CString m_strDocStrings;
    BOOL m_bAutoDelete = TRUE;
    HMENU m_hMenuShared = nullptr;
    HACCEL m_hAccelTable = nullptr;
};

// The field of a '\n'-separated string; FALSE when there are fewer fields.
BOOL AfxExtractSubString(CString& rString, LPCTSTR lpszFullString, int iSubString, TCHAR chSep = u'\n');
// Whether two paths name the same file (case-insensitively, either separator;
// the same file by identity when both exist).
BOOL AfxComparePath(LPCTSTR lpszPath1, LPCTSTR lpszPath2);
CString AfxFullPath(LPCTSTR lpszFileIn);
