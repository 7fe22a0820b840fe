/*
 * An AI template: what the AI knows and tracks about the objects of one
 * object template (property aiTemplate). Scripts fill it through the
 * AITemplate console commands:
 *
 *     AITemplate.create TankAI
 *     AITemplate.addType ITGround
 *     AITemplate.addPlugIn TankMobile
 *
 * The plug-ins belong to the plug-in manager, which can hand one plug-in to
 * several templates; a template only refers to one plug-in per kind.
 */
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "AIKnowledge/AITemplatePlugIn.h"

namespace tovi::tw {

class AITemplate {
public:
    explicit AITemplate(std::string name) : m_name(std::move(name)) {}

    const std::string& getName() const { return m_name; }

    // Puts the plug-in in the slot of its kind (replacing the one there) and
    // sets the kind's bit in the kind mask.
    void addPlugIn(AITemplatePlugIn* plugIn);
    AITemplatePlugIn* getPlugIn(int32_t kind) const;
    // Bit k set while slot k holds a plug-in.
    uint32_t getKindMask() const { return m_kindMask; }

    // Sets bit n (mod 32) of the types for information type n; a negative
    // type (an unknown name) changes nothing.
    void addType(int32_t type);

    int32_t m_types = 0;
    float m_degeneration = 0.0f;
    float m_allowedTimeDiff = 0.0f;
    float m_basicTemp = 0.0f;
    bool m_commonKnowledge = false;
    bool m_secondary = false;

private:
    std::string m_name;
    std::array<AITemplatePlugIn*, c_plugInKindCount> m_plugIns{};
    uint32_t m_kindMask = 0;
};

} // namespace tovi::tw
