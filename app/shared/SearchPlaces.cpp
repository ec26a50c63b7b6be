#include "app/shared/SearchPlaces.h"

#include "platform/mfc/CWinApp.h"

namespace {

constexpr LPCTSTR kSection = u"Search Places";

CString PlaceKey(int index)
{
    CString key;
    key.Format(u"Place%d", index + 1);
    return key;
}

} // namespace

std::vector<CString> GetSearchPlaces()
{
    std::vector<CString> places;
    CWinApp* app = AfxGetApp();
    if (!app) return places;
    const int count = static_cast<int>(app->GetProfileInt(kSection, u"Count", 0));
    for (int i = 0; i < count && i < 10000; ++i) {
        const CString place = app->GetProfileString(kSection, PlaceKey(i), u"");
        if (!place.IsEmpty()) places.push_back(place);
    }
    return places;
}

CString GetCurrentSearchPlace()
{
    CWinApp* app = AfxGetApp();
    return app ? app->GetProfileString(kSection, u"Current", u"") : CString();
}

void SetSearchPlaces(const std::vector<CString>& places, const CString& current)
{
    CWinApp* app = AfxGetApp();
    if (!app) return;
    const int old = static_cast<int>(app->GetProfileInt(kSection, u"Count", 0));
    for (int i = static_cast<int>(places.size()); i < old && i < 10000; ++i)
        app->WriteProfileString(kSection, PlaceKey(i), nullptr);
    for (size_t i = 0; i < places.size(); ++i) app->WriteProfileString(kSection, PlaceKey(static_cast<int>(i)), places[i]);
    app->WriteProfileInt(kSection, u"Count", static_cast<int>(places.size()));
    app->WriteProfileString(kSection, u"Current", current);
}
