/*
 * Turns each request into calls on a system service and reduces the outcome to a bool or a text.
 * The functions work independently, except that SendDdeCommand takes its bytes from
 * DdeCommandBytes. Handles and connections are opened and released within one call; what outlives
 * a call is g_usedWinHelp. DDE commands and HTTP bodies leave as 8-bit text through
 * WideToNewMultiByte, while the other calls pass wide text.
 */
#include "scripting/objects/OutsideCalls.h"

#include "app/shared/CodePages.h"
#include "platform/base/codepage.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/base/handle.h"
#include "platform/base/process.h"
#include "platform/base/shellexec.h"
#include "platform/mfc/CInternetException.h"
#include "platform/net/afxinet.h"
#include "platform/win/ddeml.h"
#include "platform/win/winhelp.h"

#include <memory>
#include <vector>

bool g_usedWinHelp = false;

bool ExecuteProgram(const CString& program, const CString& commandLine)
{
    // The system reads the name only up to its first NUL, so a name holding one would start a
    // different program from the one given.
    if (program.View().find(u'\0') != std::u16string_view::npos) return false;
    std::u16string line(commandLine.View());
    line.push_back(u'\0');
    STARTUPINFO startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = 1; // shown normally
    PROCESS_INFORMATION info{};
    // With a null program name the system takes the program from the first word of the command
    // line.
    if (!CreateProcess(program.IsEmpty() ? nullptr : program.GetString(), line.data(), nullptr, nullptr, FALSE,
                       DETACHED_PROCESS, nullptr, nullptr, &startup, &info))
        return false;
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return true;
}

bool ShellExecuteVerb(HWND owner, const CString& verb, const CString& target, const CString& program)
{
    for (const CString* text : {&verb, &target, &program})
        if (text->View().find(u'\0') != std::u16string_view::npos) return false;
    HINSTANCE answer = program.IsEmpty()
                           ? ShellExecute(owner, verb.GetString(), target.GetString(), nullptr, nullptr, 1)
                           : ShellExecute(owner, verb.GetString(), program.GetString(), target.GetString(), nullptr, 1);
    // The answer is a handle in type only: values up to 32 are error codes, so 2 (file not found)
    // gives false and 33 gives true.
    return reinterpret_cast<INT_PTR>(answer) > 32;
}

bool ShowWinHelp(HWND owner, const CString& command, const CString& helpFile, const CString& key)
{
    if (helpFile.IsEmpty() || GetFileAttributes(helpFile.GetString()) == INVALID_FILE_ATTRIBUTES) return false;
    BOOL result = FALSE;
    if (command.CompareNoCase(u"Keyword") == 0) {
        // Set before the call, so it is true even when WinHelp then fails.
        g_usedWinHelp = true;
        result = WinHelp(owner, helpFile.GetString(), HELP_KEY, reinterpret_cast<ULONG_PTR>(key.GetString()));
    } else if (command.CompareNoCase(u"Contents") == 0) {
        g_usedWinHelp = true;
        result = WinHelp(owner, helpFile.GetString(), HELP_FINDER, 0);
    }
    return result != FALSE;
}

std::string DdeCommandBytes(const CString& command)
{
    // Through the code page, not the low byte of each character, so that
    // text outside ASCII reaches the server as the server's 8-bit text.
    std::string bytes = WideToNewMultiByte(command.GetString(), command.GetLength());
    // Pushed as a character so that size() counts it: "[Open]" gives 7 bytes, and the NUL travels
    // with the command.
    bytes.push_back('\0');
    return bytes;
}

namespace {
HDDEDATA AcknowledgeAdvise(UINT type, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR)
{
    return type == XTYP_ADVDATA ? reinterpret_cast<HDDEDATA>(static_cast<ULONG_PTR>(DDE_FACK)) : nullptr;
}
} // namespace

bool SendDdeCommand(const CString& service, const CString& topic, const CString& command, void (*afterSend)())
{
    // Must be 0 going in: another value would be taken for an instance that already exists.
    DWORD instance = 0;
    if (DdeInitialize(&instance, AcknowledgeAdvise, APPCMD_CLIENTONLY, 0) != DMLERR_NO_ERROR) return false;
    HSZ serviceHandle = DdeCreateStringHandle(instance, service.GetString(), CP_WINUNICODE);
    HSZ topicHandle = DdeCreateStringHandle(instance, topic.GetString(), CP_WINUNICODE);
    HCONV conversation = DdeConnect(instance, serviceHandle, topicHandle, nullptr);
    if (conversation) {
        std::string bytes = DdeCommandBytes(command);
        HDDEDATA data = DdeCreateDataHandle(instance, reinterpret_cast<LPBYTE>(bytes.data()), DWORD(bytes.size()), 0,
                                            nullptr, 1 /* CF_TEXT */, 0);
        DWORD result = 0;
        // The length -1 says that the first argument is a data handle, not a pointer to bytes. The
        // call waits for the server, so afterSend runs once it has answered or the time is up.
        HDDEDATA answer = DdeClientTransaction(reinterpret_cast<LPBYTE>(data), DWORD(-1), conversation, nullptr,
                                               1, XTYP_EXECUTE, 1000, &result);
        if (afterSend) afterSend();
        if (answer) DdeFreeDataHandle(answer);
        DdeFreeDataHandle(data);
        DdeDisconnect(conversation);
    }
    if (serviceHandle) DdeFreeStringHandle(instance, serviceHandle);
    if (topicHandle) DdeFreeStringHandle(instance, topicHandle);
    DdeUninitialize(instance);
    // The conversation is closed by now; its value only tells whether the connect succeeded.
    return conversation != nullptr;
}

CString PostToHttpServer(const CString& headers, const CString& url, const CString& body)
{
    DWORD service = 0;
    CString server, object;
    INTERNET_PORT port = 0;
    if (!AfxParseURL(url.GetString(), service, server, object, port) && service != AFX_INET_SERVICE_HTTP) {
        // Not a URL the parser knows; the request is still tried, and fails
        // at once without a server.
    }
    if (server.IsEmpty()) return CString();
    std::string result;
    try {
        // Declared before the connection and the file, so it is destroyed after them, also when an
        // exception leaves the block.
        CInternetSession session(nullptr, 1, PRE_CONFIG_INTERNET_ACCESS);
        std::unique_ptr<CHttpConnection> connection(
            session.GetHttpConnection(server.GetString(), service == AFX_INET_SERVICE_HTTPS ? INTERNET_FLAG_SECURE : 0,
                                      port));
        std::unique_ptr<CHttpFile> file(connection->OpenRequest(CHttpConnection::HTTP_VERB_POST, object.GetString(),
                                                                nullptr, 1, nullptr, nullptr,
                                                                INTERNET_FLAG_EXISTING_CONNECT |
                                                                    INTERNET_FLAG_NO_CACHE_WRITE));
        if (!headers.IsEmpty()) file->AddRequestHeaders(headers.GetString(), HTTP_ADDREQ_FLAG_ADD_IF_NEW);
        std::string bytes = WideToNewMultiByte(body.GetString(), body.GetLength());
        // The length announced counts the converted bytes, not the characters, and Write must
        // deliver just that many before EndRequest.
        file->SendRequestEx(DWORD(bytes.size()));
        if (!bytes.empty()) file->Write(bytes.data(), UINT(bytes.size()));
        file->EndRequest();
        DWORD status = 0;
        if (file->QueryInfoStatusCode(status) && status == 200) {
            // The whole answer: a slow server sends it in pieces.
            std::vector<char> buffer(64 * 1024);
            for (;;) {
                // A read may return less than the buffer holds, so only 0 ends the loop. 150000
                // bytes take at least three reads: 65536, 65536 and 18928.
                UINT n = file->Read(buffer.data(), UINT(buffer.size()));
                if (n == 0) break;
                result.append(buffer.data(), n);
            }
        }
        file->Close();
        connection->Close();
    } catch (CException* e) {
        // MFC throws its exceptions by pointer, and the catcher must delete them. Bytes already
        // read are dropped, so a broken answer is never returned in part.
        e->Delete();
        return CString();
    }
    // Converted once as a whole, since a read may end in the middle of a multi-byte character.
    return MultiByteToNewWide(result.data(), int(result.size()));
}
