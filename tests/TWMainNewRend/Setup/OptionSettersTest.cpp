// The player's option setters of "game": each settings-file line reaches
// its option (and, where it acts at once, the engine's setting), with the
// clamps and conversions the options have.
#include <filesystem>
#include <functional>
#include <sstream>

#include "Engine/Core/DebugMessage.h"
#include "Engine/GameMenu/DifFont.h"
#include "TWGame/SettingsScript.h"
#include "TWMainNewRend/ClientShell.h"
#include "TWMainNewRend/MenuOptions.h"
#include "TWMainNewRend/SoundSetup.h"
#include "TWSoundEngine/SoundEngine.h"
#include "support/DiskFiles.h"
#include "support/ScopedEnvironment.h"
#include "support/SetupFixture.h"

using halvo::test::runQuiet;
using tovi::tw::MenuOptionValues;
using tovi::tw::SoundOptionValues;

namespace {

// Redirects XDG_DATA_HOME to a folder below the test's own directory while a test runs. m_dir
// comes from the base fixture, which is built before m_data, so its path is ready when the
// variable is set.
class OptionSettersTest : public SetupTest {
protected:
    halvo::test::ScopedEnvironment m_data{"XDG_DATA_HOME", m_dir.path() + "/data"};
};

// One row of the table: script lines and a predicate over the state they leave. The predicate runs
// once, after the last line, so a row can show that a later line changed nothing.
struct SetterCase {
    const char* lines; // run in order, one per "\n"
    std::function<bool(const MenuOptionValues&, const SoundOptionValues&, const tovi::tw::ClientShell&)> holds;
};

using V = const MenuOptionValues&;
using S = const SoundOptionValues&;
using C = const tovi::tw::ClientShell&;

// The rows share one AppSetup and run from top to bottom, so a value set by one row is still there
// in the next. That is why the row that allows all refresh rates turns the switch off again, and
// why a row relying on an unset value must be the first to touch it.
const SetterCase c_cases[] = {
    // General options.
    {"game.setPlayerName \"Carol Ann\"", [](V o, S, C) { return o.general.playerName == "Carol Ann"; }},
    {"game.setPlayerName \\\\", [](V o, S, C) { return o.general.playerName == "DEFAULT_PLAYER_NAME"; }},
    {"game.setConnection 3", [](V o, S, C) { return o.general.lineSpeed == 3; }},
    {"game.setToolTip 1\ngame.setRadioToolTip 1",
     [](V o, S, C) { return o.general.toolTip && o.general.radioToolTip; }},
    {"game.setCrossHairColor 300 -4 12.9",
     [](V o, S, C) {
         // Components are held to 0..255 and lose their fraction: 300 gives 255, -4 gives 0 and
         // 12.9 gives 12.
         return o.general.crossHairColor[0] == 255.0f && o.general.crossHairColor[1] == 0.0f &&
                o.general.crossHairColor[2] == 12.0f;
     }},
    {"game.setStaticMinimap 0\ngame.setMinimapTransparency 35",
     [](V o, S, C) { return !o.general.staticMinimap && o.general.minimapTransparency == 35; }},
    {"game.setRadioToolTipColor 0.25 0.5 2",
     [](V o, S, C) {
         // These components are kept as written, unlike the crosshair's: the 2 is not cut to 1 and
         // the fractions stay.
         return o.general.radioToolTipColor[0] == 0.25f && o.general.radioToolTipColor[1] == 0.5f &&
                o.general.radioToolTipColor[2] == 2.0f;
     }},
    {"game.setSkirmishPercentageOfBots 50\ngame.setSkirmishPercentageOfCpu 10\n"
     "game.setCampaignPercentageOfBots 70\ngame.setCampaignPercentageOfCpu 30",
     [](V o, S, C) {
         // Four different numbers, so a setter that wrote to a neighbour's field would show.
         return o.general.skirmishPercentageOfBots == 50 && o.general.skirmishPercentageOfCpu == 10 &&
                o.general.campaignPercentageOfBots == 70 && o.general.campaignPercentageOfCpu == 30;
     }},
    {"game.setDefaultIp \"10.0.0.2 junk\" 15000",
     [](V o, S, C) { return o.general.defaultIp == "10.0.0.2" && o.general.defaultPort == 15000; }},
    // Sound options: the volume is heard at once, held to 0..100.
    {"game.setDisableSound 1\ngame.setLocalizedDialog 1\ngame.setMenuMusicVolume 40",
     [](V, S s, C) { return s.disableSound && s.localizedDialog && s.menuMusicVolume == 40; }},
    {"game.setMasterVolume 150",
     [](V, S s, C c) {
         // Three stages of one value: the option keeps 150, the shell holds it to 100, and the
         // engine gets 100 / 100 = 1.0.
         return s.masterVolume == 150 && c.m_soundOptionsVolume == 100.0f &&
                c.getSoundSetup()->soundEngine().getMasterVolume() == 1.0f;
     }},
    {"game.setMasterVolume 40",
     [](V, S, C c) {
         // 40 on the 0..100 scale is 0.4 in the engine. The comparison is exact, so the conversion
         // must round to the same float as the literal.
         return c.m_soundOptionsVolume == 40.0f && c.getSoundSetup()->soundEngine().getMasterVolume() == 0.4f;
     }},
    {"game.setMusicOnOff 5", [](V, S s, C) { return s.musicOnOff && s.menuMusicAllowed; }},
    // Video options.
    {"game.setDetailTexture 0",
     [](V o, S, C) { return o.video.current.detailTexture == 0 && o.video.detailTextureInEffect == 0; }},
    {"game.setShadows 0", [](V o, S, C c) { return !o.video.current.shadows && !c.m_shadows; }},
    {"game.setEnvironmentMapping 0",
     [](V o, S, C c) { return !o.video.current.environmentMapping && !c.m_environmentMaps; }},
    {"game.setGraphicsQuality 1\ngame.setLightmaps 0\ngame.setEffectsQuality 0\ngame.setRenderWhenSpawnMenu 0\n"
     "game.setPerformance 3",
     [](V o, S, C) {
         const auto& v = o.video.current;
         return v.graphicsQuality == 1 && !v.lightmaps && v.effectsQuality == 0 && !v.renderWhenSpawnMenu &&
                o.video.performance == 3;
     }},
    {"game.setMenuViewdistance 150", [](V o, S, C) { return o.video.current.viewDistance == 100; }},
    {"game.setMenuViewdistance 70", [](V o, S, C) { return o.video.current.viewDistance == 70; }},
    // Without all refresh rates allowed a rate becomes the display's own (0);
    // a size no display has, or too few numbers, leaves the mode.
    {"game.setGameDisplayMode 1024 768 32 85\ngame.setGameDisplayMode 0 600 32 0\ngame.setGameDisplayMode 640 480 16",
     [](V o, S, C) {
         // The first line sets 1024 x 768 and turns 85 into 0. The second has width 0 and the
         // third has three numbers, so both leave what the first one set.
         return o.video.displayWidth == 1024 && o.video.displayHeight == 768 && o.video.displayRefresh == 0;
     }},
    {"renderer.allowAllRefreshRates 1\ngame.setGameDisplayMode 1280 1024 32 0\nrenderer.allowAllRefreshRates 0",
     [](V o, S, C) { return o.video.displayWidth == 1280 && o.video.displayRefresh == 60; }},
    // Control tabs: the first sensitivity also sets the unset menu value.
    {"game.setInfMouseSensitivity 0.7\ngame.setInfMouseSensitivity 0.3",
     [](V o, S, C) {
         // The first line finds the menu value unset and fills both with 0.7; the second changes
         // the saved value to 0.3 and leaves the menu value. An earlier infantry sensitivity line
         // in the table would break this row.
         return o.controls.infantry.mouseSensitivitySaved == 0.3f && o.controls.infantry.mouseSensitivity == 0.7f;
     }},
    {"game.setCommonMouseSensitivity 0.4\ngame.setLandSeaMouseSensitivity 0.6\ngame.setAirMouseSensitivity 0.8",
     [](V o, S, C) {
         // Looks at the saved value for two tabs and at the menu value for the third, which a
         // first line sets as well.
         return o.controls.common.mouseSensitivitySaved == 0.4f && o.controls.landSea.mouseSensitivity == 0.6f &&
                o.controls.air.mouseSensitivitySaved == 0.8f;
     }},
    {"game.setInfMouseInvert 1\ngame.setLandSeaMouseInvert 1\ngame.setAirMouseInvert 1\n"
     "game.setLandSeaKeyboardSensitivity 0.25\ngame.setAirKeyboardSensitivity 0.75",
     [](V o, S, C) {
         return o.controls.infantry.mouseInvert && o.controls.landSea.mouseInvert && o.controls.air.mouseInvert &&
                o.controls.landSea.keyboardSensitivity == 0.25f && o.controls.air.keyboardSensitivity == 0.75f;
     }},
    // Single-player settings; the game's own setCampaignDifficulty takes that line.
    {"game.setSkirmishAiSkill 3\ngame.setSkirmishBotRatio 4\ngame.setSkirmishNrOfLives 5\n"
     "game.setSavedSkirmishMap \"Ridge more\"\ngame.setSkirmishTeam 1\ngame.setSkirmishDifficulty 2\n"
     "game.setCampaignAiSkill 1\ngame.setCampaignBotRatio 3\ngame.setCampaignNrOfLives 4\n"
     "game.setCampaignDifficulty 3",
     [](V o, S, C) {
         const auto& p = o.singlePlayer;
         // The map name keeps its first word, "Ridge". The campaign difficulty reads 1 here
         // although the line said 3, because that line does not reach this field.
         return p.skirmishAiSkill == 3 && p.skirmishBotRatio == 4 && p.skirmishNrOfLives == 5 &&
                p.savedSkirmishMap == "Ridge" && p.skirmishTeam == 1 && p.skirmishDifficulty == 2 &&
                p.campaignAiSkill == 1 && p.campaignBotRatio == 3 && p.campaignNrOfLives == 4 &&
                p.campaignDifficulty == 1;
     }},
    // Server-list filters: texts keep their first word.
    {"game.setServerFilter \"two words\"\ngame.setPlayersFilter 8\ngame.setPingFilter 100\n"
     "game.setGameTypeFilter GPM_CQ\ngame.setMapFilter Demo\ngame.setNonPasswordOnlyFilter 1\n"
     "game.setDedicatedOnlyFilter 1\ngame.setCustomGameFilter nothing",
     [](V o, S, C) {
         const auto& f = o.filter;
         // The number filters are stored as text, so 8 arrives as "8". The custom game name
         // "nothing" is not kept as typed: the row is -1 and the text stays empty.
         return f.serverFilter == "two" && f.playersFilter == "8" && f.pingFilter == "100" &&
                f.gameTypeFilter == "GPM_CQ" && f.mapFilter == "Demo" && f.nonPasswordOnly && f.dedicatedOnly &&
                f.customGameRow == -1 && f.customGameFilter.empty();
     }},
};

TEST_F(OptionSettersTest, EachSettingsLineReachesItsOption)
{
    AppSetup setup;
    for (const SetterCase& c : c_cases) {
        std::istringstream lines(c.lines);
        // Each line is run by itself, as the console would take it. Looking for "Unknown" catches
        // a setter that is not registered, while the display-mode line with too few numbers may
        // still answer with its own message.
        for (std::string line; std::getline(lines, line);)
            EXPECT_EQ(runQuiet(line).find("Unknown"), std::string::npos) << line;
        EXPECT_TRUE(c.holds(setup.menuOptions().values, setup.getSoundSetup()->m_options, setup.clientShell()))
            << c.lines;
    }
    // The three-number line from the table again, now for its answer. The search text omits the
    // first letter, so it matches with either a capital or a small one.
    EXPECT_NE(runQuiet("game.setGameDisplayMode 640 480 16").find("rgument"), std::string::npos);
}

TEST_F(OptionSettersTest, FontRatioFollowsTheDisplayWidth)
{
    AppSetup setup;
    // The factors are the menu fonts' own, for the whole process.
    const tovi::kov2::menu::DifFontSizeFactors kept = tovi::kov2::menu::difFontSizeFactors();
    // set is the ratio written at this width, or null to read without writing; read is the text
    // the console then gives back.
    struct Case {
        int width;
        const char* set;
        const char* read;
    } cases[] = {{800, "3", "1"}, {1920, "3", "1.5"}, {1152, "2", "2"}, {2048, nullptr, "2"}, {640, "0.5", "0.5"}};
    // The accepted ratio depends on the width: 3 is cut to 1 at 800 and to 1.5 at 1920, while 2 is
    // kept at 1152. At 2048 nothing is written and 2 is read.
    for (const Case& c : cases) {
        // The setter and the getter look at this value, so no display mode has to change.
        setup.menuOptions().values.video.displayWidth = c.width;
        if (c.set != nullptr)
            runQuiet(std::string("game.fontRatio ") + c.set);
        EXPECT_EQ(runQuiet("game.fontRatio"), c.read) << c.width;
    }
    // The last row ran at width 640, so its 0.5 must have landed in that width's own factor.
    EXPECT_FLOAT_EQ(tovi::kov2::menu::difFontSizeFactors().at640, 0.5f);
    // The function returns a reference to the shared factors, so this assignment restores them for
    // later tests. The checks above are EXPECTs, which do not leave the test early; an ASSERT
    // would skip this line on failure.
    tovi::kov2::menu::difFontSizeFactors() = kept;
}

// Video presets read their values into the preset's record, unclamped.
TEST_F(OptionSettersTest, APresetBeingReadTakesTheVideoValues)
{
    AppSetup setup;
    auto& video = setup.menuOptions().values.video;
    // An index into presets sends the setters to that record; -1, set again below, sends them back
    // to the current values.
    video.readingPreset = 2;
    runQuiet("game.setMenuViewdistance 150");
    runQuiet("game.setShadows 0");
    video.readingPreset = -1;
    // The same 150 becomes 100 when it goes to the current values.
    EXPECT_EQ(video.presets[2].viewDistance, 150);
    EXPECT_FALSE(video.presets[2].shadows);
    // The current values and the shell's shadow switch keep what they had before the preset was
    // read: reading a preset must not change the running picture.
    EXPECT_EQ(video.current.viewDistance, 50);
    EXPECT_TRUE(video.current.shadows);
    EXPECT_TRUE(setup.clientShell().m_shadows);
}

// A profile's sound file from elsewhere: a line that is no setting is
// refused and the lines after it still apply; volumes outside 0..100 stay
// as written (the page shows and saves them) and are heard at their bound.
TEST_F(OptionSettersTest, ASoundFileWithForeignLinesAndVolumesOutOfRange)
{
    // Declared before the setup, so it is destroyed after it and outlasts its use.
    halvo::test::DiskFileManager files;
    AppSetup setup;
    m_dir.writeFile("mods/Halvo/Settings/Sound.con", "game.setMasterVolume 250\ngame.setNoSuchOption 1\nfileManager.deleteFile Sound.con\n"
                                 "game.setMenuMusicVolume -40\ngame.setChannels 16\n");
    std::string result;
    // The run succeeds although two lines are refused; result is printed if it does not.
    EXPECT_TRUE(tovi::tw::runSettingsFile(setup.getReadPath("Settings/Sound.con"), result)) << result;
    const SoundOptionValues& s = setup.getSoundSetup()->m_options;
    EXPECT_EQ(s.masterVolume, 250);
    EXPECT_EQ(s.menuMusicVolume, -40);
    EXPECT_EQ(s.channels, 16);
    // 250 is heard as 100 in the shell and as 1.0 in the engine, while the option above still says
    // 250.
    EXPECT_EQ(setup.clientShell().m_soundOptionsVolume, 100.0f);
    EXPECT_EQ(setup.getSoundSetup()->soundEngine().getMasterVolume(), 1.0f);
    // The refused fileManager line names this very file, so its being there shows the line did not
    // run.
    EXPECT_TRUE(std::filesystem::exists(m_dir.path() + "/mods/Halvo/Settings/Sound.con"));
}

// A dedicated server has no menus: the option setters are unknown there.
TEST_F(OptionSettersTest, ADedicatedServerHasNoOptionSetters)
{
    AppSetup setup;
    // Must come before the setters below, since it is what makes them unknown.
    runQuiet("game.dedicatedServer 1");
    EXPECT_NE(runQuiet("game.setPlayerName Bob").find("Unknown object or method!"), std::string::npos);
    EXPECT_NE(runQuiet("game.setProfile Custom").find("Unknown object or method!"), std::string::npos);
    // The refused line must not have stored the name on its way either.
    EXPECT_TRUE(setup.menuOptions().values.general.playerName.empty());
}

} // namespace
