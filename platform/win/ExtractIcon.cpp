// ExtractIconEx on icon files.
#include "platform/base/path.h"
#include "platform/gdi/icon.h"
#include "platform/win/shellapi.h"
#include "platform/win/sysparams.h"

#include <fstream>

namespace {

// Whether the file starts with an icon directory (reserved 0, type 1) that
// lists at least one image and lies wholly in the file.
bool IsIconFile(LPCWSTR file)
{
    std::string path;
    if (!vesk::ResolvePath(file, path)) return false;
    // Opening at the end makes tellg give the file size; the seek then goes back for the header.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    const std::streamoff size = in.tellg();
    in.seekg(0);
    unsigned char header[6] = {};
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return false;
    // The count is stored low byte first: bytes 2 and 0 mean two images, whose directory needs 6 +
    // 16 * 2 = 38 bytes.
    const int count = header[4] | (header[5] << 8);
    return header[0] == 0 && header[1] == 0 && header[2] == 1 && header[3] == 0 && count != 0 &&
           6 + 16 * static_cast<std::streamoff>(count) <= size;
}

} // namespace

// A file counts as one icon however many images it lists, so only index 0 can be extracted and
// only the first slot of each array is written.
UINT ExtractIconEx(LPCWSTR file, int index, HICON* large, HICON* small, UINT count)
{
    if (!file || !*file) return 0;
    const UINT icons = IsIconFile(file) ? 1 : 0;
    // The counting request must come before the next check, which refuses negative indexes.
    if (index == -1 && !large && !small) return icons;
    if (index < 0 || static_cast<UINT>(index) >= icons || count == 0) return 0;
    UINT extracted = 0;
    if (large) {
        large[0] = static_cast<HICON>(::LoadImage(nullptr, file, IMAGE_ICON, ::GetSystemMetrics(SM_CXICON),
                                                  ::GetSystemMetrics(SM_CYICON), LR_LOADFROMFILE));
        if (large[0]) extracted = 1;
    }
    if (small) {
        small[0] = static_cast<HICON>(::LoadImage(nullptr, file, IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
                                                  ::GetSystemMetrics(SM_CYSMICON), LR_LOADFROMFILE));
        if (small[0]) extracted = 1;
    }
    // Large and small are two sizes of the same icon, so loading both still gives 1.
    return extracted;
}
