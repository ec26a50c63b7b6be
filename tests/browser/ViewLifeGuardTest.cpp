// A view asked to go while its handler runs is deleted when the outermost
// handler returns, not before and not twice.
#include "browser/ViewLifeGuard.h"

#include <gtest/gtest.h>

namespace {

struct Counted : CObject {
    explicit Counted(int& deleted) : deleted_(deleted) {}
    ~Counted() override { ++deleted_; }
    int& deleted_;
    ViewLifeGuard life;
};

} // namespace

TEST(ViewLifeGuardTest, AViewClosedInsideItsHandlersGoesWhenTheOutermostReturns)
{
    int deleted = 0;
    auto* view = new Counted(deleted);
    const int answer = view->life.Run(view, [&] {
        return view->life.Run(view, [&] {
            EXPECT_TRUE(view->life.DeferDelete());  // the close arrives inside both
            return 7;
        }) + (deleted == 0 ? 1 : 100);             // still alive after the inner one
    });
    EXPECT_EQ(answer, 8);
    EXPECT_EQ(deleted, 1);

    Counted idle(deleted);
    EXPECT_FALSE(idle.life.DeferDelete());  // no handler: the caller deletes as usual
    EXPECT_EQ(idle.life.Run(&idle, [] { return 3; }), 3);
    EXPECT_EQ(deleted, 1);
}
