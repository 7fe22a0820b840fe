/*
 * The sounds and music of the menus and the HUD, owned by the menu host.
 * Five sound sets, each a sound object built from one sound script, play
 * their patches by event number (event n of a set plays patch n of its
 * script's first set); seven music tracks are film textures whose sound the
 * renderer's film handler plays ("music/" names play alone, in the sound
 * engine's "Music" group). The voice language chooses the folder the
 * scripts' "@Language" stands for, "@RTD" the folder of the sample quality.
 *
 *     MenuSounds sounds(options, host);
 *     sounds.loadSoundSets();                 // the sound set-up, at start
 *     sounds.setMusicFileName(MKMenu, "music/menu.bik");
 *     sounds.loadMusic();
 *     sounds.setMusicReady(); sounds.setMusicAllowed();
 *     sounds.playMusic(MKMenu);
 *     sounds.playMenuOk();                    // a menu action
 *     sounds.updateMusicVolume();             // after the sound options changed
 *
 * What it reads of the sound options and of the host comes through the two
 * interfaces below. Main thread only.
 */
#pragma once

#include <array>
#include <memory>
#include <string>

#include "Engine/Core/RefPtr.h"
#include "Engine/Rend/IBinkTexture.h"

namespace tovi::tw {

namespace sound {
class SoundObject;
}

// What the menu sounds read of the sound options, and the two values they
// write back: the quality in effect and the voice language.
class IMenuSoundOptions {
public:
    virtual ~IMenuSoundOptions() = default;
    virtual bool getDisableSound() const = 0;
    // Percent.
    virtual int getMasterVolume() const = 0;
    virtual int getMusicVolume() const = 0;
    virtual bool getMusicOnOff() const = 0;
    virtual bool getLocalizedDialog() const = 0;
    // 0 11 kHz, 1 22 kHz, 2 44 kHz samples.
    virtual int getQuality() const = 0;
    virtual void setQuality(int quality) = 0;
    // "Japanese", "German" or "UsEnglish".
    virtual std::string getDialogLanguage() const = 0;
    // The voice language in effect; empty until one is set.
    virtual const std::string& getVoiceLanguage() const = 0;
    virtual void setVoiceLanguage(const std::string& language) = 0;
};

// Plain values behind the interface, for a host without a sound options
// page: sound on at full volumes, 22 kHz samples, English dialog.
class MenuSoundOptionValues final : public IMenuSoundOptions {
public:
    bool getDisableSound() const override { return m_disableSound; }
    int getMasterVolume() const override { return m_masterVolume; }
    int getMusicVolume() const override { return m_musicVolume; }
    bool getMusicOnOff() const override { return m_musicOnOff; }
    bool getLocalizedDialog() const override { return m_localizedDialog; }
    int getQuality() const override { return m_quality; }
    void setQuality(int quality) override { m_quality = quality; }
    std::string getDialogLanguage() const override { return m_dialogLanguage; }
    const std::string& getVoiceLanguage() const override { return m_voiceLanguage; }
    void setVoiceLanguage(const std::string& language) override { m_voiceLanguage = language; }

    bool m_disableSound = false;
    int m_masterVolume = 100;
    int m_musicVolume = 100;
    bool m_musicOnOff = true;
    bool m_localizedDialog = false;
    int m_quality = 1;
    std::string m_dialogLanguage = "UsEnglish";
    std::string m_voiceLanguage;
};

// What the menu sounds read of the menu host and the application.
class IMenuSoundHost {
public:
    virtual ~IMenuSoundHost() = default;
    // 0 front end, 1 in game, 3 loading.
    virtual int getMenuContext() = 0;
    // Set once the HUD has set up the level.
    virtual bool isLevelHudReady() = 0;
    // Films playing in the render set-up.
    virtual int getFilmCount() = 0;
    // The running mod's folder, "mods/<mod>/".
    virtual std::string getModPath() = 0;
    // The soldier template that dresses a team (1 or 2).
    virtual std::string getTeamSkinName(int team) = 0;
};

enum MenuSoundSet {
    MSSMenu = 0,      // "Menu/MenuSound.ssc": clicks and selections
    MSSMenuRadio = 1, // "Menu/MenuRadioSound.ssc": radio voices
    MSSGamePlay = 2,  // "Common/GamePlay.ssc": announcements
    MSSFlag = 3,      // "Common/CTF.ssc": capture-the-flag sounds
    MSSHeartbeat = 4, // "Common/Heartbeats.ssc": the low-ticket loop
    MSSCount = 5,
};

enum MusicKind {
    MKNone = 0,
    MKMenu = 1,
    MKLoading = 2,
    MKVictory = 3,
    MKCampaignLost = 4,
    MKDefeat = 5,
    MKDebriefing = 6,
    MKLevel = 7,
    MKCount = 8,
};

class MenuSounds {
public:
    // Both are the caller's and outlive this.
    MenuSounds(IMenuSoundOptions& options, IMenuSoundHost& host);
    // Stops the music it plays and destroys the sets.
    ~MenuSounds();
    MenuSounds(const MenuSounds&) = delete;
    MenuSounds& operator=(const MenuSounds&) = delete;

    // The script of a set.
    static const char* getSoundScript(MenuSoundSet set);

    // Sound sets: the quality and language folders, then each set built
    // anew from its script (a set the sound engine cannot make stays absent).
    void loadSoundSets();
    // Null when absent.
    sound::SoundObject* getSoundSet(MenuSoundSet set) { return m_sets[set].get(); }

    // The menus' action sounds; each answers true whether or not it played.
    // The "PlayMenu" ones play only in the front end (menu context 0).
    bool playMenuOk() { return playMenuEvent(5, true); }
    bool playMenuCancel() { return playMenuEvent(6, true); }
    bool playMenuCheck() { return playMenuEvent(7, true); }
    bool playMenuHighLight() { return playMenuEvent(8, true); }
    bool playMenuInvalid() { return playMenuEvent(9, true); }
    bool playMenuUnCheck() { return playMenuEvent(10, true); }
    bool playMenuStartGame();
    bool playLoadMenuOk() { return playMenuEvent(5, false); }
    bool playLoadMenuCancel() { return playMenuEvent(6, false); }
    bool playLoadMenuHighLight() { return playMenuEvent(8, false); }
    bool playLoadMenuStartGame();
    // The selection sounds 1 to 4 of the menu set, in any context.
    void playMenuSound(int n) { playMenuEvent(n, false); }
    // Only once the HUD set up the level: the map (game-play event 4), a chat
    // line (game-play event 5), radio voice n.
    void playMapSound();
    void playChatSound();
    void playMenuRadioSound(int n);
    // The console's debug rows: any time.
    void playGamePlaySoundDebug(int n) { playEvent(MSSGamePlay, n); }
    void playCTFSoundDebug(int n) { playEvent(MSSFlag, n); }

    // Music. The six named tracks' files, relative to the mod folder, for
    // kinds MKMenu to MKDebriefing; MKLevel's track comes from the loading
    // screen (setLevelMusicTrack).
    void setMusicFileName(MusicKind kind, const std::string& fileName);
    const std::string& getMusicFileName(MusicKind kind) const { return m_musicFiles[kind]; }
    // The film texture of the file, or null: none without a texture, and
    // none with "Music not found:" for a texture that plays no film.
    kov2::RefPtr<kov2::rend::IBinkTexture> loadMusicTrack(const std::string& fileName);
    // The six named tracks, from the mod folder; the level music stays.
    void loadMusic();
    void setLevelMusicTrack(kov2::RefPtr<kov2::rend::IBinkTexture> track) { m_tracks[MKLevel] = std::move(track); }
    kov2::rend::IBinkTexture* getTrack(MusicKind kind) const { return m_tracks[kind].get(); }

    // Plays the kind's track alone, when music may play now; the kind is
    // remembered either way (kinds outside 1 to 7 play nothing).
    void playMusic(int kind);
    void stopAllMusic();
    void stopOtherMusic(int kind);
    // After a change of the sound options or the end of a film: the kind
    // asked for last plays, or all stops, and every track takes the volume.
    void updateMusicVolume();
    // The music volume: music x master percent, never exactly 0.
    float getMusicVolume() const;

    int getCurrentMusicKind() const { return m_currentMusicKind; }
    // Set by the application once sound and menus are up, and by the sound
    // options' music switch; neither goes back.
    void setMusicReady() { m_musicReady = true; }
    void setMusicAllowed() { m_musicAllowed = true; }
    // Refreshed from the render set-up's film count (also by the front end's frame).
    void refreshFilmPlaying();
    bool isFilmPlaying() const { return m_filmPlaying; }

    // The voice language of a team skin: the dialog language, or without
    // localized dialog the radio language of the soldier template of that name.
    std::string getVoiceLanguageOf(const std::string& teamSkinName) const;
    // The local player's team's language becomes the voice language; the
    // radio, game-play and flag sets are built again when it changed.
    void setVoiceLanguage();
    // Each living player's soldier reloads its sounds in its team's language.
    void setVoiceLanguageOfAllPlayers();

private:
    bool playMenuEvent(int n, bool frontEndOnly);
    void playEvent(MenuSoundSet set, int n);
    void createSet(MenuSoundSet set);
    // The conditions under which music plays (the film flag as last refreshed).
    bool mayPlayMusic() const;

    IMenuSoundOptions& m_options;
    IMenuSoundHost& m_host;
    std::array<std::unique_ptr<sound::SoundObject>, MSSCount> m_sets;
    std::array<std::string, MKCount> m_musicFiles;
    std::array<kov2::RefPtr<kov2::rend::IBinkTexture>, MKCount> m_tracks;
    int m_currentMusicKind = MKNone;
    bool m_musicReady = false;
    bool m_musicAllowed = false;
    bool m_filmPlaying = false;
};

} // namespace tovi::tw
