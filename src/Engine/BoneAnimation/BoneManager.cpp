/*
 * Interns bone names as 16-bit indexes. m_names keeps the spelling first added, and an entry's
 * position is its index; m_indexes maps the lower-case form to that position. addBoneName extends
 * both together and nothing removes or reorders entries, so an index once handed out keeps its
 * meaning.
 */
#include "Engine/BoneAnimation/BoneManager.h"

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/StringUtil.h"

namespace tovi::kov2::geom {

namespace {

const char* const c_boneManagerSource = "Engine\\BoneAnimation\\BoneManager";
// 0xFFFF itself stays "no name", so the last usable index is 0xFFFE.
constexpr size_t c_maxNames = 0xFFFF;

} // namespace

uint16_t BoneManager::getBoneNameIndex(const std::string& name) const
{
    auto found = m_indexes.find(toLowerCopy(name));
    return found != m_indexes.end() ? found->second : c_noBoneName;
}

uint16_t BoneManager::addBoneName(const std::string& name)
{
    uint16_t found = getBoneNameIndex(name);
    if (found != c_noBoneName)
        return found;
    if (m_names.size() >= c_maxNames) {
        DebugMessage(DTWarning, c_boneManagerSource, __LINE__)
            << "Bone name list full (" << c_maxNames << " names): \"" << name << "\" not added";
        return c_noBoneName;
    }
    uint16_t index = static_cast<uint16_t>(m_names.size());
    m_names.push_back(name);
    m_indexes.emplace(toLowerCopy(name), index);
    return index;
}

const std::string& BoneManager::getBoneName(uint16_t index) const
{
    // Static, so that a reference to it can be returned. A reference to a real entry points into
    // m_names and may dangle after a later addBoneName, so copy the name to keep it.
    static const std::string c_invalid = "Invalid bone name index";
    return index < m_names.size() ? m_names[index] : c_invalid;
}

void BoneManager::logBoneNames() const
{
    for (size_t i = 0; i < m_names.size(); ++i)
        DebugMessage(DTDebug, c_boneManagerSource, __LINE__) << i << " = \"" << m_names[i] << "\"";
}

std::string boneNameFromFile(const char* bytes, size_t length)
{
    std::string name(bytes, length);
    size_t zero = name.find('\0');
    if (zero != std::string::npos)
        name.resize(zero);
    // Runs after the cut at the zero byte, so spaces just before that byte are trimmed too.
    while (name.size() > 1 && name.back() == ' ')
        name.pop_back();
    toLower(name);
    return name;
}

BoneManager& getBoneManager()
{
    static BoneManager manager;
    return manager;
}

} // namespace tovi::kov2::geom
