#include "scriptobjects/data/CXFindFile.h"

#include "app/shared/ScriptParams.h"
#include "app/shared/SharedUtilities.h"
#include "platform/base/file.h"
#include "scriptobjects/data/CXFile.h"

IMPLEMENT_DYNAMIC(CXFindFile, CCmdTarget)

BEGIN_DISPATCH_MAP(CXFindFile, CCmdTarget)
    DISP_PROPERTY_EX(CXFindFile, "type", GetType, SetNotSupported, VT_BSTR)
    DISP_FUNCTION(CXFindFile, "getFile", GetFile, VT_VARIANT, VTS_NONE)
END_DISPATCH_MAP()

CXFindFile::CXFindFile() { EnableAutomation(); }

CXFindFile::~CXFindFile()
{
    if (m_hFind != INVALID_HANDLE_VALUE) ::FindClose(m_hFind);
}

bool CXFindFile::Passes() const
{
    const CString name = m_data.cFileName;
    if (name == u"." || name == u"..") return false;
    if (m_data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return m_bIncludeFolders;
    return MatchWildcard(name, m_strPattern, false);
}

CXFindFile* CXFindFile::FindFirst(LPCTSTR folder, LPCTSTR pattern, bool includeFolders)
{
    auto* find = new CXFindFile;
    find->m_strFolder = folder ? folder : u"";
    const int length = find->m_strFolder.GetLength();
    if (length > 1 && (find->m_strFolder[length - 1] == u'\\' || find->m_strFolder[length - 1] == u'/'))
        find->m_strFolder = find->m_strFolder.Left(length - 1);
    find->m_strPattern = pattern && *pattern ? pattern : u"*";
    find->m_bIncludeFolders = includeFolders;
    find->m_hFind = ::FindFirstFile(find->m_strFolder + u"/*.*", &find->m_data);
    if (find->m_hFind != INVALID_HANDLE_VALUE && (find->Passes() || find->FindNext())) return find;
    find->ExternalRelease();
    return nullptr;
}

bool CXFindFile::FindNext()
{
    if (m_hFind == INVALID_HANDLE_VALUE) return false;
    while (::FindNextFile(m_hFind, &m_data))
        if (Passes()) return true;
    return false;
}

BSTR CXFindFile::GetType()
{
    g_pLastTypedObject = this;
    return AllocBstr(u"FindFile");
}

VARIANT CXFindFile::GetFile()
{
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_DISPATCH;
    v.pdispVal = (new CXFile(m_strFolder + u"/" + m_data.cFileName))->GetIDispatch(FALSE);
    return v;
}
