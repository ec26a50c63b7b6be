// The file types that hand a file to another program instead of opening a
// document: the type's command (a command line, or an extension whose
// registered command for the verb is used) is started with the file's path.
#pragma once

#include "app/templates/CEditorMultiDocTemplate.h"

// The program and the process command line a shell type starts for `path`.
// The program is the leading token of the command line (quoted, or up to the
// first space); only it is taken off. Each remaining argument has every
// "%1" replaced by the path, and every argument, the path among them, is
// quoted so that the started program receives it as one argument whatever
// it holds. False when the command line is blank.
bool BuildShellFileCommand(const CString& commandLine, const CString& path, CString& program,
                           CString& processCommandLine);

class CShellFileMultiDocTemplate : public CEditorMultiDocTemplate {
    DECLARE_DYNAMIC(CShellFileMultiDocTemplate)
public:
    // command: a command line, or an extension (".txt") whose registered
    // command for the verb is used; empty lets the shell open the file.
    // verb: "open" when empty. The type keeps the command where an editor
    // type keeps its handler folder and the verb as its document name.
    CShellFileMultiDocTemplate(LPCTSTR fileNewName, LPCTSTR filterName, LPCTSTR filterExt, LPCTSTR command,
                               LPCTSTR verb);

    BOOL IsUserDefinedType() const override { return TRUE; }
    // The type's "onOpenFile.script" may take the request over; otherwise
    // starts the program without waiting and without a shell. Never a document.
    CDocument* OpenFileDocument(LPCTSTR lpszPathName, BOOL bMakeVisible, BOOL bActivate, int nViewState) override;

    // The command line for the verb (the registered one for an extension).
    CString GetCommandLine() const;
    const CString& GetCommand() const { return m_strHandlerFolder; }
    CString GetVerb() const { return m_strDocName.IsEmpty() ? CString(u"open") : m_strDocName; }
};
