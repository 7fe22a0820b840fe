#include "Engine/ToolObject/EditorLayers.h"

namespace tovi::kov2 {

EditorLayers::EditorLayers() { m_layers[0].name = "main"; }

// The empty text marks a free entry, not a layer: it names none, so no
// command can select, rename or create through a free entry.
int EditorLayers::findLayer(const std::string& name) const
{
    if (name.empty())
        return -1;
    for (int i = 0; i < c_layerCount; ++i)
        if (m_layers[static_cast<size_t>(i)].name == name)
            return i;
    return -1;
}

void EditorLayers::createLayer(const std::string& name)
{
    if (name.empty() || findLayer(name) != -1)
        return;
    for (int i = 0; i < c_layerCount; ++i) {
        Layer& entry = m_layers[static_cast<size_t>(i)];
        if (entry.name.empty()) {
            entry.name = name;
            entry.hidden = false;
            setActiveLayerId(i);
            return;
        }
    }
}

void EditorLayers::removeLayer(const std::string& name)
{
    int index = findLayer(name);
    if (index >= 1)
        m_layers[static_cast<size_t>(index)].name.clear();
}

void EditorLayers::renameLayer(const std::string& newName, const std::string& oldName)
{
    int index = findLayer(oldName);
    if (index >= 1)
        m_layers[static_cast<size_t>(index)].name = newName;
}

void EditorLayers::setHidden(const std::string& name, bool hidden)
{
    int index = findLayer(name);
    if (index >= 0)
        m_layers[static_cast<size_t>(index)].hidden = hidden;
}

void EditorLayers::hideLayer(const std::string& name) { setHidden(name, true); }
void EditorLayers::showLayer(const std::string& name) { setHidden(name, false); }

void EditorLayers::deleteAllLayers()
{
    for (Layer& entry : m_layers)
        entry.name.clear();
}

void EditorLayers::setActiveLayer(const std::string& name)
{
    int index = findLayer(name);
    if (index == -1)
        return;
    m_activeName = name;
    m_activeIndex = index;
}

void EditorLayers::setActiveLayerId(int index)
{
    if (index < 0 || index >= c_layerCount || m_layers[static_cast<size_t>(index)].name.empty())
        return;
    m_activeName = m_layers[static_cast<size_t>(index)].name;
    m_activeIndex = index;
}

std::string EditorLayers::listLayers() const
{
    std::string text;
    for (int i = 0; i < c_layerCount; ++i) {
        const Layer& entry = m_layers[static_cast<size_t>(i)];
        if (entry.name.empty())
            continue;
        text += std::to_string(i);
        text += ' ';
        text += entry.name;
        text += entry.hidden ? " is hidden " : " ";
        if (i == m_activeIndex)
            text += "is active";
        text += '\n';
    }
    return text;
}

} // namespace tovi::kov2
