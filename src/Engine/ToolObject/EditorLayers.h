/*
 * The editor's layer table: 128 named entries, each with a hidden mark, and
 * one active layer held as a name and an index. Entry 0 starts as "main";
 * the active layer starts as "None", index -1. Only the "Editor" layer
 * commands read or change it: objects do not carry a layer, and nothing
 * saves or loads the table, so every run starts with "main" alone.
 *
 *     EditorLayers& layers = objectTemplateAdm().layers();
 *     layers.createLayer("Trees");          // index 1, now the active layer
 *     layers.hideLayer("Trees");
 *     std::string text = layers.listLayers(); // "0 main \n1 Trees is hidden is active\n"
 *
 * Names are compared exactly; a lookup gives the lowest index of a name,
 * and the empty text names no layer. A name holding a control character is
 * refused (logged) by create and rename.
 * Entry 0 can be neither removed nor renamed. Removing, renaming and
 * clearing leave the active name and index as they are, so they may name a
 * freed or renamed entry. Requests that find nothing change nothing and
 * report nothing.
 */
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace tovi::kov2 {

class EditorLayers {
public:
    static constexpr int c_layerCount = 128;

    struct Layer {
        // Empty: a free entry.
        std::string name;
        bool hidden = false;
    };

    EditorLayers();

    // The lowest index whose name equals the text, or -1.
    int findLayer(const std::string& name) const;
    // A free entry takes the name and becomes the active layer; nothing when
    // the name is taken or the table is full.
    void createLayer(const std::string& name);
    void removeLayer(const std::string& name);
    // Gives the layer named oldName the new name (unchecked: names may repeat).
    void renameLayer(const std::string& newName, const std::string& oldName);
    void hideLayer(const std::string& name);
    void showLayer(const std::string& name);
    // Frees every entry, entry 0 too; hidden marks and the active layer stay.
    void deleteAllLayers();
    void setActiveLayer(const std::string& name);
    void setActiveLayerId(int index);
    // One line per named entry: index, name, " is hidden " or " ", then
    // "is active" for the active index.
    std::string listLayers() const;

    const std::string& getActiveLayer() const { return m_activeName; }
    int32_t getActiveLayerId() const { return m_activeIndex; }
    const Layer& layer(int index) const { return m_layers[static_cast<size_t>(index)]; }

private:
    void setHidden(const std::string& name, bool hidden);

    std::array<Layer, c_layerCount> m_layers;
    std::string m_activeName = "None";
    int32_t m_activeIndex = -1;
};

} // namespace tovi::kov2
