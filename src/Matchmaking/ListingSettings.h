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
 *     ListingChat            the lobby's chat server: host, or host:port (port 6667 unless given)
 *     ListingVersionService  the version check's server, an http:// address
 *     ListingDownloadSite    where the mirror list of a file is asked, an http:// address
 *
 * Each is a dotted address or a host name (or an address as named); empty
 * means none: no heartbeat goes there, a list request fails as if the name
 * did not resolve, a chat connection fails at once and no version check is
 * made.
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
constexpr const char* c_settingChat = "ListingChat";
constexpr const char* c_settingVersionService = "ListingVersionService";
constexpr const char* c_settingDownloadSite = "ListingDownloadSite";
constexpr const char* c_defaultLanTarget = "255.255.255.255";

constexpr uint16_t c_masterHeartbeatPort = 27900;
constexpr uint16_t c_masterListPort = 28900;
constexpr uint16_t c_chatPort = 6667;

struct ListingSettings {
    std::string lanTarget = c_defaultLanTarget;
    std::string master;
    std::string secondMaster;
    std::string secondMaster2;
    std::string secondFallback;
    std::string chat;
    std::string versionService;
    std::string downloadSite;
};

ListingSettings readListingSettings();

// A dotted address, or the first address of a host name (host order);
// false for an empty or unknown name.
bool resolveListingHost(const std::string& host, uint32_t& ip);

// The chat server of a ListingChat value: "host" (port 6667) or "host:port".
// False for an empty value or a port that is no number from 1 to 65535.
bool splitChatEndpoint(const std::string& setting, std::string& host, int& port);

// "a.b.c.d" of a host-order address.
std::string dottedAddress(uint32_t ip);

// The game key the listing service issued for our game name; it keys both
// validation answers and the master list's encoding.
std::string listingSecretKey();

} // namespace tovi::matchmaking
