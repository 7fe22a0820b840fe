/*
 * Where the listing code sends its traffic, kept in the registry file
 * (Platform/PlatformRegistry.h) so that operators and tests set it without
 * menus. Read afresh whenever a service starts:
 *
 *     ListingLanTarget    where the LAN search sends its query (default 255.255.255.255)
 *     ListingMaster       the internet master: heartbeats (UDP 27900), the list (TCP 28900)
 *     ListingSecondMaster    the second service's first master (UDP 27900)
 *     ListingSecondMaster2   its second master
 *     ListingSecondFallback  the address used when the first master does not resolve
 *
 * Each is a dotted address or a host name; empty means none: no heartbeat
 * goes there and a list request fails as if the name did not resolve.
 */
#pragma once

#include <cstdint>
#include <string>

namespace tovi::matchmaking {

constexpr const char* c_settingLanTarget = "ListingLanTarget";
constexpr const char* c_settingMaster = "ListingMaster";
constexpr const char* c_settingSecondMaster = "ListingSecondMaster";
constexpr const char* c_settingSecondMaster2 = "ListingSecondMaster2";
constexpr const char* c_settingSecondFallback = "ListingSecondFallback";
constexpr const char* c_defaultLanTarget = "255.255.255.255";

constexpr uint16_t c_masterHeartbeatPort = 27900;
constexpr uint16_t c_masterListPort = 28900;

struct ListingSettings {
    std::string lanTarget = c_defaultLanTarget;
    std::string master;
    std::string secondMaster;
    std::string secondMaster2;
    std::string secondFallback;
};

ListingSettings readListingSettings();

// A dotted address, or the first address of a host name (host order);
// false for an empty or unknown name.
bool resolveListingHost(const std::string& host, uint32_t& ip);

// "a.b.c.d" of a host-order address.
std::string dottedAddress(uint32_t ip);

// The game key the listing service issued for our game name; it keys both
// validation answers and the master list's encoding.
std::string listingSecretKey();

} // namespace tovi::matchmaking
