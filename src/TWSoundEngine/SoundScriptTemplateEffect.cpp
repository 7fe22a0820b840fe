/*
 * Builds each effect block in m_activeData while its lines arrive and moves it into the list of
 * its control destination once it is closed with all required values. The block operations return
 * true even after a structural error, so an error shows only as an Assert report.
 * createSoundEffect reads the closed lists and never sees an open block. m_paramControllers points
 * to blocks it does not own, open or closed, so a block that is thrown away must leave the map
 * first.
 */
#include "TWSoundEngine/SoundScriptTemplateEffect.h"

#include <cstdlib>

#include "Engine/Core/DebugMessage.h"

namespace tovi::tw::sound {

using namespace kov2;

namespace {

const char* const c_templateEffectSource = "TWSoundEngine\\SoundScriptTemplateEffect";

void reportEffect(int line, const char* text, const char* expression = "false")
{
    DebugMessage(DTAssert, c_templateEffectSource, line, expression) << text;
}

} // namespace

// The whole map is searched because one block can have taken several numbers. The entries go
// before the reset, which would leave their raw pointers dangling.
void SoundScriptTemplateEffect::dropOpenBlock()
{
    for (auto entry = m_paramControllers.begin(); entry != m_paramControllers.end();) {
        if (entry->second == m_activeData.get())
            entry = m_paramControllers.erase(entry);
        else
            ++entry;
    }
    m_activeData.reset();
}

bool SoundScriptTemplateEffect::beginEffect()
{
    // An unclosed block is thrown away even if its values were complete; only endEffect keeps a
    // block.
    if (m_activeData != nullptr) {
        reportEffect(__LINE__, "no endEffect call to previous beginEffect.");
        dropOpenBlock();
    }
    m_activeData = std::make_unique<EffectBlock>();
    return true;
}

bool SoundScriptTemplateEffect::endEffect()
{
    if (m_activeData == nullptr) {
        reportEffect(__LINE__, "endEffect call with no previous beginEffect.");
        return true;
    }
    // The run-time nodes need all three; a block that lacks one would be
    // built with values no table gives.
    if (m_activeData->destination < 0 || m_activeData->source < 0 || m_activeData->envelope < 0) {
        reportEffect(__LINE__, "Effect block without control destination, control source or envelope dropped.");
        dropOpenBlock();
        return true;
    }
    m_lastCtrlDest = m_activeData->destination;
    // The pending flag stays set, so this reaches each later Volume block, not just the first.
    if (m_activeData->destination == CDVolume && m_pendingVolumeTrigger)
        m_activeData->triggered = true;
    // The index is in range, because controlDestination stores no other value and -1 was turned
    // away above. The move leaves m_activeData null, which closes the block, while the block keeps
    // its address and its controller entries stay valid.
    m_blocks[size_t(m_activeData->destination)].push_back(std::move(m_activeData));
    return true;
}

bool SoundScriptTemplateEffect::controlDestination(int destination, const std::string&)
{
    if (m_activeData == nullptr) {
        reportEffect(__LINE__, "controlDestination call outside a begin/end effect block.");
        return true;
    }
    // An unusable destination is ignored without a report here. The block keeps its earlier value,
    // and if that is still -1, endEffect reports and drops the block.
    if (destination >= 0 && destination < CDCount && destination != CDController)
        m_activeData->destination = destination;
    return true;
}

bool SoundScriptTemplateEffect::controlSource(int source, const std::string& text)
{
    if (m_activeData == nullptr) {
        reportEffect(__LINE__, "controlSource call outside a begin/end effect block.");
        return true;
    }
    m_activeData->source = source;
    // strtol gives 0 for text that does not start with a number, so "3" sets 3 and "abc" sets 0.
    m_activeData->externIndex = int(std::strtol(text.c_str(), nullptr, 10));
    return true;
}

bool SoundScriptTemplateEffect::envelope(int type)
{
    if (m_activeData == nullptr) {
        reportEffect(__LINE__, "envelope call outside a begin/end effect block.");
        return true;
    }
    m_activeData->envelope = type;
    return true;
}

bool SoundScriptTemplateEffect::param(float value)
{
    if (m_activeData == nullptr) {
        reportEffect(__LINE__, "param call outside a begin/end effect block.");
        return true;
    }
    m_activeData->params.push_back(value);
    return true;
}

bool SoundScriptTemplateEffect::paramController(unsigned number)
{
    if (m_activeData == nullptr) {
        reportEffect(__LINE__, "paramController call outside a begin/end effect block.");
        return true;
    }
    // Both reports let the line go on: a number in use passes to the open block, and
    // getParamController no longer finds the earlier block under it.
    if (number == 0)
        reportEffect(__LINE__, "paramController 0 not valid.");
    else if (m_paramControllers.count(number) != 0)
        DebugMessage(DTAssert, c_templateEffectSource, __LINE__, "false")
            << "paramController " << number << " already in use.";
    m_activeData->paramController = number;
    m_paramControllers[number] = m_activeData.get();
    return true;
}

EffectBlock* SoundScriptTemplateEffect::lastVolumeBlock() const
{
    const auto& volume = m_blocks[CDVolume];
    return volume.empty() ? nullptr : volume.back().get();
}

bool SoundScriptTemplateEffect::setVolumeTrigger()
{
    if (m_activeData != nullptr)
        reportEffect(__LINE__, "Trigger must be set outside a begin/end effect block.", "m_activeData == 0");
    if (m_triggerIsSet)
        reportEffect(__LINE__, "Trigger set twice. Only one trigger per sound is allowed.", "m_triggerIsSet == false");
    m_triggerIsSet = true;
    EffectBlock* last = lastVolumeBlock();
    if (last == nullptr) {
        m_pendingVolumeTrigger = true;
        return true;
    }
    // A Volume block followed by a block for another destination brings this report, yet the
    // trigger still goes to that Volume block.
    if (m_lastCtrlDest != CDVolume)
        reportEffect(__LINE__, "Triggers can only be connected to effects that controls the Volume.",
               "m_lastCtrlDest == CtrlDestParam::Volume");
    last->triggered = true;
    return true;
}

std::unique_ptr<SoundEffect> SoundScriptTemplateEffect::createSoundEffect(int destination,
                                                                          const ControlValues& values) const
{
    if (destination < 0 || destination >= CDCount || m_blocks[size_t(destination)].empty())
        return nullptr;
    auto effect = std::make_unique<SoundEffect>();
    // Nodes follow the order in which the blocks were closed. A block for which buildEffectNode
    // returns null is skipped, so the effect can hold fewer nodes than there are blocks, even
    // none.
    for (const auto& block : m_blocks[size_t(destination)])
        if (std::unique_ptr<EffectNode> node = buildEffectNode(*block, values))
            effect->addNode(std::move(node));
    return effect;
}

const std::vector<std::unique_ptr<EffectBlock>>& SoundScriptTemplateEffect::getBlocks(int destination) const
{
    static const std::vector<std::unique_ptr<EffectBlock>> none;
    return destination >= 0 && destination < CDCount ? m_blocks[size_t(destination)] : none;
}

const EffectBlock* SoundScriptTemplateEffect::getParamController(unsigned number) const
{
    auto entry = m_paramControllers.find(number);
    return entry != m_paramControllers.end() ? entry->second : nullptr;
}

// Blocks are compared by value and position, so two differing blocks closed in the other order
// make the effects unequal. An open block and the controller map take no part.
bool SoundScriptTemplateEffect::operator==(const SoundScriptTemplateEffect& other) const
{
    for (size_t d = 0; d < m_blocks.size(); ++d) {
        const auto& mine = m_blocks[d];
        const auto& theirs = other.m_blocks[d];
        if (mine.size() != theirs.size())
            return false;
        for (size_t i = 0; i < mine.size(); ++i)
            if (!(*mine[i] == *theirs[i]))
                return false;
    }
    return m_pendingVolumeTrigger == other.m_pendingVolumeTrigger && m_triggerIsSet == other.m_triggerIsSet &&
           m_lastCtrlDest == other.m_lastCtrlDest;
}

} // namespace tovi::tw::sound
