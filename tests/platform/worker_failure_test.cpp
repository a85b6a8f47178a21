// An exception that leaves a worker's procedure reaches the program's
// handler in the worker, and the worker ends: nothing terminates the
// program, and the workers' count goes down.
#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <stdexcept>
#include <string>

#include "platform/ui/thread.h"

namespace {

std::atomic<int> handled{0};
std::string handledWhat;

void Handler(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
        handledWhat = "bad_alloc";
    } catch (const std::exception& e) {
        handledWhat = e.what();
    }
    ++handled;
}

TEST(WorkerFailure, AnExceptionLeavingTheProcedureGoesToTheHandler) {
    handled = 0;
    const platform::WorkerFailureHandler before = platform::SetWorkerFailureHandler(&Handler);
    struct Run {
        static UINT Proc(LPVOID) { throw std::bad_alloc(); }
    };
    ASSERT_NE(AfxBeginThread(&Run::Proc, nullptr), nullptr);
    EXPECT_TRUE(platform::WaitForWorkerThreads(std::chrono::seconds(10)));
    EXPECT_EQ(handled.load(), 1);
    EXPECT_EQ(handledWhat, "bad_alloc");
    EXPECT_EQ(platform::RunningWorkerThreads(), 0);
    platform::SetWorkerFailureHandler(before);
}

}  // namespace
