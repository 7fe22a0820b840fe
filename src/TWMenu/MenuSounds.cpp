/*
 * Plays menu and HUD sounds from sets built out of sound scripts, and music from film textures.
 * Set-up registers the folders for sample quality and language and then builds the sets; event
 * calls pick a patch from a set by number, and a set that is absent stays silent. Music requests
 * record the wanted kind first and then check the options and a cached film flag, so a later
 * volume update can start what was held back. A change of voice language registers the new folder
 * before the sets that speak are rebuilt.
 */
#include "TWMenu/MenuSounds.h"

#include "Engine/Core/DebugMessage.h"
#include "Engine/Rend/ITextureManager.h"
#include "Engine/World/IGame.h"
#include "Engine/World/IObjectTemplateManager.h"
#include "Engine/World/IPlayer.h"
#include "Engine/World/WorldManagers.h"
#include "TWGame/TWPlayer.h"
#include "TWSoundEngine/PatchPlayer.h"
#include "TWSoundEngine/SoundEngine.h"
#include "TWSoundEngine/SoundScriptParser.h"
#include "WorldObjTemplSoundTW/SoundObject.h"
#include "WorldObjTemplTW/TWSoldier.h"
#include "WorldObjTemplTW/TWSoldierTemplate.h"

namespace tovi::tw {

using namespace kov2;

namespace {

constexpr const char* c_soundMusicSource = "TWMenu\\SoundMusic";

// Values other than 0 and 2 give the 22 kHz folder, matching the fallback to 1 in loadSoundSets.
const char* qualityFolder(int quality) { return quality == 0 ? "11kHz" : quality == 2 ? "44kHz" : "22kHz"; }

int teamOf(world::IPlayer* player)
{
    auto* gamePlayer = queryInterfaceAs<world::IGamePlayer>(player);
    return gamePlayer != nullptr ? gamePlayer->getGameTeam() : 0;
}

} // namespace

MenuSounds::MenuSounds(IMenuSoundOptions& options, IMenuSoundHost& host) : m_options(options), m_host(host) {}

MenuSounds::~MenuSounds() { stopAllMusic(); }

// The enum value is the index, so the array must keep the order of MenuSoundSet; MSSCount itself
// lies past its end.
const char* MenuSounds::getSoundScript(MenuSoundSet set)
{
    static const char* const scripts[MSSCount] = {"Menu/MenuSound.ssc", "Menu/MenuRadioSound.ssc",
                                                  "Common/GamePlay.ssc", "Common/CTF.ssc", "Common/Heartbeats.ssc"};
    return scripts[set];
}

// ---- sound sets ----

// The set is destroyed before its replacement is made. Its sounds play at
// the listener, wherever the camera is.
void MenuSounds::createSet(MenuSoundSet set)
{
    // Emptying the slot first means a failed creation leaves it null, which playEvent takes as
    // silence.
    m_sets[set].reset();
    sound::SoundEngine* engine = sound::getSoundEngine();
    std::unique_ptr<sound::SoundObject> made(engine != nullptr ? sound::createSoundObject(*engine) : nullptr);
    if (made == nullptr)
        return;
    made->load(getSoundScript(set));
    made->setListenerRelativeAll(true);
    m_sets[set] = std::move(made);
}

void MenuSounds::loadSoundSets()
{
    std::string language = m_options.getVoiceLanguage();
    // The fallback is not written back to the options. While the stored voice language is still
    // empty, the first setVoiceLanguage that finds a non-empty language therefore sees a change
    // and rebuilds the spoken sets.
    if (language.empty())
        language = m_options.getDialogLanguage();
    int quality = m_options.getQuality();
    if (quality != 0 && quality != 1 && quality != 2)
        quality = 1;
    m_options.setQuality(quality);
    // Both folders must be registered before the loop below, because createSet loads scripts whose
    // "@RTD" and "@Language" stand for them.
    sound::SoundScriptParser::addRunTimeDirectory("RTD", qualityFolder(quality));
    sound::SoundScriptParser::addRunTimeDirectory("Language", language);
    for (int set = 0; set < MSSCount; ++set)
        createSet(MenuSoundSet(set));
}

// Event n is the patch n of the script's first (only) set.
void MenuSounds::playEvent(MenuSoundSet set, int n)
{
    if (m_sets[set] == nullptr)
        return;
    if (sound::PatchPlayerSet* sounds = m_sets[set]->getPatchSet(0))
        sounds->play(n);
}

bool MenuSounds::playMenuEvent(int n, bool frontEndOnly)
{
    // The film flag is the value from the last refresh, not a fresh count, so a film that has just
    // started mutes clicks only after refreshFilmPlaying has run.
    if (m_sets[MSSMenu] == nullptr || m_filmPlaying)
        return true;
    if (frontEndOnly && m_host.getMenuContext() != 0)
        return true;
    playEvent(MSSMenu, n);
    return true;
}

bool MenuSounds::playMenuStartGame()
{
    DebugMessage(DTDebug, c_soundMusicSource, __LINE__) << "playMenuStartGame";
    return playMenuEvent(11, true);
}

bool MenuSounds::playLoadMenuStartGame()
{
    DebugMessage(DTDebug, c_soundMusicSource, __LINE__) << "playMenuStartGame";
    return playMenuEvent(11, false);
}

void MenuSounds::playMapSound()
{
    if (m_host.isLevelHudReady())
        playEvent(MSSGamePlay, 4);
}

void MenuSounds::playChatSound()
{
    if (m_host.isLevelHudReady())
        playEvent(MSSGamePlay, 5);
}

void MenuSounds::playMenuRadioSound(int n)
{
    if (m_host.isLevelHudReady())
        playEvent(MSSMenuRadio, n);
}

// ---- music ----

void MenuSounds::setMusicFileName(MusicKind kind, const std::string& fileName)
{
    if (kind >= MKMenu && kind <= MKDebriefing)
        m_musicFiles[kind] = fileName;
}

RefPtr<rend::IBinkTexture> MenuSounds::loadMusicTrack(const std::string& fileName)
{
    // The manager hands out a reference, so each path below must either release it or pass it to
    // the returned pointer.
    rend::ITexture* texture = rend::textureManager != nullptr ? rend::textureManager->getTexture(fileName) : nullptr;
    if (texture == nullptr)
        return {};
    auto* film = queryInterfaceAs<rend::IBinkTexture>(texture);
    if (film == nullptr) {
        DebugMessage(DTDebug, c_soundMusicSource, __LINE__) << "Music not found:" << fileName;
        texture->release();
        return {};
    }
    // The track keeps the reference the manager handed out.
    return RefPtr<rend::IBinkTexture>(film);
}

void MenuSounds::loadMusic()
{
    const std::string modPath = m_host.getModPath();
    for (MusicKind kind : {MKMenu, MKLoading, MKVictory, MKDefeat, MKCampaignLost, MKDebriefing}) {
        // No name, no music: the mod folder itself is no film.
        const std::string& name = m_musicFiles[kind];
        m_tracks[kind] = name.empty() ? RefPtr<rend::IBinkTexture>() : loadMusicTrack(modPath + name);
    }
}

void MenuSounds::refreshFilmPlaying() { m_filmPlaying = m_host.getFilmCount() > 0; }

bool MenuSounds::mayPlayMusic() const
{
    return m_musicReady && !m_options.getDisableSound() && m_options.getMusicOnOff() &&
           float(m_options.getMusicVolume()) * 0.01f != -1.0f && m_musicAllowed && !m_filmPlaying;
}

// Both percentages are scaled to 0..1 and multiplied: music 80 and master 50 give 0.8 x 0.5 = 0.4.
// If either is 0 the result is 0.01.
float MenuSounds::getMusicVolume() const
{
    const float volume = (float(m_options.getMusicVolume()) * 0.01f) * (float(m_options.getMasterVolume()) * 0.01f);
    // A music volume of 0 still plays, quietly: silence is the switch's job.
    return volume == 0.0f ? 0.01f : volume;
}

void MenuSounds::playMusic(int kind)
{
    refreshFilmPlaying();
    // Stored before the checks, so a kind refused now, for instance during a film, is what
    // updateMusicVolume starts later.
    m_currentMusicKind = kind;
    // Leaving here does not stop a track that is already running; updateMusicVolume does that when
    // music may not play.
    if (!mayPlayMusic() || kind < MKMenu || kind > MKLevel)
        return;
    if (rend::IBinkTexture* track = m_tracks[size_t(kind)].get()) {
        track->playMusic(true);
        track->control(getMusicVolume());
    }
    // Runs even when the wanted kind has no track: asking for MKLevel before its track is set
    // silences the rest.
    stopOtherMusic(kind);
}

void MenuSounds::stopAllMusic()
{
    for (const RefPtr<rend::IBinkTexture>& track : m_tracks)
        if (track)
            track->playMusic(false);
}

void MenuSounds::stopOtherMusic(int kind)
{
    for (int other = MKMenu; other <= MKLevel; ++other)
        if (other != kind && m_tracks[size_t(other)])
            m_tracks[size_t(other)]->playMusic(false);
}

// When music may not play, the tracks are stopped and volume stays 0, which the loop then gives to
// each loaded track.
void MenuSounds::updateMusicVolume()
{
    refreshFilmPlaying();
    float volume = 0.0f;
    if (mayPlayMusic()) {
        playMusic(m_currentMusicKind);
        volume = getMusicVolume();
    } else {
        stopAllMusic();
    }
    for (const RefPtr<rend::IBinkTexture>& track : m_tracks)
        if (track)
            track->control(volume);
}

// ---- voice language ----

std::string MenuSounds::getVoiceLanguageOf(const std::string& teamSkinName) const
{
    // With localized dialog on, or when no soldier template has that name, the dialog language
    // below applies.
    if (!m_options.getLocalizedDialog() && world::objectTemplateManager != nullptr) {
        if (auto* soldier = dynamic_cast<world::TWSoldierTemplate*>(world::objectTemplateManager->getTemplateByName(teamSkinName)))
            return soldier->m_radioLanguage;
    }
    return m_options.getDialogLanguage();
}

void MenuSounds::setVoiceLanguage()
{
    world::IPlayer* local = world::playerManager != nullptr ? world::playerManager->getLocalPlayer() : nullptr;
    if (local == nullptr)
        return;
    // Any team other than 2, including the 0 teamOf gives for a player without the game interface,
    // uses the skin of team 1.
    const std::string language = getVoiceLanguageOf(m_host.getTeamSkinName(teamOf(local) == 2 ? 2 : 1));
    if (language == m_options.getVoiceLanguage())
        return;
    sound::SoundScriptParser::addRunTimeDirectory("Language", language);
    m_options.setVoiceLanguage(language);
    DebugMessage(DTDebug, c_soundMusicSource, __LINE__) << "Setting mVoiceLanguage: " << language;
    // The spoken sets name the language's folder; the others do not change.
    for (MenuSoundSet set : {MSSMenuRadio, MSSGamePlay, MSSFlag})
        if (m_sets[set] != nullptr)
            createSet(set);
}

void MenuSounds::setVoiceLanguageOfAllPlayers()
{
    if (world::playerManager == nullptr)
        return;
    for (world::IPlayer* player : world::playerManager->getPlayers()) {
        auto* gamePlayer = queryInterfaceAs<world::IGamePlayer>(player);
        if (gamePlayer == nullptr || !gamePlayer->isAlive())
            continue;
        const int team = gamePlayer->getGameTeam() == 2 ? 2 : 1;
        // Set anew for each player just before the reload, since teams may speak different
        // languages and the folder name is shared.
        sound::SoundScriptParser::addRunTimeDirectory("Language", getVoiceLanguageOf(m_host.getTeamSkinName(team)));
        TWPlayer* twPlayer = TWPlayer::from(player);
        // The body may be missing or not a soldier; such players are passed over.
        if (auto* soldier = twPlayer != nullptr ? dynamic_cast<world::TWSoldier*>(twPlayer->getBodyObject()) : nullptr)
            soldier->reloadSound();
    }
}

} // namespace tovi::tw
