/*
 * Tells the GDI layer which PNG file stands for an image resource. InstallResourceImages registers
 * LookUp, which turns a resource name or number into a path in the images folder and then into a
 * native path. An empty result means that no picture is known.
 */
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
    // Names must match exactly, including case; another name gives an empty path.
    const std::u16string_view n(name);
    if (n == u"OXOPTIONTREE_IMAGELIST") return EditorImagesFolder() + u"/OptionTree.png";
    if (n == u"OXOPTIONTREE_HIGHCONTRAST_IMAGELIST") return EditorImagesFolder() + u"/OptionTreeHighContrast.png";
    return CString();
}

// The project panel's tree pictures and tab buttons.
CString PanelImagePath(int id)
{
    struct Entry {
        int id;
        const char16_t* file;
    };
    static const Entry kPanelImages[] = {
        {164, u"FilesTreeImages.png"}, {168, u"PackageTreeImages.png"}, {169, u"ToolsTreeImages.png"},
        {144, u"TabClass.png"},        {287, u"TabFiles.png"},          {288, u"TabDocuments.png"},
        {289, u"TabTools.png"},        {291, u"TabLibrary.png"},        {292, u"TabWindows.png"},
        {293, u"TabFolder.png"},       {298, u"TabProjects.png"},
        // The class trees' other picture sets (the "ClassViewToolbarIndex" setting).
        {263, u"ClassViewImagesFlat.png"}, {264, u"ClassViewImagesContrast.png"}, {280, u"ClassViewImagesLarge.png"},
    };
    // Id 164, for example, gives "FilesTreeImages.png" in the images folder. An unlisted id gives
    // an empty string, on which LookUp goes on to EditorImagePath.
    for (const Entry& e : kPanelImages)
        if (e.id == id) return EditorImagesFolder() + u"/" + e.file;
    return CString();
}

std::string LookUp(HINSTANCE, LPCWSTR name, UINT)
{
    CString path;
    // A resource number comes disguised as a pointer with a value below 65536. It must be told
    // apart before anything reads it as text, since it points to no memory.
    if (!IS_INTRESOURCE(name)) {
        path = NamedImagePath(name);
    } else {
        const int id = static_cast<int>(reinterpret_cast<uintptr_t>(name));
        if (id == static_cast<int>(IDB_PANE_ARROW)) path = EditorImagesFolder() + u"/PaneArrow.png";
        else if (id == static_cast<int>(IDB_CLASS_VIEW_IMAGES)) path = EditorImagesFolder() + u"/ClassViewImages.png";
        else if (id == static_cast<int>(CToolsBitmapButton::IDB_DEFAULT)) path = EditorImagesFolder() + u"/ToolButton.png";
        else if (CString panel = PanelImagePath(id); !panel.IsEmpty()) path = panel;
        else path = EditorImagePath(id);
    }
    std::string native;
    // An empty path is caught before it is resolved, so an unknown picture and a path that cannot
    // be resolved end alike, in an empty string.
    if (path.IsEmpty() || !vesk::ResolvePath(static_cast<LPCWSTR>(path), native)) return {};
    return native;
}

} // namespace

// Has to run before the first image is loaded by id, because loads go through LookUp only once it
// is registered.
void InstallResourceImages() { vesk::gdi::SetImageResourceLookup(&LookUp); }
