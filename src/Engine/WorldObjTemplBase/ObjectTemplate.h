/*
 * The base of every object template class (class 37999, abstract).
 *
 * A template is the scripted blueprint of a kind of world object: a script
 * creates it through the template manager (ObjectTemplateManager.h), sets its
 * properties with "ObjectTemplate.<property> <value>" lines, and the world
 * creates objects from it. Templates write themselves back as the same lines
 * through their ObjectSaver, saving only what differs from the defaults.
 *
 * The base holds what every template has: name, id, flags (ObjectTemplateFlags),
 * networkable info name, cull radius scale and a map of counted components.
 * Each concrete class keeps its own reference count and supplies addRef,
 * release, queryInterface and createObject; derived classes call the base's
 * save first and append their own lines only when it succeeded.
 */
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "Engine/World/IObject.h"

namespace tovi::kov2::world {

class ObjectTemplate : public IObjectTemplate, public ObjectSaver {
public:
    static constexpr uint32_t c_classId = 37999;

    ObjectTemplate(const ObjectTemplate&) = delete;
    ObjectTemplate& operator=(const ObjectTemplate&) = delete;

    uint32_t getClassId() override { return c_classId; }
    void setName(const std::string& name) override { m_name = name; }
    const std::string& getName() const override { return m_name; }
    void setId(int32_t id) override { m_id = id; }
    int32_t getId() override { return m_id; }
    uint32_t getFlags() override { return m_flags; }
    void setFlags(uint32_t set, uint32_t clear) override { m_flags = (m_flags | set) & ~clear; }
    IObjectTemplate* queryImplementation(uint32_t classId) override;
    // Keeps one reference under the key; null removes the entry.
    void setComponent(int32_t key, IBase* component) override;
    IBase* getComponent(int32_t key, uint32_t iid) override;
    void precache() override;
    void setCullRadiusScale(float scale) override { m_cullRadiusScale = scale; }
    float getCullRadiusScale() override { return m_cullRadiusScale; }
    void setNetworkableInfo(const std::string& name) override { m_networkableInfo = name; }
    const std::string& getNetworkableInfo() override { return m_networkableInfo; }

    // The create line, the networkable info and the saved flags.
    bool save(IStream* stream) override;

protected:
    ObjectTemplate() = default;
    ~ObjectTemplate() override;

    // Writes the text with one write; false unless the stream takes all of it.
    static bool writeBlock(IStream* stream, const std::string& text);

    std::string m_name;
    std::string m_networkableInfo;
    int32_t m_id = 0;
    uint32_t m_flags = 0;
    std::map<int32_t, IBase*> m_components;
    float m_cullRadiusScale = 1.0f;
};

} // namespace tovi::kov2::world
