// The template of project (".pxv") and solution (".solution") files. It
// holds at most one document, the open project or the open solution, which
// has no frame and no view; each replaces the other. Opening one first saves
// and closes the one that is open; a failed save or a refused close keeps
// that one open, and it is the answer. A solution path whose file does not
// exist makes a new solution there.
#pragma once

#include "app/templates/CUserMultiDocTemplate.h"

class CProjectPackage;
class CWorkspaceDoc;

class CWorkspaceTemplate : public CUserMultiDocTemplate {
    DECLARE_DYNAMIC(CWorkspaceTemplate)
public:
    CWorkspaceTemplate();

    void AddDocument(CDocument* pDoc) override;
    void RemoveDocument(CDocument* pDoc) override;
    POSITION GetFirstDocPosition() const override;
    CDocument* GetNextDoc(POSITION& rPos) const override;
    CFrameWnd* CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther) override;
    void SetDefaultTitle(CDocument* pDocument) override;
    BOOL IsProjectTemplate() const override { return TRUE; }
    // A file of another type is never tried as a project: opening one would
    // first save and close the open project, then fail on the file's format.
    Confidence MatchDocType(LPCTSTR lpszPathName, CDocument*& rpDocMatch) override;
    CDocument* OpenFileDocument(LPCTSTR lpszPathName, BOOL bMakeVisible, BOOL bActivate, int nViewState) override;
    CDocument* OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible = TRUE) override;
    // Saves and closes the open project or solution before the program
    // ends; false (the program stays) when its save fails or its close is
    // refused.
    BOOL RunCloseScripts() override;

    // The open project or solution, or null.
    CDocument* GetCurrentDocument() const { return m_pCurrentDocument; }
    static bool IsSolutionPath(LPCTSTR path);

private:
    bool SaveAndCloseCurrent();
    CDocument* OpenSolution(const CString& path);

    CDocument* m_pCurrentDocument = nullptr;
};

// The package at an index of the open project's list; the framework's
// invalid-argument exception for an index outside it or without a project.
CProjectPackage* GetProjectItem(int index);
