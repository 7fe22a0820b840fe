// The menus' sounds and music: the five sets from their scripts and their
// events, the quality and language folders, the music tracks as film
// textures with their volumes and the conditions under which they play.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/ClassManager.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Rend/RendTestSupport.h"
#include "Engine/RendTexture/TextureHandlerTarga.h"
#include "Engine/RendTexture/TextureManager.h"
#include "Engine/RendTextureBink/TextureHandlerBink.h"
#include "Engine/World/IObjectTemplateManager.h"
#include "Engine/World/IPlayer.h"
#include "Engine/World/WorldManagers.h"
#include "TWGame/TWPlayer.h"
#include "TWMenu/MenuSounds.h"
#include "TWSoundEngine/PatchPlayer.h"
#include "TWSoundEngine/SoundEngine.h"
#include "TWSoundEngine/SoundScriptFiles.h"
#include "TWSoundEngine/SoundScriptParser.h"
#include "WorldObjTemplSoundTW/LoopbackSound.h"
#include "WorldObjTemplSoundTW/SoundObject.h"
#include "support/DiskFiles.h"
#include "support/SoundSignal.h"
#include "support/StartedEngine.h"
#include "support/TestFilm.h"
#include "support/TestSupport.h"
#include "support/WaveFile.h"

using namespace tovi::tw;
using namespace tovi::tw::sound;
using namespace tovi::kov2;
using halvo::test::MessageCapture;

namespace {

// Checks a MenuSounds object from outside: each test sets option values and the fake host's
// answers, calls an action, then reads what the loopback device lists as playing or which film
// texture is sounding. The sound fixture feeds scripts and samples from memory, and its tests load
// the sets themselves before they play. The music fixture puts its own texture manager in the
// global pointer, and its tests call loadMusic before they look at tracks. Players, object
// templates and that global pointer outlive a single test, so whoever changes them puts them back.
struct FakeHost final : IMenuSoundHost {
    int getMenuContext() override { return context; }
    bool isLevelHudReady() override { return hudReady; }
    int getFilmCount() override { return films; }
    std::string getModPath() override { return "mods/Halvo/"; }
    std::string getTeamSkinName(int team) override { return team == 2 ? "Allied" : "Axis"; }

    // The tests use 0 for the front end and 1 for in game.
    int context = 0;
    bool hudReady = false;
    // A count above 0 means a film is playing. The sound test calls refreshFilmPlaying after
    // changing it, while the music test relies on playMusic and updateMusicVolume noticing the
    // change by themselves.
    int films = 0;
};

// The table's keys carry the leading @ with which the scripts write an alias, so directory("RTD")
// reads the entry behind "@RTD/menu5.wav".
std::string directory(const std::string& id) { return SoundScriptParser::getRunTimeDirectories().at("@" + id); }

// The loopback device, samples in memory and each set's script: patch n of
// the menu set plays "<quality folder>/menu<n>.wav".
class MenuSoundSetsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The group is there before a set loads, because each patch of the menu script joins it.
        // The spoken scripts have no addGroup line, and their patches are listed under Default.
        m_loopback.engine().groups().addGroup("Menu");
        const std::vector<uint8_t> tone = tovi::test::makeWave(tovi::test::pcmBytes(tovi::test::makeTone(22050, 500.0, 0.05)));
        std::string menu;
        // Patches are numbered by their order in the script, so event n plays patch n and the file
        // number in the listing tells which event was played. Twelve are needed because the
        // highest event expected below is 11.
        for (int n = 0; n < 12; ++n) {
            // The samples exist only under 22kHz, so the tests that listen for menu events leave
            // the quality at its default, which must resolve to that folder.
            m_loopback.addSample("22kHz/menu" + std::to_string(n) + ".wav", tone);
            menu += "newPatch\nload @RTD/menu" + std::to_string(n) + ".wav\naddGroup Volume Menu\n";
        }
        m_scripts.put("Menu/MenuSound.ssc", menu);
        m_loopback.addSample("UsEnglish/go.wav", tone);
        // These four sets share one file reached through @Language. The listing therefore shows
        // the voice folder in effect, but not which of the four sets played.
        for (const char* script : {"Menu/MenuRadioSound.ssc", "Common/GamePlay.ssc", "Common/CTF.ssc",
                                   "Common/Heartbeats.ssc"})
            m_scripts.put(script, "newPatch\nload @Language/go.wav\n");
    }
    // The sounds go while the device, scripts, options and host they were using still exist.
    void TearDown() override { m_sounds.reset(); }

    // What sounds after a sound update; then the short tones play out, so
    // each check starts from silence.
    std::string playing()
    {
        // One step lets a patch just started show up; the list is taken before the loop below lets
        // it end.
        m_loopback.run(0.05f);
        const std::string list = m_loopback.engine().listPlaying();
        // At most 20 steps of 0.05 s, one second in all: a patch that never ends fails the check
        // below instead of hanging the test.
        for (int i = 0; i < 20 && !m_loopback.engine().listPlaying().empty(); ++i)
            m_loopback.run(0.05f);
        EXPECT_EQ(m_loopback.engine().listPlaying(), "");
        return list;
    }

    halvo::test::LoopbackSound m_loopback;
    halvo::test::ScriptFiles m_scripts;
    MenuSoundOptionValues m_options;
    FakeHost m_host;
    // Declared last because it is built with m_options and m_host, which must exist first. It is
    // also built before SetUp writes the scripts, so each test has to call loadSoundSets itself.
    std::unique_ptr<MenuSounds> m_sounds = std::make_unique<MenuSounds>(m_options, m_host);
};

} // namespace

TEST_F(MenuSoundSetsTest, TheQualityChoosesTheSampleFolderAndTheDialogLanguageTheVoiceFolder)
{
    // 0, 1 and 2 each have a folder; other values end as 1, in the folder and in the options
    // alike. For example 7 gives 22kHz, and m_quality then reads 1.
    const struct {
        int quality;
        const char* folder;
        int kept;
    } cases[] = {{0, "11kHz", 0}, {2, "44kHz", 2}, {1, "22kHz", 1}, {7, "22kHz", 1}, {-1, "22kHz", 1}};
    for (const auto& c : cases) {
        m_options.m_quality = c.quality;
        m_sounds->loadSoundSets();
        EXPECT_EQ(directory("RTD"), c.folder) << c.quality;
        EXPECT_EQ(m_options.m_quality, c.kept) << "the options take the quality in effect";
    }
    EXPECT_EQ(directory("Language"), "UsEnglish");
    m_options.m_voiceLanguage = "German";
    m_sounds->loadSoundSets();
    EXPECT_EQ(directory("Language"), "German") << "a voice language in effect wins over the dialog's";
    // The voice folder is German here and this test adds no German/go.wav to the device, so a
    // spoken set is expected to exist even when its sample does not.
    for (int set = 0; set < MSSCount; ++set)
        EXPECT_NE(m_sounds->getSoundSet(MenuSoundSet(set)), nullptr) << MenuSounds::getSoundScript(MenuSoundSet(set));
}

TEST_F(MenuSoundSetsTest, EventsPlayTheirPatchAtTheListenerInTheMenuGroupWhereTheContextAllows)
{
    m_sounds->loadSoundSets();
    EXPECT_TRUE(m_sounds->playMenuOk());
    EXPECT_EQ(playing(), "22kHz/menu5.wav group Menu vol 1 pitch 1 3d 1");
    // The playMenu actions sound only in the front end, the playLoadMenu ones in both contexts
    // with the same event. playMenuCancel, for instance, gives menu6.wav in context 0 and silence
    // in context 1, while playLoadMenuCancel gives menu6.wav in both.
    const struct {
        bool (MenuSounds::*action)();
        int frontEnd; // event in the front end, -1 none
        int inGame;   // event in game
    } actions[] = {
        {&MenuSounds::playMenuCancel, 6, -1},        {&MenuSounds::playMenuCheck, 7, -1},
        {&MenuSounds::playMenuHighLight, 8, -1},     {&MenuSounds::playMenuInvalid, 9, -1},
        {&MenuSounds::playMenuUnCheck, 10, -1},      {&MenuSounds::playMenuStartGame, 11, -1},
        {&MenuSounds::playLoadMenuOk, 5, 5},         {&MenuSounds::playLoadMenuCancel, 6, 6},
        {&MenuSounds::playLoadMenuHighLight, 8, 8}, {&MenuSounds::playLoadMenuStartGame, 11, 11},
    };
    for (int context : {0, 1}) {
        m_host.context = context;
        for (const auto& a : actions) {
            // get() is needed because unique_ptr has no ->* operator for calling through a member
            // pointer.
            EXPECT_TRUE((m_sounds.get()->*a.action)()) << "an action succeeds whether or not it plays";
            const int event = context == 0 ? a.frontEnd : a.inGame;
            EXPECT_EQ(playing(), event < 0 ? "" : "22kHz/menu" + std::to_string(event) + ".wav group Menu vol 1 pitch 1 3d 1")
                << context << " " << event;
        }
    }
    // The loop above leaves the context at 1, where the playMenu actions are silent. playMenuSound
    // takes the event number directly and plays all the same.
    m_sounds->playMenuSound(2);
    EXPECT_EQ(playing(), "22kHz/menu2.wav group Menu vol 1 pitch 1 3d 1") << "in any context";

    // While a film plays the menus are silent.
    m_host.films = 1;
    m_sounds->refreshFilmPlaying();
    m_sounds->playLoadMenuOk();
    m_sounds->playMenuSound(1);
    EXPECT_EQ(playing(), "");

    // The HUD's sounds wait for the level's HUD.
    m_sounds->playChatSound();
    m_sounds->playMenuRadioSound(0);
    EXPECT_EQ(playing(), "");
    // The film is still counted at this point, so the HUD's sounds are expected in spite of it:
    // they depend on hudReady, not on the film.
    m_host.hudReady = true;
    m_sounds->playMenuRadioSound(0);
    EXPECT_EQ(playing(), "UsEnglish/go.wav group Default vol 1 pitch 1 3d 1");
    m_sounds->playGamePlaySoundDebug(0);
    EXPECT_EQ(playing(), "UsEnglish/go.wav group Default vol 1 pitch 1 3d 1");
}

TEST_F(MenuSoundSetsTest, WithoutAScriptOrASetNothingPlays)
{
    // Replaced before the load, so the menu set is read from a script that has no patches.
    m_scripts.put("Menu/MenuSound.ssc", "");
    m_sounds->loadSoundSets();
    EXPECT_TRUE(m_sounds->playMenuOk());
    EXPECT_EQ(playing(), "");
    // A second object that never loads its sets: its actions must still succeed and start nothing.
    MenuSounds unloaded(m_options, m_host);
    EXPECT_TRUE(unloaded.playMenuOk());
    unloaded.playMapSound();
    EXPECT_EQ(m_loopback.engine().getActivePatchCount(), 0);
}

namespace {

// A 1 x 1 picture: a texture that plays no film.
std::string targa()
{
    // A Targa header is 18 bytes. The fields set here describe one uncompressed pixel of 32 bits,
    // so exactly four bytes follow it, 22 in all.
    std::string bytes(18, '\0');
    bytes[2] = 2;
    bytes[12] = 1;
    bytes[14] = 1;
    bytes[16] = 32;
    bytes[17] = 8;
    return bytes + std::string("\x10\x20\x30\xff", 4);
}

// Music tracks: the texture manager with the film and Targa handlers over
// files in memory, on a renderer that makes its textures.
class MenuMusicTest : public ::testing::Test {
protected:
    MenuMusicTest()
    {
        rend::textureManager = m_textures.get();
        for (rend::ITextureHandler* handler :
             std::initializer_list<rend::ITextureHandler*>{new rend::TextureHandlerBink(), new rend::TextureHandlerTarga()}) {
            m_textures->addHandler(handler);
            // Gives up the fixture's own reference once the manager has the handler; later loads
            // reach the handlers through the manager.
            handler->release();
        }
        halvo::test::TestFilmShape shape;
        shape.frames = 50;
        const std::vector<uint8_t> film = halvo::test::writeTestFilm(shape);
        // The memory disk matches names exactly: the manager asks with its
        // handlers' extensions.
        for (const char* name : {"menu", "load", "win"})
            m_files.put(std::string("mods/Halvo/music/") + name + ".OGV", std::string(film.begin(), film.end()));
        m_files.put("mods/Halvo/music/lose.TGA", targa());
        // Names are relative to the mod's folder and end in .bik whatever the file is:
        // "music/menu.bik" is looked for under mods/Halvo/ and found there as menu.OGV.
        m_sounds.setMusicFileName(MKMenu, "music/menu.bik");
        m_sounds.setMusicFileName(MKLoading, "music/load.bik");
        m_sounds.setMusicFileName(MKVictory, "music/win.bik");
        m_sounds.setMusicFileName(MKDefeat, "music/lose.bik");
        // No file of this name is put in memory, and kinds such as MKLevel get no name at all: two
        // different ways to end without a track.
        m_sounds.setMusicFileName(MKDebriefing, "music/missing.bik");
        m_options.m_musicVolume = 50;
        m_options.m_masterVolume = 50;
    }
    ~MenuMusicTest() override
    {
        // The music stops while the fixture's texture manager is still the global one. m_sounds
        // itself is destroyed after this body, and before m_textures, which is declared earlier.
        m_sounds.stopAllMusic();
        rend::textureManager = m_previous;
    }

    // The cast is unchecked: it relies on loadMusic keeping film textures only. A null track stays
    // null.
    rend::BinkTexture* track(MusicKind kind) { return static_cast<rend::BinkTexture*>(m_sounds.getTrack(kind)); }
    // The sounding track is state of the BinkTexture class, not of m_sounds, so comparing this
    // pointer with track() shows which one kind is heard.
    static rend::BinkTexture* sounding() { return rend::BinkTexture::playingMusic(); }

    // Set up in a lambda so that makeTextures is already true when m_scope, the next member, takes
    // the renderer.
    halvo::test::TestRenderer* m_renderer = [] {
        auto* r = new halvo::test::TestRenderer();
        r->makeTextures = true;
        return r;
    }();
    halvo::test::ScopedRenderer m_scope{m_renderer};
    halvo::test::ScriptFiles m_files;
    RefPtr<rend::ITextureManager> m_textures{static_cast<rend::ITextureManager*>(
        createClassInstance<rend::TextureManager>(rend::ITextureManager::c_iid, nullptr))};
    // Member initialisers run before the constructor's body, so this holds the manager from before
    // the body replaces the global pointer.
    rend::ITextureManager* m_previous = rend::textureManager;
    MenuSoundOptionValues m_options;
    FakeHost m_host;
    MenuSounds m_sounds{m_options, m_host};
};

} // namespace

TEST_F(MenuMusicTest, TracksAreTheModsFilmTexturesAndAPictureIsNoMusic)
{
    // Capturing starts before loadMusic because the "not found" line is written during the load.
    MessageCapture capture;
    m_sounds.loadMusic();
    EXPECT_NE(track(MKMenu), nullptr);
    EXPECT_NE(track(MKLoading), nullptr);
    EXPECT_NE(track(MKVictory), nullptr);
    // The picture's file exists and has a handler, but it is no film, so it is dropped and
    // reported like a missing file, under the .bik name asked for.
    EXPECT_EQ(track(MKDefeat), nullptr);
    EXPECT_TRUE(capture.contains(DTDebug, "Music not found:mods/Halvo/music/lose.bik"));
    EXPECT_EQ(track(MKDebriefing), nullptr) << "a missing file gives no track";
    EXPECT_EQ(track(MKCampaignLost), nullptr) << "no name, no track";
    EXPECT_EQ(track(MKLevel), nullptr);
}

TEST_F(MenuMusicTest, AKindPlaysItsTrackAloneAtMusicTimesMasterVolumeOnceMusicMayPlay)
{
    m_sounds.loadMusic();
    m_sounds.playMusic(MKMenu);
    EXPECT_EQ(sounding(), nullptr) << "before the application is ready and music allowed";
    // This reports the kind asked for, not what is heard: the request is kept even while nothing
    // may play.
    EXPECT_EQ(m_sounds.getCurrentMusicKind(), MKMenu);
    m_sounds.setMusicReady();
    m_sounds.setMusicAllowed();

    // Music 50 and master 50: a quarter.
    m_sounds.updateMusicVolume();
    // The request made before music was allowed is taken up by updateMusicVolume, without a second
    // playMusic.
    EXPECT_EQ(sounding(), track(MKMenu));
    EXPECT_FLOAT_EQ(m_sounds.getMusicVolume(), 0.25f);
    // Track volumes run up to 65535: 0.25 * 65535 is 16383.75, cut to 16383.
    EXPECT_EQ(track(MKMenu)->getVolume(), uint32_t(0.25 * 65535));
    m_sounds.playMusic(MKVictory);
    EXPECT_EQ(sounding(), track(MKVictory)) << "one track at a time";
    EXPECT_EQ(track(MKVictory)->getVolume(), uint32_t(0.25 * 65535));

    // A film stops nothing and starts nothing; after it the kind asked for plays.
    m_host.films = 1;
    m_sounds.playMusic(MKMenu);
    EXPECT_EQ(sounding(), track(MKVictory));
    m_host.films = 0;
    m_sounds.updateMusicVolume();
    EXPECT_EQ(sounding(), track(MKMenu));

    // Music 0 still plays, at 0.01; switched off, every track stops silent.
    m_options.m_musicVolume = 0;
    m_options.m_masterVolume = 100;
    m_sounds.updateMusicVolume();
    EXPECT_EQ(sounding(), track(MKMenu));
    // 0 * 1.0 would give 0, but the volume has a floor of 0.01: 655.35, cut to 655. Only the
    // switch below turns music off.
    EXPECT_EQ(track(MKMenu)->getVolume(), uint32_t(0.01f * 65535));
    m_options.m_musicOnOff = false;
    m_sounds.updateMusicVolume();
    EXPECT_EQ(sounding(), nullptr);
    // The loading track has not played so far in this test, so switching off must reach every
    // track and not just the one sounding.
    EXPECT_EQ(track(MKLoading)->getVolume(), rend::BinkTexture::c_minVolume);

    // A kind without a track only stops the others.
    m_options.m_musicOnOff = true;
    m_sounds.playMusic(MKLoading);
    EXPECT_EQ(sounding(), track(MKLoading));
    // MKDefeat has a name but no track, so the loading track stops and nothing takes its place.
    m_sounds.playMusic(MKDefeat);
    EXPECT_EQ(sounding(), nullptr);
    m_sounds.playMusic(9);
    EXPECT_EQ(m_sounds.getCurrentMusicKind(), 9);
}

// The local player's team chooses the voice language from its skin's
// soldier template, unless dialog is localized.
TEST_F(MenuSoundSetsTest, TheLocalTeamsSkinGivesTheVoiceLanguageAndOnlyAChangeReloadsTheSpokenSets)
{
    // The template names match what FakeHost returns as team skins, so team 1 leads to Axis and
    // German, team 2 to Allied and Japanese.
    halvo::test::runConsole("ObjectTemplate.create TWSoldier Axis\nObjectTemplate.radioLanguage German\n"
                            "ObjectTemplate.create TWSoldier Allied\nObjectTemplate.radioLanguage Japanese");
    // Only German gets a sample; the Japanese steps look at the folder and the option and play
    // nothing.
    m_loopback.addSample("German/go.wav", tovi::test::makeWave(tovi::test::pcmBytes(tovi::test::makeTone(22050, 700.0, 0.05))));
    m_sounds->loadSoundSets();
    EXPECT_EQ(m_sounds->getVoiceLanguageOf("Axis"), "German");
    EXPECT_EQ(m_sounds->getVoiceLanguageOf("Nobody"), "UsEnglish") << "no such template: the dialog language";

    world::IPlayer* player = world::playerManager->createPlayerByClassName("TWPlayer", "Listener", -1);
    ASSERT_NE(player, nullptr);
    world::playerManager->setLocalPlayer(player);
    TWPlayer::from(player)->setTeam(1);
    {
        MessageCapture capture;
        // The language is found in steps: local player, team 1, skin Axis, template Axis,
        // radioLanguage German.
        m_sounds->setVoiceLanguage();
        EXPECT_TRUE(capture.contains(DTDebug, "Setting mVoiceLanguage: German"));
        EXPECT_EQ(m_options.m_voiceLanguage, "German");
        EXPECT_EQ(directory("Language"), "German");
        m_host.hudReady = true;
        m_sounds->playMenuRadioSound(0);
        EXPECT_EQ(playing(), "German/go.wav group Default vol 1 pitch 1 3d 1") << "the radio set was built again";
        // Emptied so that the next check sees only messages from the second call.
        capture.clear();
        m_sounds->setVoiceLanguage();
        EXPECT_TRUE(capture.texts(DTDebug).empty()) << "the same language reloads nothing";
    }
    TWPlayer::from(player)->setTeam(2);
    m_sounds->setVoiceLanguage();
    EXPECT_EQ(m_options.m_voiceLanguage, "Japanese");

    // Every living player in list order: the folder keeps the last one's
    // language, the voice language in effect stays.
    world::IPlayer* other = world::playerManager->createPlayerByClassName("TWPlayer", "Other", -1);
    ASSERT_NE(other, nullptr);
    TWPlayer::from(other)->setTeam(1);
    TWPlayer::from(other)->setAlive(true);
    m_sounds->setVoiceLanguageOfAllPlayers();
    EXPECT_EQ(directory("Language"), "German");
    TWPlayer::from(player)->setAlive(true);
    // Now only the first player lives: team 2, skin Allied, Japanese.
    TWPlayer::from(other)->setAlive(false);
    m_sounds->setVoiceLanguageOfAllPlayers();
    EXPECT_EQ(directory("Language"), "Japanese") << "a dead player counts not";
    // Both live: the first sets Japanese, then the one created later overwrites it with German.
    TWPlayer::from(other)->setAlive(true);
    m_sounds->setVoiceLanguageOfAllPlayers();
    EXPECT_EQ(directory("Language"), "German") << "the last in the list";
    EXPECT_EQ(m_options.m_voiceLanguage, "Japanese");

    // The Axis template still says German, but localized dialog passes the templates over.
    m_options.m_localizedDialog = true;
    EXPECT_EQ(m_sounds->getVoiceLanguageOf("Axis"), "UsEnglish");

    // Cleared before the players are removed, so that the manager does not go on pointing at one
    // of them.
    world::playerManager->setLocalPlayer(nullptr);
    for (world::IPlayer* made : {player, other}) {
        world::playerManager->removePlayer(made);
        made->release(); // the reference the manager held
    }
    // The engine is started once for all tests of the program; a template left behind would still
    // give "Axis" a language in later ones.
    world::objectTemplateManager->deleteTemplateByName("Axis");
    world::objectTemplateManager->deleteTemplateByName("Allied");
}

// The demo's five scripts and their samples, as the generator writes them:
// every patch loads its sample, so each event plays the sound it names.
TEST(MenuSoundsDemo, EveryPatchOfTheDemosSetsLoadsAndEventsPlayTheirSamples)
{
    halvo::test::TempDir dir;
    // Needs python3 on the path. Bytecode writing is switched off so that importing make_demo
    // leaves no cache files in the source folder.
    const std::string command = "python3 -c \"import sys; sys.dont_write_bytecode = True; sys.path.insert(0, '" HALVO_SOURCE_DIR
                                "/scripts'); import make_demo; make_demo.write_files('" +
                                dir.path() + "', {**make_demo.menu_sound_files(), **make_demo.menu_sample_files()}, [])\"";
    ASSERT_EQ(std::system(command.c_str()), 0);
    halvo::test::LoopbackSound loopback;
    loopback.engine().groups().addGroup("Menu");
    // The samples are copied to the device under their paths relative to the demo's root, the form
    // in which the listing below shows them.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path() + "/Sound/Menu")) {
        const std::string bytes = dir.readFile("Sound/Menu/" + entry.path().filename().string());
        loopback.addSample("Sound/Menu/" + entry.path().filename().string(), std::vector<uint8_t>(bytes.begin(), bytes.end()));
    }
    // Declared after dir and so destroyed before it: the working folder is left before the
    // temporary one is removed.
    halvo::test::WorkingFolder folder(dir.path());
    halvo::test::DiskFileManager files;
    SoundScriptParser::addRunTimeDirectory("ROOT/", "");
    MenuSoundOptionValues options;
    FakeHost host;
    MenuSounds sounds(options, host);
    sounds.loadSoundSets();
    // Patch counts in the order of MenuSoundSet, 49 in all. They must change together with the
    // scripts the generator writes.
    const int patches[MSSCount] = {12, 23, 6, 6, 2};
    for (int set = 0; set < MSSCount; ++set) {
        SoundObject* object = sounds.getSoundSet(MenuSoundSet(set));
        ASSERT_NE(object, nullptr) << set;
        // These two stop the test instead of letting it go on, because the next line dereferences
        // both results.
        ASSERT_NE(object->getPatchSet(0), nullptr) << MenuSounds::getSoundScript(MenuSoundSet(set));
        EXPECT_EQ(object->getPatchSet(0)->getPlayerCount(), patches[set]) << MenuSounds::getSoundScript(MenuSoundSet(set));
    }
    sounds.playMenuOk();
    loopback.run(0.05f);
    EXPECT_EQ(loopback.engine().listPlaying(), "Sound/Menu/ok.wav group Menu vol 1 pitch 1 3d 1");
    // Being listed only proves that a patch is active; the level returned by run shows that its
    // sample is really heard.
    EXPECT_GT(loopback.run(0.1f), 0.01) << "it sounds";
}
