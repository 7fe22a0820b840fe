#include "TWMenu/InGameMap.h"

#include "TwLumo/System.h"

namespace tovi::tw {

// The pictures are the System's, asked for when the node needs them.
InGameMap::InGameMap(IMenuGame& game, MapNodeHooks hooks)
    : m_owned(std::make_unique<MenuMapNode>(
          [this](const std::string& name) { return m_system != nullptr ? m_system->getPicture(name.c_str()) : nullptr; },
          game, std::move(hooks)))
{
    m_node = m_owned.get();
}

InGameMap::~InGameMap() = default;

bool InGameMap::registerData()
{
    if (m_system != nullptr && m_owned && m_system->registerObject(m_node, MenuMapNode::c_path) != nullptr)
        m_owned.release();
    return true;
}

} // namespace tovi::tw
