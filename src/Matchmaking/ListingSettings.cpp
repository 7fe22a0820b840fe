#include "Matchmaking/ListingSettings.h"

#include <vector>

#include "Engine/IoNetwork/SocketLayer.h"
#include "Engine/IoNetwork/UDPSocket.h"
#include "Platform/PlatformRegistry.h"

namespace tovi::matchmaking {

namespace {

constexpr size_t c_maxHostLength = 255;

void readSetting(const char* name, std::string& value)
{
    std::string stored;
    if (platform::readRegistryValue(name, c_maxHostLength, stored))
        value = stored;
}

} // namespace

ListingSettings readListingSettings()
{
    ListingSettings settings;
    readSetting(c_settingLanTarget, settings.lanTarget);
    readSetting(c_settingMaster, settings.master);
    readSetting(c_settingSecondMaster, settings.secondMaster);
    readSetting(c_settingSecondMaster2, settings.secondMaster2);
    readSetting(c_settingSecondFallback, settings.secondFallback);
    readSetting(c_settingChat, settings.chat);
    readSetting(c_settingVersionService, settings.versionService);
    readSetting(c_settingDownloadSite, settings.downloadSite);
    return settings;
}

bool resolveListingHost(const std::string& host, uint32_t& ip)
{
    if (host.empty())
        return false;
    if (kov2::io::UDPSocket::parseDottedAddress(host, ip))
        return true;
    std::vector<uint32_t> addresses;
    if (kov2::socketLayer == nullptr || !kov2::socketLayer->resolveHost(host, addresses) || addresses.empty())
        return false;
    ip = addresses.front();
    return true;
}

bool splitChatEndpoint(const std::string& setting, std::string& host, int& port)
{
    const size_t colon = setting.rfind(':');
    host = setting.substr(0, colon);
    port = c_chatPort;
    if (colon != std::string::npos) {
        const std::string digits = setting.substr(colon + 1);
        if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        port = std::stoi(digits);
    }
    return !host.empty() && port >= 1 && port <= 65535;
}

std::string dottedAddress(uint32_t ip)
{
    return std::to_string(ip >> 24) + "." + std::to_string((ip >> 16) & 255) + "." + std::to_string((ip >> 8) & 255) +
           "." + std::to_string(ip & 255);
}

std::string listingSecretKey()
{
    // Put together from characters where it is used, so the key is no text
    // a look through the program finds.
    const char parts[] = {char('h' - 1 + 1), char('7'), char('Q' + 1), char('v'), char('0' + 4), char('K' - 2)};
    return std::string(parts, sizeof parts);
}

} // namespace tovi::matchmaking
