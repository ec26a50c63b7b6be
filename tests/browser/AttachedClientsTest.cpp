#include "browser/AttachedClients.h"

#include "platform/com/DispatchObject.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A script object as a page view sees it: it may answer "ReleaseEditor",
// and records every path it is told.
class Client : public DispatchObject {
public:
    explicit Client(bool answersRelease = true)
    {
        if (!answersRelease) return;
        Table().Method(u"ReleaseEditor", 5, VT_EMPTY, {DispParam{VT_BSTR}}, [](DispCall& call) {
            auto* self = Self<Client>(call);
            self->told.push_back(call.ArgStr(0));
            if (self->onRelease) self->onRelease(self);
        });
    }
    // The references held by others than the test's own.
    ULONG Held()
    {
        const ULONG n = AddRef();
        Release();
        return n - 2;
    }
    std::vector<std::u16string> told;
    std::function<void(Client*)> onRelease;
};

TEST(AttachedClients, EachClientIsHeldOnceUntilDetached)
{
    Client a, b;
    {
        AttachedClients clients;
        clients.Attach(&a);
        clients.Attach(&a);
        clients.Attach(nullptr);
        clients.Attach(&b);
        EXPECT_EQ(clients.Count(), 2u);
        EXPECT_EQ(a.Held(), 1u);
        clients.Detach(&a);
        clients.Detach(&a); // no longer kept: nothing more goes
        EXPECT_EQ(a.Held(), 0u);
        EXPECT_EQ(clients.Count(), 1u);
    }
    // The list gives back what it still keeps, and tells nobody.
    EXPECT_EQ(b.Held(), 0u);
    EXPECT_TRUE(b.told.empty());
}

TEST(AttachedClients, ReleaseAllTellsEveryClientThePathOnceAndLetsGo)
{
    Client a, b, silent(false);
    AttachedClients clients;
    clients.Attach(&a);
    clients.Attach(&silent);
    clients.Attach(&b);
    // A client that detaches itself while it is told is let go only once.
    a.onRelease = [&](Client* self) { clients.Detach(self); };

    clients.ReleaseAll(u"/home/u/page.html");

    EXPECT_EQ(a.told, std::vector<std::u16string>{u"/home/u/page.html"});
    EXPECT_EQ(b.told, std::vector<std::u16string>{u"/home/u/page.html"});
    for (Client* c : {&a, &b, &silent}) EXPECT_EQ(c->Held(), 0u);
    EXPECT_EQ(clients.Count(), 0u);
    // An untitled page's clients are told an empty path.
    clients.Attach(&b);
    clients.ReleaseAll(CString());
    EXPECT_EQ(b.told.back(), u"");
    EXPECT_EQ(b.Held(), 0u);
}

} // namespace
