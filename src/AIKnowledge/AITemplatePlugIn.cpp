#include "AIKnowledge/AITemplatePlugIn.h"

#include <new>

#include "AIUtils/CheckPointer.h"

namespace tovi::tw {

namespace {

struct PlugInKindName {
    const char* name;
    int32_t kind;
    int32_t subKind;
};

const PlugInKindName c_kindNames[] = {
    {"Cover", PKCover, 0},         {"Physical", PKPhysical, 0},       {"Mobile", PKMobile, 0},
    {"Unit", PKUnit, 0},           {"Armament", PKArmament, 0},       {"ControlInfo", PKControlInfo, 0},
    {"ControlInfo3d", PKControlInfo, 1},
};

} // namespace

std::unique_ptr<AITemplatePlugIn> AITemplatePlugIn::create(const std::string& kindName)
{
    for (const auto& entry : c_kindNames) {
        if (kindName == entry.name)
            return std::unique_ptr<AITemplatePlugIn>(
                AI::checkPointer(new (std::nothrow) AITemplatePlugIn(entry.kind, entry.subKind)));
    }
    return nullptr;
}

} // namespace tovi::tw
