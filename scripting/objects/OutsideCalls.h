// What the Host members that reach outside the program do: start a
// program, have the desktop carry out a verb, ask the help engine, send a
// DDE command and post to an HTTP server. Each returns what the member
// answers; none raises.
#pragma once

#include "platform/base/CString.h"

#include <string>

// Starts the program detached from this one (no handles inherited, this
// process's environment and folder) with a writable copy of the command
// line; the handles are closed at once, and the child is still collected
// when it ends. True when it started.
bool ExecuteProgram(const CString& program, const CString& commandLine);

// Without a program the desktop carries out the verb on the target; with
// one, on the program with the target as its parameters. True when the
// desktop's answer is above 32.
bool ShellExecuteVerb(HWND owner, const CString& verb, const CString& target, const CString& program);

// "Keyword" (any case) asks for the key in the help file, "Contents" for
// its contents; any other command, or a help file that does not exist,
// answers false without asking.
bool ShowWinHelp(HWND owner, const CString& command, const CString& helpFile, const CString& key);
// Whether WinHelp was asked for anything, so that shut-down closes it.
extern bool g_usedWinHelp;

// The 8-bit form of a DDE command: the text through the default code
// page, with its terminating NUL.
std::string DdeCommandBytes(const CString& command);
// Connects to the service's topic and sends the command as an execute
// transaction (1000 ms). True once a conversation existed, whatever the
// transaction's outcome; `afterSend` runs after the transaction.
bool SendDdeCommand(const CString& service, const CString& topic, const CString& command,
                    void (*afterSend)() = nullptr);

// Posts the body (in the default code page) to the URL with the headers
// (each added when new) and reads the whole answer, however it arrives;
// the answer's bytes as text in the default code page for status 200, an
// empty text for any other status or when the request fails.
CString PostToHttpServer(const CString& headers, const CString& url, const CString& body);
