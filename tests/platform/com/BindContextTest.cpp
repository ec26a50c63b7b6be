/*
 * Checks what a bind context keeps alive and what it remembers. Counted objects are handed to it,
 * the test drops its own references, and the live-object count then shows which ones the context
 * still holds. A second test covers the bind options and the running object table, which the
 * context does not provide.
 */
#include "platform/com/BindContext.h"

#include "tests/platform/com/ComFixtures.h"

#include <gtest/gtest.h>

namespace {

using comtest::Counted;
using comtest::LiveObjects;

// The objects bound during a binding live until the context lets them go
// (on request or with its last reference); named parameters are kept,
// replaced and revoked by name.
TEST(BindContext, HoldsBoundObjectsAndParametersUntilReleased)
{
    IBindCtx* context = nullptr;
    EXPECT_EQ(CreateBindCtx(1, &context), E_INVALIDARG);
    EXPECT_EQ(context, nullptr);
    ASSERT_EQ(CreateBindCtx(0, &context), S_OK);
    // Taken after the context exists, so later differences come from the test objects alone.
    const int before = LiveObjects();
    {
        // The pointers end with this block, leaving only the context's references to keep objects
        // alive.
        CComPtr<IDispatch> a, b, c;
        a.Attach(new Counted);
        b.Attach(new Counted);
        c.Attach(new Counted);
        EXPECT_EQ(context->RegisterObjectBound(a), S_OK);
        EXPECT_EQ(context->RegisterObjectBound(b), S_OK);
        EXPECT_EQ(context->RevokeObjectBound(b), S_OK);
        // The first revoke removed the single registration of b, so a second one finds nothing.
        EXPECT_EQ(context->RevokeObjectBound(b), MK_E_NOTBOUND);
        EXPECT_EQ(context->RegisterObjectBound(nullptr), E_INVALIDARG);
        EXPECT_EQ(context->RegisterObjectParam(const_cast<LPOLESTR>(u"first"), b), S_OK);
        EXPECT_EQ(context->RegisterObjectParam(const_cast<LPOLESTR>(u"first"), c), S_OK); // replaces
    }
    EXPECT_EQ(LiveObjects(), before + 2); // a bound, c a parameter; b let go
    EXPECT_EQ(context->ReleaseBoundObjects(), S_OK);
    EXPECT_EQ(LiveObjects(), before + 1);

    IUnknown* got = nullptr;
    ASSERT_EQ(context->GetObjectParam(const_cast<LPOLESTR>(u"first"), &got), S_OK);
    // GetObjectParam hands out a reference of its own; keeping it would hold c alive past the
    // revoke below.
    got->Release();
    // Parameter names are case-sensitive, and a failed lookup must also clear the output pointer.
    EXPECT_EQ(context->GetObjectParam(const_cast<LPOLESTR>(u"First"), &got), E_FAIL);
    EXPECT_EQ(got, nullptr);
    EXPECT_EQ(context->RevokeObjectParam(const_cast<LPOLESTR>(u"first")), S_OK);
    EXPECT_EQ(context->RevokeObjectParam(const_cast<LPOLESTR>(u"first")), S_FALSE);
    EXPECT_EQ(LiveObjects(), before);

    CComPtr<IDispatch> kept;
    kept.Attach(new Counted);
    context->RegisterObjectBound(kept);
    context->RegisterObjectParam(const_cast<LPOLESTR>(u"p"), kept);
    // The object is now held twice by the context, as bound and as parameter. The count is of
    // objects, not references, so it rises by one, and the context's last release must drop both
    // holds.
    kept.Release();
    EXPECT_EQ(LiveObjects(), before + 1);
    EXPECT_EQ(context->Release(), 0u);
    EXPECT_EQ(LiveObjects(), before);
}

// Bind options round-trip; a structure smaller than the options is refused.
TEST(BindContext, KeepsItsBindOptions)
{
    IBindCtx* context = nullptr;
    ASSERT_EQ(CreateBindCtx(0, &context), S_OK);
    // The first field states the structure's size and must be set before the call, because the
    // context checks it.
    BIND_OPTS options{sizeof(BIND_OPTS), 0, 0, 0};
    ASSERT_EQ(context->GetBindOptions(&options), S_OK);
    EXPECT_EQ(options.grfMode, DWORD(STGM_READWRITE));
    options.grfFlags = 1;
    options.dwTickCountDeadline = 500;
    EXPECT_EQ(context->SetBindOptions(&options), S_OK);
    // A fresh structure proves that the values come from the context.
    BIND_OPTS read{sizeof(BIND_OPTS), 0, 0, 0};
    ASSERT_EQ(context->GetBindOptions(&read), S_OK);
    EXPECT_EQ(read.grfFlags, 1u);
    EXPECT_EQ(read.dwTickCountDeadline, 500u);
    BIND_OPTS small{8, 0, 0, 0};
    EXPECT_EQ(context->GetBindOptions(&small), E_INVALIDARG);
    // A non-null start value shows that the failing call itself clears the pointer.
    IRunningObjectTable* table = reinterpret_cast<IRunningObjectTable*>(1);
    EXPECT_EQ(context->GetRunningObjectTable(&table), E_NOTIMPL);
    EXPECT_EQ(table, nullptr);
    context->Release();
}

} // namespace
