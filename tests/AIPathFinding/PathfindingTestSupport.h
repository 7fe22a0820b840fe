/*
 * Stand-ins of the pathfinding tests: files in memory behind the file
 * manager, the AI's clock and search-log switch, and small local maps drawn
 * from text ('#' blocked, '.' free, one row per z).
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AIPathFinding/AIInterfaces.h"
#include "AIPathFinding/CellMap.h"
#include "AIPathFinding/LocalMap.h"
#include "AIPathFinding/MapGeometry.h"
#include "Engine/IoFile/FileManager.h"
#include "Engine/IoFile/IFileManager.h"
#include "Engine/IoFile/MemoryFileSystem.h"
#include "Engine/Core/DebugMessage.h"
#include "support/TestSupport.h"

namespace halvo::test {

// io::fileManager over an in-memory disk for the scope.
class MemoryFiles {
public:
    MemoryFiles() : m_previous(tovi::kov2::io::fileManager)
    {
        m_manager->setBaseSystem(disk);
        tovi::kov2::io::fileManager = m_manager;
    }
    ~MemoryFiles()
    {
        tovi::kov2::io::fileManager = m_previous;
        m_manager->release();
        disk->release();
    }
    MemoryFiles(const MemoryFiles&) = delete;
    MemoryFiles& operator=(const MemoryFiles&) = delete;

    std::string get(const std::string& name) const { return disk->get(name); }
    void put(const std::string& name, const std::string& bytes) { disk->put(name, bytes); }

    MemoryFileSystem* disk = new MemoryFileSystem;

private:
    tovi::kov2::IFileManager* m_previous;
    tovi::kov2::FileManager* m_manager = new tovi::kov2::FileManager;
};

// The map geometry for the scope (unit scale); the previous logarithms come back after.
class GeometryScope {
public:
    GeometryScope(int32_t log2X, int32_t log2Z)
        : m_x(tovi::tw::AI::getMapAxisX().log2), m_y(tovi::tw::AI::getMapAxisY().log2),
          m_z(tovi::tw::AI::getMapAxisZ().log2)
    {
        tovi::tw::AI::setMapLevels(log2X, 32, log2Z);
        tovi::tw::AI::setMapScale(1.0f, 1.0f, 1.0f);
    }
    ~GeometryScope() { tovi::tw::AI::setMapLevels(m_x, m_y, m_z); }

private:
    int32_t m_x, m_y, m_z;
};

class FakeAITimer : public tovi::tw::IAITimer {
public:
    double getTime() override
    {
        time += step;
        return time;
    }
    double time = 0.0;
    // Added at every reading: lets a budget run out after so many readings.
    double step = 0.0;
};

class SearchLogOn : public tovi::tw::IAIPathfinding {
public:
    int32_t isSearchLogOn() override { return 1; }
};

// Little-endian words as file bytes.
inline std::string words(std::initializer_list<int64_t> values)
{
    std::string out;
    for (int64_t v : values)
        for (int i = 0; i < 4; ++i)
            out += char((uint64_t(v) >> (8 * i)) & 0xFF);
    return out;
}

// Marks cells of every level of the map from a picture of level 0 rows
// (row z, column x) and derives the coarser levels as generation does.
void drawLevels(tovi::tw::LocalMap& map, const std::vector<std::string>& rows);

} // namespace halvo::test
