/*
 * Gives scripts an FTP client: Open stores the address, log-on and proxy values, then builds a
 * session and a connection on it. The folder, file and command members use that connection on the
 * calling thread and first check that it exists. GetFile and PutFile can do the same, but by
 * default they copy the stored values into a job whose thread makes a connection of its own. The
 * connection was made from the session, so wherever both are closed the connection goes first.
 */
#include "projects/ftp/CXftp.h"

#include "projects/ftp/CFTPInternetSession.h"
#include "projects/ftp/FtpErrorText.h"
#include "projects/ftp/FtpTransferJob.h"

#include "app/shared/CXList.h"
#include "app/shared/NamedFolders.h"
#include "app/shared/OutputLines.h"
#include "app/shared/PathRoutines.h"
#include "app/shared/ScriptMemberTables.h"
#include "app/shared/ScriptParams.h"
#include "app/shell/GlobalObjects.h"
#include "platform/base/file.h"
#include "platform/mfc/CInternetException.h"
#include "platform/net/CFtpConnection.h"
#include "platform/net/CFtpFileFind.h"

#include <limits>
#include <memory>

IMPLEMENT_DYNAMIC(CXftp, CCmdTarget)

BEGIN_DISPATCH_MAP(CXftp, CCmdTarget)
    DISP_PROPERTY_EX(CXftp, "type", GetType, SetNotSupported, VT_BSTR)
    DISP_FUNCTION(CXftp, "close", Close, VT_VARIANT, VTS_NONE)
    DISP_FUNCTION_OPTIONAL(CXftp, "open", Open, VT_VARIANT,
                           VTS_BSTR VTS_VARIANT VTS_VARIANT VTS_VARIANT VTS_VARIANT VTS_VARIANT VTS_VARIANT, 6)
    DISP_FUNCTION(CXftp, "setDirectory", SetDirectory, VT_BOOL, VTS_BSTR)
    DISP_FUNCTION(CXftp, "getDirectory", GetDirectory, VT_BSTR, VTS_NONE)
    DISP_FUNCTION(CXftp, "createDirectory", CreateDirectory, VT_BOOL, VTS_BSTR)
    DISP_FUNCTION(CXftp, "rename", Rename, VT_BOOL, VTS_BSTR VTS_BSTR)
    DISP_FUNCTION(CXftp, "removeFile", RemoveFile, VT_BOOL, VTS_BSTR)
    DISP_FUNCTION(CXftp, "removeDirectory", RemoveDirectory, VT_BOOL, VTS_BSTR)
    DISP_FUNCTION(CXftp, "findItems", FindItems, VT_VARIANT, VTS_BSTR)
    DISP_FUNCTION(CXftp, "getLength", GetLength, VT_VARIANT, VTS_BSTR)
    DISP_FUNCTION_OPTIONAL(CXftp, "getFile", GetFile, VT_BOOL,
                           VTS_BSTR VTS_BSTR VTS_VARIANT VTS_VARIANT VTS_VARIANT, 3)
    DISP_FUNCTION_OPTIONAL(CXftp, "putFile", PutFile, VT_BOOL, VTS_BSTR VTS_BSTR VTS_VARIANT VTS_VARIANT, 2)
    // command has the dispatch id 14; its second parameter may be left out.
    t_.Method(vesk::afx::DispName("command"), 14, VT_BSTR,
              vesk::afx::WithOptionalTail(vesk::afx::DispParams(VTS_BSTR VTS_VARIANT), 1),
              vesk::afx::DispMethod<ThisClass>(&ThisClass::Command));
END_DISPATCH_MAP()

namespace {

// A null text becomes an empty string, so the members can pass on script arguments without
// checking them.
CString Text(LPCTSTR text) { return text ? CString(text) : CString(); }

VARIANT Empty()
{
    VARIANT v;
    VariantInit(&v);
    return v;
}

VARIANT Bool(bool flag)
{
    VARIANT v;
    VariantInit(&v);
    SetVariantBool(v, flag);
    return v;
}

} // namespace

CXftp::CXftp(LPCTSTR eventScript) : m_agent(kAppName), m_eventScript(Text(eventScript)) { EnableAutomation(); }

CXftp::~CXftp()
{
    CloseConnection();
    CloseSession();
}

// Does nothing without a connection and clears the pointer afterwards, so Close, Open and the
// destructor may call it in any order and more than once. The null pointer is also what the other
// members test for a closed object.
void CXftp::CloseConnection()
{
    if (!m_connection) return;
    m_connection->Close();
    delete m_connection;
    m_connection = nullptr;
}

void CXftp::CloseSession()
{
    if (!m_session) return;
    m_session->Close();
    delete m_session;
    m_session = nullptr;
}

BSTR CXftp::GetType() { return AllocBstr(u"FTP"); }

// Ends the connection but keeps the session, which lives on until the next Open or the destructor.
VARIANT CXftp::Close()
{
    CloseConnection();
    return Empty();
}

VARIANT CXftp::Open(LPCTSTR address, const VARIANT& user, const VARIANT& password, const VARIANT& port,
                    const VARIANT& proxyName, const VARIANT& proxyBypass, const VARIANT&)
{
    // A second open replaces the first connection; nothing is left behind.
    CloseConnection();
    CloseSession();
    m_address = Text(address);
    m_user = StringFromVariant(user, u"anonymous").c_str();
    m_password = StringFromVariant(password, u"").c_str();
    // Just the low 16 bits are kept, so 65557 becomes 21. A port left out gives 0, which WinINet
    // takes as the default port of the service.
    m_port = static_cast<unsigned short>(VariantToInt(port, 0) & 0xFFFF);
    m_proxyName = StringFromVariant(proxyName, u"").c_str();
    m_proxyBypass = StringFromVariant(proxyBypass, u"").c_str();

    // If the session's constructor throws, m_session is still null and CloseSession does nothing.
    // If the log-on throws, the session exists already and must be closed here, leaving the object
    // as it was before any Open.
    try {
        m_session = new CFTPInternetSession(m_agent, 1, INTERNET_OPEN_TYPE_PRECONFIG, m_proxyName, m_proxyBypass, 0);
        m_connection = m_session->GetFtpConnection(m_address, m_user, m_password, m_port, TRUE);
    } catch (CInternetException* e) {
        // The message is made before the exception is deleted and the session closed, while the
        // error code and the server's last reply still belong to this failure.
        const CString message = FtpErrorText::ForLastFailure(FtpErrorText::Style::ScriptOpen, e->m_dwError, m_user);
        e->Delete();
        CloseSession();
        WriteOutput(message, -1);
        return Bool(false);
    }
    return Bool(m_connection != nullptr);
}

BOOL CXftp::SetDirectory(LPCTSTR folder) { return m_connection && m_connection->SetCurrentDirectory(Text(folder)); }

BSTR CXftp::GetDirectory()
{
    CString folder;
    if (m_connection) m_connection->GetCurrentDirectory(folder);
    return AllocBstr(folder.View());
}

BOOL CXftp::CreateDirectory(LPCTSTR folder) { return m_connection && m_connection->CreateDirectory(Text(folder)); }

BOOL CXftp::Rename(LPCTSTR existing, LPCTSTR newName)
{
    return m_connection && m_connection->Rename(Text(existing), Text(newName));
}

BOOL CXftp::RemoveFile(LPCTSTR file) { return m_connection && m_connection->Remove(Text(file)); }

BOOL CXftp::RemoveDirectory(LPCTSTR folder) { return m_connection && m_connection->RemoveDirectory(Text(folder)); }

// Answers a list object with the URL of each match. An open connection without matches gives an
// empty list, while a closed object gives an empty VARIANT.
VARIANT CXftp::FindItems(LPCTSTR pattern)
{
    if (!m_connection) return Empty();
    auto* list = new CXList;
    CFtpFileFind find(m_connection);
    for (BOOL more = find.FindFile(Text(pattern), INTERNET_FLAG_RELOAD); more;) {
        // FindNextFile makes an entry current and tells whether another follows, so the entry is
        // read even when the answer is FALSE. With two matches the first call gives TRUE and the
        // second FALSE, and both are added.
        more = find.FindNextFile();
        list->AddString(find.GetFileURL());
    }
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_DISPATCH;
    // FALSE asks for the interface without a further AddRef, so the reference from the list's
    // creation passes to the script, whose release frees the list.
    v.pdispVal = list->GetIDispatch(FALSE); // its one reference
    return v;
}

// Adds up the sizes of all matches, so a pattern with wildcards gives a total. No match and a
// closed object both answer 0.
VARIANT CXftp::GetLength(LPCTSTR pattern)
{
    VARIANT v;
    VariantInit(&v);
    uint64_t total = 0;
    if (m_connection) {
        CFtpFileFind find(m_connection);
        for (BOOL more = find.FindFile(Text(pattern), INTERNET_FLAG_RELOAD); more;) {
            more = find.FindNextFile();
            total += find.GetLength();
        }
    }
    // A sum past the 32-bit range is answered as a number, not wrapped.
    if (total <= uint64_t(std::numeric_limits<LONG>::max())) {
        v.vt = VT_I4;
        v.lVal = LONG(total);
    } else {
        v.vt = VT_R8;
        v.dblVal = double(total);
    }
    return v;
}

// After the expansion, a path that starts with two slashes of either kind, such as \\server\share,
// is replaced by its drive-based form if there is one; otherwise it stays as it is. The length
// test comes first so that both characters exist when they are read.
CString CXftp::LocalPath(LPCTSTR path)
{
    CString local = ExpandNamedPath(Text(path), 0);
    if (local.GetLength() >= 2 && (local[0] == u'\\' || local[0] == u'/') && (local[1] == u'\\' || local[1] == u'/')) {
        CString mapped;
        if (MapToDriveBasedPath(local, mapped)) local = mapped;
    }
    return local;
}

// The job gets copies of all it needs, so its thread never reaches back into this object, which
// the script may reopen or release meanwhile. Callers must have checked m_connection, as it is
// used here without a test.
void CXftp::StartTransfer(bool download, const CString& remote, const CString& local, bool failIfExists, bool binary)
{
    auto job = std::make_unique<FtpTransferJob>();
    job->address = m_address;
    job->user = m_user;
    job->password = m_password;
    job->port = m_port;
    job->agent = m_agent;
    job->proxyName = m_proxyName;
    job->proxyBypass = m_proxyBypass;
    job->eventScript = m_eventScript;
    job->download = download;
    job->remoteName = remote;
    job->localPath = local;
    job->failIfExists = download && failIfExists;
    job->binary = binary;
    // The new connection starts in the server's log-on folder, so the current one is passed along
    // to keep relative remote names valid.
    m_connection->GetCurrentDirectory(job->remoteFolder);
    StartFtpScriptTransfer(std::move(job));
}

// Arguments left out mean fail if the local file exists, binary, and in the background. A
// background call returns FALSE even though the transfer was started; its outcome reaches the
// event script, so FALSE is a failure only when background is false.
BOOL CXftp::GetFile(LPCTSTR remote, LPCTSTR local, const VARIANT& failIfExists, const VARIANT& binary,
                    const VARIANT& background)
{
    if (!m_connection) return FALSE;
    const CString path = LocalPath(local);
    const bool fail = VariantToBool(failIfExists, true);
    const bool bin = VariantToBool(binary, true);
    if (!VariantToBool(background, true))
        return m_connection->GetFile(Text(remote), path, fail, FILE_ATTRIBUTE_NORMAL,
                                     bin ? FTP_TRANSFER_TYPE_BINARY : FTP_TRANSFER_TYPE_ASCII, 1);
    StartTransfer(true, Text(remote), path, fail, bin);
    return FALSE;
}

// Takes the local name first, the reverse of GetFile, and has no option for an existing target. As
// there, a background call returns FALSE once the transfer is started.
BOOL CXftp::PutFile(LPCTSTR local, LPCTSTR remote, const VARIANT& binary, const VARIANT& background)
{
    if (!m_connection) return FALSE;
    const CString path = LocalPath(local);
    const bool bin = VariantToBool(binary, true);
    if (!VariantToBool(background, true))
        return m_connection->PutFile(path, Text(remote), bin ? FTP_TRANSFER_TYPE_BINARY : FTP_TRANSFER_TYPE_ASCII, 1);
    StartTransfer(false, Text(remote), path, false, bin);
    return FALSE;
}

// Answers the server's reply as text, and failures come back as text too, so no internet exception
// leaves this method.
BSTR CXftp::Command(LPCTSTR command, const VARIANT&)
{
    if (!m_connection) return AllocBstr(u"");
    CString text;
    try {
        m_connection->Command(Text(command));
        CString response;
        const DWORD code = CFTPInternetSession::LastResponse(response);
        text.Format(u"Result %u - %s", unsigned(code), response.GetString());
    } catch (CInternetException* e) {
        if (e->m_dwError == ERROR_INTERNET_CANNOT_CONNECT) {
            text = u"Cannot connect";
        } else {
            CString response;
            const DWORD code = CFTPInternetSession::LastResponse(response);
            // A failed command reads "Error" when the reply has fewer than 260 characters and
            // "Result" from 260 on, so a script cannot take "Result" as proof of success.
            text.Format(response.GetLength() < FtpErrorText::kFirstFetch ? u"Error %u - %s" : u"Result %u - %s",
                        unsigned(code), response.GetString());
        }
        e->Delete();
    }
    return AllocBstr(text.View());
}
