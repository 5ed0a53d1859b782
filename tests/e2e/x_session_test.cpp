// The test harness itself: a session can be had at any moment, even while
// the X server resets after its last client left.
#include <gtest/gtest.h>

#include "x_session.h"

namespace {

// Each session that closes leaves the server without clients (end-to-end
// tests run one at a time), so the next one meets a server that may be
// resetting.
TEST(XSessionHarness, ConnectsWhileTheServerResetsAfterItsLastClient) {
    for (int i = 0; i < 100; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NO_THROW(XSession x);
    }
}

}  // namespace
