// The three schedulers: direct, user frame and custom.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "context/dispatch/custom_scheduler.h"
#include "context/dispatch/direct_call_scheduler.h"
#include "context/dispatch/user_frame_scheduler.h"

using namespace Lyra;

// Builds a scheduler from each model and checks its dynamic type. Modes without a scheduler of
// their own, such as 0 and 7, fall back to direct calls.
TEST(Schedulers, ModeChoosesTheKind) {
    struct Case {
        int mode;
        LY_SCHEDULECALLBACK callback;
        bool direct, userFrame, custom;
    };
    LY_SCHEDULECALLBACK callback = [](LY_SCHEDULEDJOB, void*, void*) {};
    const Case cases[] = {
        {1, nullptr, true, false, false},  {0, nullptr, true, false, false},
        {7, nullptr, true, false, false},  {2, nullptr, false, true, false},
        {3, callback, false, false, true}, {3, nullptr, true, false, false},  // custom without a callback runs directly
    };
    for (const Case& c : cases) {
        LY_SCHEDULINGMODEL model{static_cast<LY_SCHEDULINGMODE>(c.mode), c.callback, nullptr, nullptr};
        auto scheduler = CreateScheduler(model);
        // The three casts are checked for every case, so a scheduler that matched two kinds would
        // fail too. The mode is printed to tell the cases apart.
        EXPECT_EQ(dynamic_cast<DirectCallScheduler*>(scheduler.get()) != nullptr, c.direct) << c.mode;
        EXPECT_EQ(dynamic_cast<UserFrameScheduler*>(scheduler.get()) != nullptr, c.userFrame) << c.mode;
        EXPECT_EQ(dynamic_cast<CustomScheduler*>(scheduler.get()) != nullptr, c.custom) << c.mode;
    }
}

TEST(Schedulers, UserFrameRunsInOrderIncludingJobsQueuedMeanwhile) {
    UserFrameScheduler scheduler;
    std::vector<int> order;
    // The queue starts as 1, 2. Running job 1 appends 3 behind 2, and the same
    // PerformScheduledJobs call goes on until the queue is empty, giving 1, 2, 3.
    scheduler.Schedule([&] {
        order.push_back(1);
        scheduler.Schedule([&] { order.push_back(3); });
    });
    scheduler.Schedule([&] { order.push_back(2); });
    // Schedule only queues; nothing runs until the owner of the frame asks for it.
    EXPECT_TRUE(order.empty());
    scheduler.PerformScheduledJobs();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    scheduler.PerformScheduledJobs();  // empty queue: returns at once
}

TEST(Schedulers, UserFrameJobThatThrowsLeavesTheRestQueued) {
    UserFrameScheduler scheduler;
    int ran = 0;
    scheduler.Schedule([] { throw std::runtime_error("job"); });
    scheduler.Schedule([&] { ++ran; });
    // The exception reaches the caller and ends the run at once, so the second job has not run
    // yet.
    EXPECT_THROW(scheduler.PerformScheduledJobs(), std::runtime_error);
    EXPECT_EQ(ran, 0);
    // Does not throw again, so the failed job had already left the queue; only the counting job
    // remains.
    scheduler.PerformScheduledJobs();
    EXPECT_EQ(ran, 1);
}

// The scheduler passes the callback a function and an opaque argument. The test stores them and
// runs them later by hand, as an application with its own loop would.
TEST(Schedulers, CustomHandsJobToCallbackOnceAndContainsThrows) {
    struct Received {
        LY_SCHEDULEDJOB job = nullptr;
        std::vector<void*> arguments;
    } received;
    // The lambda cannot capture, because the model takes a plain function pointer. It finds its
    // state through the user pointer, the model's last field.
    LY_SCHEDULINGMODEL model{LY_SCHEDULINGMODE_CUSTOM,
                             [](LY_SCHEDULEDJOB job, void* argument, void* user) {
                                 auto* r = static_cast<Received*>(user);
                                 r->job = job;
                                 r->arguments.push_back(argument);
                             },
                             nullptr, &received};
    CustomScheduler scheduler(&model);
    int ran = 0;
    scheduler.Schedule([&] { ++ran; });
    // An int is not a std::exception, so containing it takes a handler for every type.
    scheduler.Schedule([] { throw 5; });
    ASSERT_EQ(received.arguments.size(), 2u);
    // The function is the same for both jobs; only the argument tells them apart.
    EXPECT_EQ(received.job, &CustomScheduler::ExecuteJob);
    EXPECT_EQ(ran, 0);
    // Each argument is handed to the job function once. Until then the job has not run, as the
    // count of 0 above shows.
    received.job(received.arguments[0]);
    EXPECT_EQ(ran, 1);
    received.job(received.arguments[1]);  // must not unwind into the caller
}
