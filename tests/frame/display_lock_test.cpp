// The requesting side of the display_lock handshake: nesting and shutdown.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "runtime/frame/display_lock.h"
#include "runtime/frame/housekeeping_flags.h"
#include "runtime/frame/lifecycle.h"

using namespace basic_runtime;

namespace {

class DisplayLock : public ::testing::Test {
  protected:
    void SetUp() override {
        display_handshake.lock = display_lock_state::free;
        housekeeping_flags.auto_display = auto_display_state::on;
        display_handshake.pipeline_started = 1;
    }
    void TearDown() override {
        display_handshake.pipeline_started = 0;
        display_handshake.lock = display_lock_state::free;
        lifecycle.stopping = 0;
    }
};

// Stands in for the frame producer: grants every request until destroyed.
class GrantingProducer {
  public:
    GrantingProducer()
        : thread_([this] {
              while (!done_) {
                  auto requested = display_lock_state::requested;
                  display_handshake.lock.compare_exchange_strong(requested,
                                                                 display_lock_state::granted);
                  std::this_thread::yield();
              }
          }) {}
    ~GrantingProducer() {
        done_ = true;
        thread_.join();
    }

  private:
    std::atomic<bool> done_{false};
    std::thread thread_;
};

// A change inside another (a page made while the image table moves) must not
// hand the producer the pages before the outer change has ended.
TEST_F(DisplayLock, InnerChangeLeavesTheOuterLockHeld) {
    GrantingProducer producer;
    const bool outer = begin_layout_change();
    EXPECT_TRUE(outer);
    const bool inner = begin_layout_change();
    end_layout_change(inner);
    EXPECT_EQ(display_handshake.lock.load(), display_lock_state::granted)
        << "released by the inner change";
    end_layout_change(outer);
    EXPECT_EQ(display_handshake.lock.load(), display_lock_state::free);
}

// Once shutdown has begun the producer grants nothing more: the request is
// not waited for.
TEST_F(DisplayLock, RequestDuringShutdownDoesNotWait) {
    lifecycle.stopping = 1;
    const bool taken = begin_layout_change();
    end_layout_change(taken);
    EXPECT_EQ(display_handshake.lock.load(), display_lock_state::free);
}

}  // namespace
