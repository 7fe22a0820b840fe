// The remote-command guard on its own clock: the address back-off, the
// budget of the whole server, and the address table's pruning and cap.
#include <gtest/gtest.h>

#include <string>

#include "TWMultiPlayer/RemoteAdminGuard.h"

using tovi::tw::RemoteAdminGuard;

namespace {

std::string address(int n) { return std::to_string(0x7f000100 + n); }

} // namespace

TEST(RemoteAdminGuardTest, AnAddressBacksOffAndTheServerBlocksAfterTenRefusalsFromFiveAddresses)
{
    RemoteAdminGuard guard;
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(guard.admit(address(0), 1.0), RemoteAdminGuard::AAdmitted);
        EXPECT_FALSE(guard.refuse(address(0), 1.0, true));
    }
    EXPECT_EQ(guard.admit(address(0), 1.0), RemoteAdminGuard::AAddressBlocked);
    EXPECT_EQ(guard.admit(address(1), 1.0), RemoteAdminGuard::AAdmitted);
    EXPECT_EQ(guard.admit(address(0), 31.0), RemoteAdminGuard::AAdmitted) << "half a minute";

    // Refusals without a password compared count for the server only.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(guard.refuse(address(2), 2.0, false));
    EXPECT_EQ(guard.admit(address(2), 2.0), RemoteAdminGuard::AAdmitted);
    EXPECT_FALSE(guard.refuse(address(3), 2.0, true));
    EXPECT_FALSE(guard.refuse(address(3), 2.0, true)) << "ten refusals, but from three addresses";
    EXPECT_FALSE(guard.refuse(address(4), 2.0, true));
    EXPECT_TRUE(guard.refuse(address(5), 2.0, true)) << "the fifth address";
    EXPECT_EQ(guard.admit(address(3), 2.0), RemoteAdminGuard::AServerBlocked);
    EXPECT_EQ(guard.admit(address(4), 61.9), RemoteAdminGuard::AServerBlocked);
    EXPECT_EQ(guard.admit(address(4), 62.0), RemoteAdminGuard::AAdmitted);
    // An address without failures of its own is heard all through the block;
    // its first wrong password makes it one that is not.
    EXPECT_EQ(guard.admit(address(6), 2.0), RemoteAdminGuard::AAdmitted);
    EXPECT_FALSE(guard.refuse(address(6), 3.0, true));
    EXPECT_EQ(guard.admit(address(6), 3.0), RemoteAdminGuard::AServerBlocked);
    // Refusals older than a minute no longer count.
    for (int i = 0; i < 12; ++i)
        EXPECT_FALSE(guard.refuse(address(10 + i % 5), 62.0 + i * 10, false));
}

// Two players' wrong passwords never block the server, however many.
TEST(RemoteAdminGuardTest, TwoAddressesNeverBlockTheServer)
{
    RemoteAdminGuard guard;
    for (int i = 0; i < 80; ++i) { // forty seconds: each address is silenced and heard again
        const std::string from = address(i % 2);
        if (guard.admit(from, i * 0.5) == RemoteAdminGuard::AAdmitted) {
            EXPECT_FALSE(guard.refuse(from, i * 0.5, true)) << i;
        }
    }
    EXPECT_EQ(guard.admit(address(2), 40.0), RemoteAdminGuard::AAdmitted);
}

TEST(RemoteAdminGuardTest, TheAddressTableForgetsOldFailuresAndStaysUnderItsCap)
{
    RemoteAdminGuard guard;
    double now = 0.0;
    for (int n = 0; n < 200; ++n) {
        now += 0.1;
        guard.refuse(address(n), now, true);
        ASSERT_LE(guard.getAddressCount(), RemoteAdminGuard::c_maxAddresses);
    }
    EXPECT_EQ(guard.getAddressCount(), RemoteAdminGuard::c_maxAddresses);
    // A minute after its last failure an address is forgotten, blocked or not.
    for (int i = 0; i < 5; ++i)
        guard.refuse(address(500), now, true);
    guard.refuse(address(501), now + 61.0, true);
    EXPECT_EQ(guard.getAddressCount(), 1u);
    EXPECT_EQ(guard.admit(address(500), now + 61.0), RemoteAdminGuard::AAdmitted);
}
