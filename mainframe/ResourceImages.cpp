#include "mainframe/ResourceImages.h"

#include "app/shell/AppFolders.h"
#include "controls/CToolsBitmapButton.h"
#include "editor/lines/MarginGlyphs.h"
#include "platform/base/path.h"
#include "platform/gdi/icon.h"

#include <string>
#include <string_view>

namespace {

// Bitmaps known by name: the option tree's pictures.
CString NamedImagePath(LPCWSTR name)
{
    const std::u16string_view n(name);
    if (n == u"OXOPTIONTREE_IMAGELIST") return EditorImagesFolder() + u"/OptionTree.png";
    if (n == u"OXOPTIONTREE_HIGHCONTRAST_IMAGELIST") return EditorImagesFolder() + u"/OptionTreeHighContrast.png";
    return CString();
}

std::string LookUp(HINSTANCE, LPCWSTR name, UINT)
{
    CString path;
    if (!IS_INTRESOURCE(name)) {
        path = NamedImagePath(name);
    } else {
        const int id = static_cast<int>(reinterpret_cast<uintptr_t>(name));
        if (id == static_cast<int>(IDB_PANE_ARROW)) path = EditorImagesFolder() + u"/PaneArrow.png";
        else if (id == static_cast<int>(IDB_CLASS_VIEW_IMAGES)) path = EditorImagesFolder() + u"/ClassViewImages.png";
        else if (id == static_cast<int>(CToolsBitmapButton::IDB_DEFAULT)) path = EditorImagesFolder() + u"/ToolButton.png";
        else path = EditorImagePath(id);
    }
    std::string native;
    if (path.IsEmpty() || !vesk::ResolvePath(static_cast<LPCWSTR>(path), native)) return {};
    return native;
}

} // namespace

void InstallResourceImages() { vesk::gdi::SetImageResourceLookup(&LookUp); }
