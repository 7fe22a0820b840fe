/*
 * HostSettings: what the game server hosts a game with — the map, mod and
 * mode script, the server's name and id text, the port, the passwords and
 * slots, the bandwidth and connection limits and the client view rules.
 * The application sets them before the start:
 *
 *     server->setMapName("Levels/Demo/");
 *     server->setServerName("Halvo server");
 *
 * Plain values only: a setting whose change reaches the transport or the
 * connections of a running server is set through the connections part
 * (server.connections().setPassword(...)), which tells them.
 */
#pragma once

#include <cstdint>
#include <string>

namespace tovi::tw {

class ServerConnections;

class HostSettings {
public:
    static constexpr int32_t c_defaultPort = 14567;

    void setMapName(const std::string& name) { m_mapName = name; }
    const std::string& getMapName() const { return m_mapName; }
    void setModName(const std::string& name) { m_modName = name; }
    const std::string& getModName() const { return m_modName; }
    void setModeScript(const std::string& script) { m_modeScript = script; }
    const std::string& getModeScript() const { return m_modeScript; }
    void setServerName(const std::string& name) { m_serverName = name; }
    const std::string& getServerName() const { return m_serverName; }
    void setServerIdText(const std::string& text) { m_serverIdText = text; }
    const std::string& getServerIdText() const { return m_serverIdText; }
    bool hasPassword() const { return !m_password.empty(); }
    int32_t getReservedSlots() const { return m_reservedSlots; }
    int32_t getPort() const { return m_port; }
    void setDeathCameraType(int32_t type) { m_deathCameraType = type; }
    int32_t getBandwidthChokeLimit() const { return m_bandwidthLimit; }
    int32_t getMaxAllowedConnectionType() const { return m_maxAllowedConnectionType; }
    void setReconnectSlots(int32_t slots) { m_reconnectSlots = slots; }
    int32_t getReconnectSlots() const { return m_reconnectSlots; }
    bool getAllowNoseCam() const { return m_allowNoseCam; }
    bool getExternalViews() const { return m_externalViews; }
    bool getCrossHairCenterPoint() const { return m_crossHairCenterPoint; }

protected:
    // Sets the settings a running server must hear of.
    friend class ServerConnections;

    ~HostSettings() = default;

    int32_t m_port = c_defaultPort;
    std::string m_mapName;
    std::string m_modName;
    std::string m_modeScript;
    std::string m_serverName;
    std::string m_serverIdText;
    std::string m_password;
    std::string m_reservedPassword;
    int32_t m_reservedSlots = 0;
    int32_t m_bandwidthLimit = 0;
    int32_t m_maxAllowedConnectionType = 5;
    int32_t m_reconnectSlots = 0;
    int32_t m_deathCameraType = 1;
    bool m_externalViews = true;
    bool m_allowNoseCam = true;
    bool m_crossHairCenterPoint = true;
};

} // namespace tovi::tw
