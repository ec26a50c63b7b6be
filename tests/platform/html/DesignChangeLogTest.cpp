// Change logs of an edited page in the real browser engine
// (VESK_TEST_DISPLAY): each batch of the page's changes becomes one record;
// a backward record played forwards takes its batch back and a forward one
// makes it again, each the other way when played backwards; records belong
// to the page that made them, and an ended log records nothing more.
#include "tests/platform/html/EditedPageFixture.h"

#include "platform/com/ComPtr.h"
#include "platform/html/DesignChangeLog.h"

#include <memory>
#include <string>
#include <vector>

namespace {

namespace dt = vesk::display::test;
using vesk::html::DesignChangeLog;

class DesignChangeLogUnderX : public vesk::html::test::EditedPageFixture {
protected:
    void SetUp() override
    {
        EditedPageFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(LoadPage(kPage));
        ASSERT_TRUE(control_->SetDesignMode(true));
    }
    // A log of the page's changes; its records land in `records`.
    std::shared_ptr<DesignChangeLog> Begin(bool forward, std::vector<std::string>& records)
    {
        CComPtr<IDispatch> document;
        document.Attach(control_->Document());
        if (!document) return nullptr;
        return DesignChangeLog::Create(document, forward, [&records](DesignChangeLog& log) {
            ULONG length = 0;
            log.GetNextChange(nullptr, 0, &length);
            std::string record(length, '\0');
            log.GetNextChange(reinterpret_cast<BYTE*>(record.data()), length, &length);
            records.push_back(record);
        });
    }
    static HRESULT Play(DesignChangeLog& log, const std::string& record, bool forward)
    {
        return log.ExecChange(reinterpret_cast<const BYTE*>(record.data()), static_cast<ULONG>(record.size()), forward);
    }
    std::string Body() { return Eval(u"document.body.innerHTML"); }

    static constexpr const char16_t* kPage =
        u"<html><body><p id=\"p\">one</p><div id=\"d\" title=\"a\"><i>x</i></div></body></html>";
};

// One script's changes: a text changed twice, an attribute changed and one
// added, a node moved, an element added and one removed.
constexpr char16_t kBatch[] =
    u"(function(){var p=document.getElementById('p'),d=document.getElementById('d');"
    u"p.firstChild.data+=' two';p.firstChild.data+=' three';d.title='b';d.setAttribute('lang','en');"
    u"d.appendChild(p.firstChild);var s=document.createElement('span');s.textContent='new';p.appendChild(s);"
    u"d.removeChild(d.firstChild);return 'done';})()";

TEST_F(DesignChangeLogUnderX, RecordsTakeTheirBatchBackOrMakeItAgainByDirection)
{
    std::vector<std::string> backward, forward;
    const auto back = Begin(false, backward);
    const auto fore = Begin(true, forward);
    ASSERT_TRUE(back && fore);
    EXPECT_FALSE(back->IsForward());
    EXPECT_TRUE(fore->IsForward());
    const std::string before = Body();
    ASSERT_EQ(Eval(kBatch), "done");
    ASSERT_TRUE(dt::PumpUntil([&] { return !backward.empty() && !forward.empty(); }, 5000));
    const std::string after = Body();
    ASSERT_NE(before, after);
    // One notification, one record each.
    EXPECT_EQ(backward.size(), 1u);
    EXPECT_EQ(forward.size(), 1u);

    // Playing changes the page too: the logs record that as well.
    const std::string undo = backward[0], redo = forward[0];
    struct Case {
        const char* what;
        DesignChangeLog& log;
        std::string record;
        bool forward;
        std::string expected;
    } cases[] = {
        {"a backward record played forwards undoes", *back, undo, true, before},
        {"a backward record played backwards redoes", *back, undo, false, after},
        {"a forward record played backwards undoes", *fore, redo, false, before},
        {"a forward record played forwards redoes", *fore, redo, true, after},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Play(c.log, c.record, c.forward), S_OK) << c.what;
        EXPECT_EQ(Body(), c.expected) << c.what;
    }
}

TEST_F(DesignChangeLogUnderX, RecordsBelongToTheirPageAndAnEndedLogRecordsNoMore)
{
    std::vector<std::string> first, second;
    EXPECT_EQ(DesignChangeLog::Create(nullptr, true, {}), nullptr);
    const auto log = Begin(false, first);
    ASSERT_TRUE(log);
    ASSERT_EQ(Eval(u"document.getElementById('p').title='t';'set'"), "set");
    ASSERT_TRUE(dt::PumpUntil([&] { return !first.empty(); }, 5000));
    const std::string record = first[0];

    // A length is all a buffer too small for the record gets.
    ULONG length = 1;
    EXPECT_EQ(log->GetNextChange(nullptr, 0, &length), S_OK);
    EXPECT_EQ(length, 0u) << "the record was read at its notification";
    EXPECT_EQ(log->GetNextChange(nullptr, 0, nullptr), E_POINTER);

    // Ended, the log takes no more; a log begun after it sees the change.
    log->End();
    const auto later = Begin(false, second);
    ASSERT_TRUE(later);
    ASSERT_EQ(Eval(u"document.getElementById('p').title='u';'set'"), "set");
    ASSERT_TRUE(dt::PumpUntil([&] { return !second.empty(); }, 5000));
    EXPECT_EQ(first.size(), 1u);
    // An ended log still plays its records.
    EXPECT_EQ(Play(*log, second[0], true), S_OK);
    EXPECT_EQ(Eval(u"document.getElementById('p').title"), "t");

    for (const std::string bad : {std::string(), std::string("x"), std::string("b') + alert(1) + ('"), record + "9"})
        EXPECT_EQ(Play(*log, bad, true), E_INVALIDARG) << bad;
    // A new page: the old page's records name nothing there.
    ASSERT_TRUE(LoadPage(kPage));
    EXPECT_EQ(Play(*log, record, true), E_INVALIDARG);
}

} // namespace
