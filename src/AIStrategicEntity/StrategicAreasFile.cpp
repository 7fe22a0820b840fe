/*
 * Writes the level's strategic areas out as a script of console commands. formatStrategicAreas
 * reads the settings, the object manager and pathfinding and builds the text; saveStrategicAreas
 * works out the level folder, formats the text and writes it to a file there. A missing manager or
 * settings object shortens the text instead of failing. Saving does fail when the folder name is
 * refused, there is no file manager, or the file cannot be opened or fully written.
 */
#include "AIStrategicEntity/StrategicAreasFile.h"

#include <cmath>
#include <sstream>

#include "AI/AILandingZone.h"
#include "AI/AIStreamOperators.h"
#include "AI/IAISettings.h"
#include "AIPathFinding/AIInterfaces.h"
#include "AIStrategicEntity/AIStrategicArea.h"
#include "Engine/Io/FileUtil.h"
#include "Engine/IoFile/IFileManager.h"
#include "Engine/IoFile/IFileSystem.h"
#include "Engine/World/IGame.h"

namespace tovi::tw::AI {

using kov2::Vec2;

namespace {

// Accepts a name only if it can be a single folder. Two dots in a row are refused anywhere, so
// "a..b" fails as well as "..".
bool isSafeName(const std::string& name)
{
    if (name.empty() || name == "." || name.find("..") != std::string::npos)
        return false;
    // Read as unsigned so that bytes from 0x80 up, as in UTF-8 names, pass; as a signed char they
    // would be negative and fall under the 0x20 test.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\' || c == ':')
            return false;
    return true;
}

// The level folder is written into, so it comes only from a level name the
// game may load: "Levels/<safe name>/".
bool levelFolder(std::string& folder)
{
    const std::string path = kov2::world::getCurrentLevelFolder();
    const std::string prefix = "Levels/";
    // The shortest path accepted is nine characters, such as "Levels/a/", which leaves the name
    // "a". "Levels//" has eight and is refused. A nested "Levels/a/b/" passes here but fails in
    // isSafeName because of its inner slash.
    if (path.size() <= prefix.size() + 1 || path.compare(0, prefix.size(), prefix) != 0 || path.back() != '/')
        return false;
    const std::string name = path.substr(prefix.size(), path.size() - prefix.size() - 1);
    if (!isSafeName(name))
        return false;
    folder = prefix + name + "/";
    return true;
}

} // namespace

std::string formatStrategicAreas()
{
    const IAISettings* settings = IAISettings::getInstance();
    const AIStrategicObjectManager* manager = AIStrategicObjectManager::getInstance();
    IAIPathfinding* pathfinding = IAIPathfinding::getInstance();
    const int32_t groups = settings != nullptr ? settings->getNumberOfVehicleGroups() : 0;
    const int32_t vehicles = settings != nullptr ? settings->getVehicleCount() : 0;
    const int32_t categories = manager != nullptr ? manager->getCategoryCount() : 0;

    // One stream for each section, joined in this order at the end. The single loop over areas
    // fills d, e and f together, yet all create lines land before any addNeighbour line. If A and
    // B are neighbours, both are created before either names the other.
    std::ostringstream a, b, c, d, e, f;
    // The count stays 0 without settings, so a positive count also proves that the settings
    // pointer can be used inside.
    if (groups > 0) {
        a << "rem *** Create vehicle groups ***\n\n";
        for (int32_t g = 0; g < groups; ++g)
            a << "aiSettings.createVehicleGroup " << settings->getVehicleGroupName(g) << "\n";
        a << "\n";
        b << "rem * add vehicles to the groups *\n\n";
        for (int32_t v = 0; v < vehicles; ++v)
            b << "aiSettings.addVehicleToVehicleGroup " << v << " "
              << settings->getVehicleGroupName(settings->getVehicleGroup(v)) << "\n";
        b << "\n\n";
        c << "rem *** Create categories ***\n\n";
        for (int32_t i = 0; i < categories; ++i)
            c << "aiStrategicArea.createNewCategory " << manager->getCategoryName(i) << "\n";
        c << "\n";
    }
    d << "rem *** Create strategic areas ***\n";
    if (manager != nullptr) {
        for (const auto& [name, entry] : manager->getAreasByName()) {
            // An entry of another class is left out altogether, along with its properties.
            const auto* area = dynamic_cast<const AIStrategicArea*>(entry);
            if (area == nullptr)
                continue;
            // The corner, the centre and the basic temperature: what create reads back.
            d << "aiStrategicArea.create " << name << " " << area->getTopLeftCorner() << " " << area->getCentre(1)
              << " " << area->getBasicTemperature();
            if (categories > 0)
                d << " " << manager->getCategoryName(area->getCategory());
            d << "\n\n";
            for (const AILandingZone* zone : area->getLandingZones()) {
                e << "AILandingZone.createLandingZone " << zone->getName() << " " << zone->getMinCorner() << " "
                  << zone->getMaxCorner() << " ";
                ai::operator<<(e, zone->getBeachDirection());
                e << "\n\n";
            }
            f << "aiStrategicArea.setActive " << name << "\n";
            // A mask of -1 has every bit set and means no restriction, so nothing is written. A
            // mask of 5 names groups 0 and 2. The loop stops at 32 because a wider shift of a
            // 32-bit value is undefined.
            if (area->getAllowedVehicleGroups() != -1)
                for (int32_t g = 0; g < groups && g < 32; ++g)
                    if ((uint32_t(area->getAllowedVehicleGroups()) & (1u << g)) != 0)
                        f << "AIStrategicArea.addAllowedVehicleGroup " << settings->getVehicleGroupName(g) << "\n";
            if (area->getExpelledUnits() != 0)
                for (int32_t v = 0; v < vehicles && v < 32; ++v)
                    if (area->isExpelledUnit(v))
                        f << "AIStrategicArea.addExpelledUnit " << settings->getVehicleName(v) << "\n";
            for (int32_t v = 0; v < vehicles && v < 32; ++v)
                if (area->isLandingZoneUnit(v))
                    f << "AIStrategicArea.addLandingZoneUnit " << settings->getVehicleName(v) << "\n";
            for (const AILandingZone* zone : area->getLandingZones())
                f << "AIStrategicArea.attachLandingZone " << zone->getName() << "\n";
            for (const AIStrategicArea* neighbour : area->getNeighbours())
                f << "AIStrategicArea.addNeighbour " << neighbour->getName() << "\n";
            for (int32_t type = 1; type <= 20; ++type)
                if (area->hasObjectTypeFlag(type)) {
                    f << "aiStrategicArea.addObjectTypeFlag ";
                    ai::operator<<(f, ai::StrategicObjectType(type));
                    f << "\n";
                }
            // This loop counts pathfinding vehicles, a different numbering from the settings'
            // vehicles above, and writes a position only for those in use.
            if (pathfinding != nullptr)
                for (int32_t i = 0; i < pathfinding->getNVehicles(); ++i)
                    if (pathfinding->isVehicleUsed(i))
                        f << "AIStrategicArea.setOrderPosition " << pathfinding->getVehicleName(i) << " "
                          << area->getOrderPosition(i, 1) << "\n";
            f << "aiStrategicArea.setSide " << area->getSide() << "\n";
            // The search radius is written only when it differs clearly from the area's radius:
            // with a radius of 50, 50.2 is left out and 50.5 is written.
            if (std::fabs(area->getVehicleSearchRadius() - area->getRadius(1)) > 0.25f)
                f << "aiStrategicArea.vehicleSearchRadius " << area->getVehicleSearchRadius() << "\n";
            // Only a refusal is written, for sides 1 and 2 separately; a side that may take the
            // area gets no line.
            if (!area->isTakeable(1))
                f << "aiStrategicArea.setTakeable 1 0\n";
            if (!area->isTakeable(2))
                f << "aiStrategicArea.setTakeable 2 0\n";
            f << "\n";
        }
    }
    return a.str() + b.str() + c.str() + d.str() + e.str() + f.str();
}

bool saveStrategicAreas()
{
    std::string folder;
    if (!levelFolder(folder) || kov2::io::fileManager == nullptr)
        return false;
    // The text is complete before the file is opened, so the file is held open only for one write.
    const std::string text = formatStrategicAreas();
    const std::string path = folder + "AI/StrategicAreas.con";
    kov2::File file;
    if (!file.open(path, kov2::OMCreate, kov2::OAWrite, kov2::OONoFollow))
        return false;
    const bool written = file.write(text.data(), uint32_t(text.size())) == text.size();
    file.close();
    // A partly written script is deleted, after the file is closed, so that a cut-off list of
    // areas is not left for a later load.
    if (!written)
        kov2::io::fileManager->deleteFile(path);
    return written;
}

} // namespace tovi::tw::AI
