// The server list files from arbitrary bytes: a size that is no multiple of
// the record size reads nothing, and every record read keeps each text
// within its field, free of control characters; what is read writes back
// to the same records, and its key text holds its own keys only.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "FuzzTarget.h"
#include "Matchmaking/ServerRows.h"

using namespace tovi::matchmaking;

namespace {

using halvo::fuzz::require;

void requireShown(const std::string& text, size_t maxLength)
{
    require(text.size() <= maxLength, "a text longer than its field");
    for (char c : text)
        require(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f, "a control character");
}

} // namespace

HALVO_FUZZ_TARGET(server_list_file)(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> bytes(data, data + size);
    std::vector<ServerRow> servers;
    const bool read = readServerListFile(bytes, servers);
    require(read == (size % c_serverRecordSize == 0), "the size rule");
    require(servers.size() == (read ? size / c_serverRecordSize : 0), "the record count");
    for (const ServerRow& server : servers) {
        requireShown(server.hostName, 127);
        requireShown(server.address, 15);
        requireShown(server.mapName, 63);
        requireShown(server.gameId, 15);
        requireShown(server.reservedSlots, 1);
        require(server.queryPort >= 0 && server.queryPort <= 65535, "the query port");
        size_t backslashes = 0;
        for (char c : serverKeyText(server))
            backslashes += c == '\\';
        require(backslashes == 36, "a value forged a key");
    }
    std::vector<ServerRow> again;
    require(readServerListFile(writeServerListFile(servers), again), "the written file");
    require(again.size() == servers.size(), "the written records");
    for (size_t i = 0; i < servers.size(); ++i)
        require(again[i].hostName == servers[i].hostName && again[i].gameId == servers[i].gameId &&
                    again[i].queryPort == servers[i].queryPort,
                "a record read back differs");
    return 0;
}
