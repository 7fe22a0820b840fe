// The terrain editor's road map (tool::IRoadMap) over the pathfinding's
// CellMap: the class the editor makes through the registry, since the
// pathfinding code sits above the engine.
#pragma once

#include <memory>
#include <string>

#include "Engine/Core/ClassIds.h"
#include "Engine/Core/IBase.h"
#include "Engine/ToolTerrain/IRoadMap.h"

namespace tovi::tw {

class CellMap;

class RoadMap final : public kov2::RefCounted<kov2::tool::IRoadMap> {
public:
    static constexpr uint32_t c_classId = kov2::tool::c_classIdRoadMap;
    static constexpr const char* c_classIdentifier = "tovi.tw.ai.RoadMap";

    RoadMap();
    ~RoadMap();

    void setMapLevels(int32_t log2X, int32_t log2Y, int32_t log2Z) override;
    bool create(const std::string& name, int32_t level, int32_t cellWidthLog, int32_t blockLog) override;
    bool exists() override { return m_map != nullptr; }
    int32_t getSizeX() override;
    int32_t getSizeZ() override;
    void unshareAll() override;
    void setPixel(int32_t x, int32_t z, uint32_t value) override;
    uint32_t getPixel(int32_t x, int32_t z) override;
    bool save8Bit(const std::string& folder) override;

private:
    bool inside(int32_t x, int32_t z) const;
    bool isShared(int32_t x, int32_t z) const;

    std::unique_ptr<CellMap> m_map;
    int32_t m_log2X = 0;
    int32_t m_log2Z = 0;
};

} // namespace tovi::tw
