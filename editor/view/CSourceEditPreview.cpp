// Preview pages: a view configured to follow a linked source document,
// either through an OnPreview script or through a preview file beside the
// source file, refreshed when its page becomes active and saved with it.
#include "editor/view/CSourceEdit.h"

#include "app/shared/EventScripts.h"
#include "app/shared/NamedFolders.h"
#include "app/shared/PathRoutines.h"
#include "editor/document/CSourceDoc.h"

#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/com/ComPtr.h"

namespace {

bool FileExists(const CString& path)
{
    DWORD attributes = ::GetFileAttributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Keeps a preview operation from starting another one through the hints
// and messages it causes.
class BusyScope {
public:
    explicit BusyScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~BusyScope() { flag_ = false; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    bool& flag_;
};

} // namespace

void CSourceEdit::SetPreviewInfo(LPCTSTR tabName, LPCTSTR previewScript, bool editable, CEditorsDoc* linked,
                                 LPCTSTR previewExtension)
{
    m_strTabName = tabName ? tabName : u"";
    m_strPreviewScript = previewScript ? previewScript : u"";
    if (!m_strPreviewScript.IsEmpty()) ResolveScriptPath(m_strPreviewScript);
    if (auto* doc = dynamic_cast<CEditorsDoc*>(GetDocument())) {
        doc->SetEditable(editable);
        doc->m_pLinkedDocument = linked;
    }
    m_strPreviewExtension = previewExtension ? previewExtension : u"";
}

CString CSourceEdit::PreviewFileName() const
{
    auto* doc = dynamic_cast<CEditorsDoc*>(GetDocument());
    CEditorsDoc* linked = doc ? doc->m_pLinkedDocument : nullptr;
    if (!linked || linked->GetPathName().IsEmpty()) return CString();
    CString path = linked->GetPathName();
    LPCTSTR text = path;
    LPCTSTR extension = FindFileExtension(text);
    // A path without an extension stays as it is.
    if (!extension || !*extension) return path;
    // The extension is given with or without its dot.
    const CString base = path.Left(static_cast<int>(extension - text));
    return m_strPreviewExtension.Left(1) == u"." ? base + m_strPreviewExtension : base + u"." + m_strPreviewExtension;
}

LRESULT CSourceEdit::OnUpdatePreview(WPARAM, LPARAM)
{
    auto* doc = dynamic_cast<CEditorsDoc*>(GetDocument());
    if (!doc) return 0;
    if (!m_strPreviewScript.IsEmpty()) {
        auto* linked = dynamic_cast<CSourceDoc*>(doc->m_pLinkedDocument);
        if (!linked) return 0;
        const int64_t checksum = linked->ComputeContentCrc();
        // An unchanged source has nothing new to show.
        if (checksum == m_nPreviewChecksum) return 0;
        m_nPreviewChecksum = checksum;
        CComVariant self;
        if (IDispatch* object = GetScriptEditor()) {
            self.vt = VT_DISPATCH;
            self.pdispVal = object; // the reference passes to the variant
        }
        CComVariant source;
        if (IDispatch* object = linked->FirstViewScriptObject(false)) {
            source = CComVariant(object);
            object->Release();
        }
        CallScriptFunctionChecked(m_strPreviewScript, nullptr, u"OnPreview", &self, &source);
        return 0;
    }
    if (m_strPreviewExtension.IsEmpty() || m_bPreviewBusy) return 0;
    BusyScope busy(m_bPreviewBusy);
    auto* linked = dynamic_cast<CSourceDoc*>(doc->m_pLinkedDocument);
    if (!linked || !doc->GetPathName().IsEmpty() || linked->GetPathName().IsEmpty()) return 0;
    const CString name = PreviewFileName();
    if (name.IsEmpty()) return 0;
    if (!FileExists(name)) doc->DoSave(name);
    else doc->OnOpenDocument(name);
    return 0;
}

LRESULT CSourceEdit::OnSavePreview(WPARAM, LPARAM)
{
    auto* doc = dynamic_cast<CEditorsDoc*>(GetDocument());
    if (!doc || m_strPreviewExtension.IsEmpty() || m_bPreviewBusy || !doc->IsModified()) return 0;
    BusyScope busy(m_bPreviewBusy);
    if (!doc->GetPathName().IsEmpty()) {
        doc->AfterSave(FALSE, TRUE);
        return 0;
    }
    const CString name = PreviewFileName();
    if (!name.IsEmpty()) doc->DoSave(name);
    return 0;
}
