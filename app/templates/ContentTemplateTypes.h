// The Dash types of content templates. Every editor type (".java") has two
// companions, made the first time a file asks for one: the type of its
// content-template files (".java-template") and the type of the documents a
// template produces (".java-document"). Both edit like their base type, are
// not offered to the user, and let the tag model recognise Dash markup.
//
// A Dash type is defined through the main window (UM_DEFINE_DOCUMENT_TYPE),
// configured from its base type and registered with the shell, all on the
// user-interface thread, which alone changes the document manager's list of
// types: a caller on another thread waits for the answer from there.
#pragma once

#include "platform/base/CString.h"

#include <functional>

class CDocTemplate;
class CExpressDocManager;
class CMapStringToPtr;

// True when the first "-template" in the text ends it (".java-template";
// not ".a-template-template").
bool EndsWithTemplateSuffix(LPCTSTR text);
// The text before a "-template" that ends it (first occurrence), or else
// before a "-document" that ends it. False, `base` unchanged, otherwise.
bool GetBaseTypeName(CString& base, LPCTSTR text);

// The Dash template (or Dash document) type of a base type: the type the
// manager knows for the base's extension + "-template" ("-document"), else a
// new one, defined through the main window, that takes the base's settings
// and keywords plus the "Dash" keywords and is registered with the shell.
// The base itself answers when it is not an editor type, has no extension
// of its own, when there is no main window or the program is closing, and
// when no type could be made. Any thread. `manager` null: the application's
// document manager.
CDocTemplate* GetDashTemplateDocTemplate(CDocTemplate* base, CExpressDocManager* manager = nullptr);
CDocTemplate* GetDashDocumentDocTemplate(CDocTemplate* base, CExpressDocManager* manager = nullptr);

// The shell's file-type name of an extension given without its dot: the
// default value of HKEY_CLASSES_ROOT\.<extension> when it is set, else the
// extension followed by "file".
CString GetShellFileTypeName(LPCTSTR extension);
// Registers the extension (without its dot) under HKEY_CLASSES_ROOT: the
// extension's file-type name, that name's description and open command (the
// program with the file) and, on the desktop, the program offered for the
// extension's MIME type. An existing file-type name is kept. Failed writes
// are ignored.
void RegisterShellOpenCommand(LPCTSTR extension, LPCTSTR description);
// The file-type name's DefaultIcon: the program's executable and the Dash
// types' icon resource, "<executable>,-317".
void RegisterShellIcon(LPCTSTR extension);

// Adds the keywords of the "Dash" keyword folder to a new Dash type's map.
// The editor installs it (its keyword files); without it a Dash type has
// only its base type's keywords.
using DashKeywordLoader = std::function<void(CMapStringToPtr& keywords)>;
void SetDashKeywordLoader(DashKeywordLoader loader);
