#include "mainframe/ResourceImages.h"

#include "app/shell/AppFolders.h"
#include "editor/lines/MarginGlyphs.h"
#include "platform/base/path.h"
#include "platform/gdi/icon.h"

#include <string>

namespace {

std::string LookUp(HINSTANCE, LPCWSTR name, UINT)
{
    if (!IS_INTRESOURCE(name)) return {};
    const int id = static_cast<int>(reinterpret_cast<uintptr_t>(name));
    CString path = id == static_cast<int>(IDB_PANE_ARROW) ? EditorImagesFolder() + u"/PaneArrow.png" : EditorImagePath(id);
    std::string native;
    if (path.IsEmpty() || !vesk::ResolvePath(static_cast<LPCWSTR>(path), native)) return {};
    return native;
}

} // namespace

void InstallResourceImages() { vesk::gdi::SetImageResourceLookup(&LookUp); }
