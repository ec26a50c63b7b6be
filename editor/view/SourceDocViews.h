// Finding, activating and positioning the editor view of a source document:
// what a search result, an error line or a script's request uses to show a
// place in a document.
//
// The view chosen for a document is the main window's active editor view
// when it shows the document, else the document's first view.
#pragma once

#include "editor/lines/TextPosition.h"
#include "platform/base/windef.h"

class CDocument;
class CFrameWnd;
class CSourceDoc;
class CView;

// The active view of the main window's active child frame; null without a
// main window, an active child frame or when the child's window is gone.
CView* GetActiveEditorView();
// The view to show a document in, or null when it has none.
CView* ChooseDocumentView(CDocument* doc);

// A document mirroring another passes the request on. With `activate` the
// main window brings the view to the front (UM_ACTIVATE_EDITOR with `frame`
// and the view); a source editor view then goes to `line` (from 1) when it
// is 0 or more. Nothing happens for a document without views.
void GoToLineInView(CSourceDoc* doc, int line, CFrameWnd* frame, BOOL activate);
// Brings the view to the front and, when both lines are 0 or more, selects
// between (line, display column) pairs, lines from 1 and columns from 0.
void SelectRangeInView(CSourceDoc* doc, CFrameWnd* frame, int startLine, int startColumn, int endLine,
                       int endColumn);
// Brings the view to the front and selects from one document position to
// another (0-based); the caret alone when the second is not after the first.
void ActivateEditorAtLine(CSourceDoc* doc, CFrameWnd* frame, TextPosition from, TextPosition to);
