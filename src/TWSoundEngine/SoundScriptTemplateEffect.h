/*
 * The effect blocks of one sample line of a patch ("beginEffect" ...
 * "endEffect"), sorted by control destination. The script's lines fill them
 * through the block operations, which report structural errors and go on;
 * afterwards a patch player asks for one SoundEffect per destination:
 *
 *     SoundScriptTemplateEffect effects;
 *     effects.beginEffect();
 *     effects.controlSource(CSSpeed, "");
 *     effects.controlDestination(CDVolume, "");
 *     effects.envelope(ETRamp);
 *     effects.param(0.0f);
 *     effects.endEffect();
 *     std::unique_ptr<SoundEffect> volume = effects.createSoundEffect(CDVolume, values);
 */
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "TWSoundEngine/SoundEffect.h"
#include "TWSoundEngine/SoundScriptNames.h"

namespace tovi::tw::sound {

// One "beginEffect" ... "endEffect" block; -1 marks a value no line set.
struct EffectBlock {
    int destination = -1;
    int source = -1;
    int externIndex = 0;
    int envelope = -1;
    unsigned paramController = 0;
    bool triggered = false;
    std::vector<float> params;

    bool operator==(const EffectBlock&) const = default;
};

class SoundScriptTemplateEffect {
public:
    bool beginEffect();
    bool endEffect();
    bool controlDestination(int destination, const std::string& text);
    bool controlSource(int source, const std::string& text);
    bool envelope(int type);
    bool param(float value);
    bool paramController(unsigned number);
    // Connects the "Volume" trigger to the last Volume block, or to the
    // Volume blocks closed from now on when none is closed yet.
    bool setVolumeTrigger();

    // The run-time effect of one destination bound to the values; null for a
    // destination without blocks.
    std::unique_ptr<SoundEffect> createSoundEffect(int destination, const ControlValues& values) const;

    // The closed blocks of a destination, in the order they were closed.
    const std::vector<std::unique_ptr<EffectBlock>>& getBlocks(int destination) const;
    const EffectBlock* getParamController(unsigned number) const;
    bool hasOpenBlock() const { return m_activeData != nullptr; }

    bool operator==(const SoundScriptTemplateEffect& other) const;

private:
    // Drops the open block and every controller entry that names it.
    void dropOpenBlock();
    EffectBlock* lastVolumeBlock() const;

    bool m_pendingVolumeTrigger = false;
    int m_lastCtrlDest = CDNone;
    bool m_triggerIsSet = false;
    std::unique_ptr<EffectBlock> m_activeData;
    std::array<std::vector<std::unique_ptr<EffectBlock>>, CDCount> m_blocks;
    std::map<unsigned, EffectBlock*> m_paramControllers;
};

} // namespace tovi::tw::sound
