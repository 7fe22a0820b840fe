/*
 * AI template plug-ins: named records of one of seven kinds that tell the AI
 * what it may know about an object (cover, physical, mobile, unit, armament,
 * control information on the ground or in the air). Scripts create them
 * with AITemplatePlugIn.create <kind> <name> and attach them to AI
 * templates by name. For now a plug-in carries its kind and sub-kind; the
 * kinds' fields and per-object parts come with the AI objects.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace tovi::tw {

// A template holds at most one plug-in per kind (ControlInfo and
// ControlInfo3d share kind 5).
enum AITemplatePlugInKind : int32_t {
    PKCover = 0,
    PKPhysical = 1,
    PKMobile = 2,
    PKUnit = 3,
    PKArmament = 4,
    PKControlInfo = 5,
};
constexpr int32_t c_plugInKindCount = 6;

class AITemplatePlugIn {
public:
    AITemplatePlugIn(int32_t kind, int32_t subKind) : m_kind(kind), m_subKind(subKind) {}
    virtual ~AITemplatePlugIn() = default;

    int32_t getKind() const { return m_kind; }
    int32_t getSubKind() const { return m_subKind; }

    // A plug-in of the kind named exactly ("Cover" ... "ControlInfo3d");
    // null for a name that is none of the seven.
    static std::unique_ptr<AITemplatePlugIn> create(const std::string& kindName);

private:
    int32_t m_kind;
    int32_t m_subKind;
};

} // namespace tovi::tw
