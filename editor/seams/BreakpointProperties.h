// How an editor view asks for the properties dialog of a breakpoint that a
// click in its margin found: the main window shows it and sets the handler
// when it is built into the program.
#pragma once

struct IDispatch;

using BreakpointPropertiesHandler = bool (*)(IDispatch* breakpoint);
void SetBreakpointPropertiesHandler(BreakpointPropertiesHandler handler);
// False when no handler is set or the dialog was not shown.
bool ShowBreakpointProperties(IDispatch* breakpoint);
