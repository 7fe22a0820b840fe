/*
 * Keeps a fixed table of named layers, in which an entry with an empty name is free. Commands that
 * take a layer's name look it up through findLayer and do nothing when it is unknown. The active
 * layer is held as a name and an index, which the two setters change together.
 */
#include "Engine/ToolObject/EditorLayers.h"

#include <algorithm>

#include "Engine/Core/DebugMessage.h"

namespace tovi::kov2 {

namespace {

const char* const c_layersSource = "Engine\\ToolObject\\EditorLayers";

// A layer's name goes into the list text line by line: a control character
// (a line break above all) would forge or garble the lines after it.
bool isAcceptedLayerName(const std::string& name)
{
    const bool clean = std::none_of(name.begin(), name.end(), [](char c) {
        // Plain char may be signed: byte 0xE9 would then be -23, fall below 0x20 and be refused.
        // The cast lets such letters through.
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7f;
    });
    if (!clean)
        DebugMessage(DTWarning, c_layersSource, __LINE__) << "A layer name with control characters is refused";
    return clean;
}

} // namespace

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
    // A name already in use is ignored without a message, and that layer does not become active.
    if (name.empty() || findLayer(name) != -1 || !isAcceptedLayerName(name))
        return;
    for (int i = 0; i < c_layerCount; ++i) {
        Layer& entry = m_layers[static_cast<size_t>(i)];
        // The lowest free entry is reused: with 0 and 2 taken, the new layer gets 1. A full table
        // leaves everything unchanged.
        if (entry.name.empty()) {
            entry.name = name;
            // A removed layer leaves its hidden flag behind in the entry.
            entry.hidden = false;
            // Must follow the naming, since setActiveLayerId refuses an entry without a name.
            setActiveLayerId(i);
            return;
        }
    }
}

void EditorLayers::removeLayer(const std::string& name)
{
    int index = findLayer(name);
    // Rules out both -1, not found, and entry 0, which cannot be removed by name.
    if (index >= 1)
        m_layers[static_cast<size_t>(index)].name.clear();
}

void EditorLayers::renameLayer(const std::string& newName, const std::string& oldName)
{
    int index = findLayer(oldName);
    if (index >= 1 && isAcceptedLayerName(newName))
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
    // The range tests come first so that the table is not read outside its bounds.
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
        // Both forms end in a blank so that "is active" can follow, as in "1 trees is hidden is
        // active".
        text += entry.hidden ? " is hidden " : " ";
        if (i == m_activeIndex)
            text += "is active";
        text += '\n';
    }
    return text;
}

} // namespace tovi::kov2
