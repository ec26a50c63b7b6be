// Event sources: connection points, Advise/Unadvise cookies, firing events.
#include "tests/platform/com/ComFixtures.h"

#include "platform/com/ConnectionPointContainer.h"

#include <vector>

using namespace comtest;

namespace {

// Checks how an event source keeps track of its sinks. A Source exposes a connection point for
// kEvents, Advise connects a Sink to it and returns a cookie, Fire passes arguments to the member
// tables of the connected sinks, and Unadvise drops a sink by its cookie. The tests also follow
// ownership: through enumerated connections, through a sink that disconnects itself during a call,
// and through point references that outlast the container's own.
const IID kEvents = {0xA1B2C3D4, 0x0001, 0x0002, {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80}};
const IID kOtherEvents = {0xA1B2C3D4, 0x0001, 0x0003, {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80}};
constexpr DISPID kChanged = 1;

// An object that sources kEvents.
class Source : public Counted {
public:
    ConnectionPointContainer points{GetUnknown()};
    // Initialised from points, so it must stay declared after it: members are built in declaration
    // order.
    ConnectionPoint& events = points.Add(kEvents);

protected:
    HRESULT QueryExtraInterface(REFIID riid, void** ppv) override
    {
        // The container is a member rather than a base class, so it has to be offered by hand
        // here. The reference is taken on the Source, because the container lives inside it and
        // cannot outlive it.
        if (riid == IID_IConnectionPointContainer) {
            *ppv = static_cast<IConnectionPointContainer*>(&points);
            AddRef();
            return S_OK;
        }
        return Counted::QueryExtraInterface(riid, ppv);
    }
};

// A sink answering for the event interface, recording what it hears.
class Sink : public Counted {
public:
    std::vector<std::u16string> heard;
    // While this is null the handler only records; a test sets it, with the cookie, to make the
    // sink disconnect itself.
    ConnectionPoint* unadviseFrom = nullptr;
    DWORD cookie = 0;

    Sink()
    {
        // Without this the sink would not answer for kEvents and Advise would refuse it, as it
        // does the Deaf object below.
        SetInterfaceInfo(kEvents, u"Events");
        Table().Method(u"Changed", kChanged, VT_EMPTY, {DispParam{VT_BSTR}, DispParam{VT_I4}}, [this](DispCall& c) {
            // The number is turned into a single character, so it has to lie between 0 and 9:
            // "name" and 7 give "name:7".
            heard.push_back(c.ArgStr(0) + u":" + std::u16string(1, static_cast<char16_t>(u'0' + c.ArgI4(1))));
            if (unadviseFrom) unadviseFrom->Unadvise(cookie);
        });
    }
};

class ConnectionPointTest : public LeakCheck {};

TEST_F(ConnectionPointTest, AdviseFireUnadvise)
{
    auto* source = new Source;
    CComPtr<IDispatch> holder;
    holder.Attach(source);
    CComPtr<IConnectionPointContainer> container;
    ASSERT_EQ(holder.QueryInterface(&container), S_OK);
    CComPtr<IConnectionPoint> point;
    EXPECT_EQ(container->FindConnectionPoint(kOtherEvents, &point), CONNECT_E_NOCONNECTION);
    ASSERT_EQ(container->FindConnectionPoint(kEvents, &point), S_OK);
    IID iid{};
    ASSERT_EQ(point->GetConnectionInterface(&iid), S_OK);
    EXPECT_EQ(iid, kEvents);
    CComPtr<IConnectionPointContainer> back;
    ASSERT_EQ(point->GetConnectionPointContainer(&back), S_OK);
    EXPECT_EQ(back.Get(), container.Get());

    auto* first = new Sink;
    auto* second = new Sink;
    CComPtr<IDispatch> s1, s2;
    s1.Attach(first);
    s2.Attach(second);
    DWORD c1 = 0, c2 = 0;
    ASSERT_EQ(point->Advise(s1, &c1), S_OK);
    ASSERT_EQ(point->Advise(s2, &c2), S_OK);
    EXPECT_NE(c1, 0u);
    EXPECT_NE(c1, c2);

    const CComVariant args[] = {Str(u"name"), I4(7)};  // natural order
    EXPECT_EQ(source->events.Fire(kChanged, args, 2), S_OK);
    EXPECT_EQ(first->heard, std::vector<std::u16string>{u"name:7"});
    EXPECT_EQ(second->heard, std::vector<std::u16string>{u"name:7"});

    ASSERT_EQ(point->Unadvise(c1), S_OK);
    EXPECT_EQ(point->Unadvise(c1), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(point->Unadvise(0), CONNECT_E_NOCONNECTION);
    // Only the second sink is still connected, so its record grows to two while the first stays at
    // one.
    source->events.Fire(kChanged, args, 2);
    EXPECT_EQ(first->heard.size(), 1u);
    EXPECT_EQ(second->heard.size(), 2u);

    // Cookies are not reused.
    DWORD c3 = 0;
    ASSERT_EQ(point->Advise(s1, &c3), S_OK);
    EXPECT_NE(c3, c1);
    EXPECT_NE(c3, c2);

    CComPtr<IEnumConnections> connections;
    ASSERT_EQ(point->EnumConnections(&connections), S_OK);
    CONNECTDATA data[3];
    ULONG fetched = 0;
    // Asking for three when two are connected gives S_FALSE but still fills two entries, c2 before
    // c3.
    EXPECT_EQ(connections->Next(3, data, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 2u);
    EXPECT_EQ(data[0].dwCookie, c2);
    EXPECT_EQ(data[1].dwCookie, c3);
    // Next hands out a counted pUnk with each entry, and the caller has to release it.
    for (ULONG i = 0; i < fetched; ++i) data[i].pUnk->Release();

    EXPECT_EQ(point->Unadvise(c2), S_OK);
    EXPECT_EQ(point->Unadvise(c3), S_OK);
}

TEST_F(ConnectionPointTest, SinksMustSpeakTheInterface)
{
    CComPtr<IDispatch> holder;
    auto* source = new Source;
    holder.Attach(source);
    class Deaf : public Counted {};
    CComPtr<IDispatch> deaf;
    deaf.Attach(new Deaf);
    // Starts nonzero so that the check below can tell that a refused Advise clears the cookie.
    DWORD cookie = 99;
    EXPECT_EQ(source->events.Advise(deaf, &cookie), CONNECT_E_CANNOTCONNECT);
    EXPECT_EQ(cookie, 0u);
    EXPECT_EQ(source->events.Advise(nullptr, &cookie), E_POINTER);
}

TEST_F(ConnectionPointTest, ASinkMayUnadviseWhileBeingCalled)
{
    CComPtr<IDispatch> holder;
    auto* source = new Source;
    holder.Attach(source);
    auto* sink = new Sink;
    CComPtr<IDispatch> s;
    s.Attach(sink);
    // The cookie goes straight into the sink, since its handler needs it while Fire is still
    // running.
    ASSERT_EQ(source->events.Advise(s, &sink->cookie), S_OK);
    sink->unadviseFrom = &source->events;
    const CComVariant args[] = {Str(u"bye"), I4(1)};
    EXPECT_EQ(source->events.Fire(kChanged, args, 2), S_OK);
    // Fire returned S_OK although its only sink left during the call; the next Fire reaches
    // nobody, so one record remains.
    EXPECT_EQ(source->events.SinkCount(), 0u);
    source->events.Fire(kChanged, args, 2);
    EXPECT_EQ(sink->heard.size(), 1u);
}

TEST_F(ConnectionPointTest, PointsKeepTheSourceAliveAndEnumerate)
{
    auto* source = new Source;
    source->points.Add(kOtherEvents);
    CComPtr<IConnectionPointContainer> container;
    ASSERT_EQ(source->QueryInterface(IID_PPV_ARGS(&container)), S_OK);
    source->Release();  // the container reference alone keeps it

    CComPtr<IEnumConnectionPoints> points;
    ASSERT_EQ(container->EnumConnectionPoints(&points), S_OK);
    // From here the enumerator alone keeps the source alive.
    container.Release();
    IConnectionPoint* got[3] = {};
    ULONG fetched = 0;
    EXPECT_EQ(points->Next(3, got, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 2u);
    IID iid{};
    got[1]->GetConnectionInterface(&iid);
    EXPECT_EQ(iid, kOtherEvents);
    // Now the two pointers in got are the only references left to the source.
    points.Release();
    EXPECT_EQ(LiveObjects(), 1) << "the points still hold the source";

    // A sink left advised is released with the source.
    auto* sink = new Sink;
    DWORD cookie = 0;
    ASSERT_EQ(got[0]->Advise(static_cast<IDispatch*>(sink), &cookie), S_OK);
    // The connection now holds the sink's last reference. No Unadvise follows, so releasing both
    // points has to end the source and the sink with it.
    sink->Release();
    got[0]->Release();
    got[1]->Release();
}

}  // namespace
