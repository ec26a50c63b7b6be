// The program's bitmap resources by id are the PNG files of the Images
// folder: each loads as an image list of its picture size, with white as
// the clear colour; an id the program has no picture for loads nothing.
#include "mainframe/ResourceImages.h"

#include "app/shell/AppFolders.h"
#include "platform/base/utf.h"
#include "platform/gdi/imagelist.h"
#include "platform/mfc/CWinApp.h"

#include <gtest/gtest.h>

TEST(ResourceImages, EachIdLoadsItsPicturesFromTheImagesFolder)
{
    const CString saved = g_installPath;
    // The shipped pictures as the build copies them beside the program.
    g_installPath = CString(vesk::Utf8ToUtf16(VESK_SOURCE_DIR "/res"));
    InstallResourceImages();
    const struct {
        const char* what;
        UINT id;
        int width;
        int images; // 0: nothing loads
    } rows[] = {
        {"class view pictures", IDB_CLASS_VIEW_IMAGES, 16, 39},
        {"pane arrow", IDB_PANE_ARROW, 13, 1},
        {"no such picture", 12345, 16, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        HIMAGELIST list = ImageList_LoadImage(AfxGetResourceHandle(), MAKEINTRESOURCE(row.id), row.width, 0,
                                              RGB(255, 255, 255), IMAGE_BITMAP, 0);
        if (!row.images) {
            EXPECT_EQ(list, nullptr);
            continue;
        }
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(ImageList_GetImageCount(list), row.images);
        int cx = 0, cy = 0;
        ImageList_GetIconSize(list, &cx, &cy);
        EXPECT_EQ(cx, row.width);
        ImageList_Destroy(list);
    }
    g_installPath = saved;
}
