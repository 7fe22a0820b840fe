// Every action and data object that the menu files may name resolves on a
// started menu host: an action to an action, a data object to data. The
// names are those the menu files use, by path.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "TWMenu/MenuApplication.h"
#include "TWMenu/TWMenu.h"
#include "TwLumo/Function.h"
#include "TwLumo/Object.h"
#include "TwLumo/System.h"

using namespace tovi;

namespace {

// Each row of the table asks for exactly one of these two, so a path holding both actions and data
// takes two rows, as "Campaign" and "Chat" do. check() tests each value in its own if statement; a
// third value added here without a matching branch there would accept any object that merely
// exists.
enum NameKind { NKAction, NKData };

// One row of the table: a path, the kind expected under it, and the names to look up there. It
// stays a plain aggregate with no constructor, which the brace-initialised rows of c_names rely
// on. Copying a row copies only the pointer and the list handle, not the names.
struct NameGroup {
    // Nested levels are joined with "/", as in "Host/Create", with no slash at either end, since
    // fullPath() puts in the one before the name. A trailing slash here would give
    // "Host/Create//AddLevel". It must not be null, because fullPath() reads its first character
    // without a test.
    const char* path; // "" for the root
    // Applies to every name in the row, so one data object among actions has to move to a row of
    // its own with the same path.
    NameKind kind;
    // An initializer_list does not own its elements. The arrays behind these lists last as long as
    // c_names because the rows are initialised directly from braces at namespace scope. Filling
    // this member from a list built inside a function or a constructor would leave it pointing at
    // an array that is already gone.
    std::initializer_list<const char*> names;
};

// Row order and name order affect only the order in which failures are reported. The same name may
// stand under several paths, and even with different kinds: "ShowServerInfo" is data under "Join"
// but an action under "ServerInfo", so a name must be added to the row with the right path and
// kind. A name entered twice in one row is not detected; it is looked up twice and counted twice.
// The array takes its size from the rows, so a new row is tested with no other change.
const NameGroup c_names[] = {
    {"", NKAction, {"CancelLoading", "CancelSinglePlayer", "ContinueLoading", "DoneCampaign", "LoadSinglePlayer",
        "NextCampaign", "PlayIntro", "PostShowEvent", "RentAServer", "ReplayCampaign", "StartSinglePlayer"}},
    {"", NKData, {"AlliedCtfFlag", "AlliedFlagIcon", "AlliedTicket", "AlliedTicketFlag", "AlliedTicketFlagLoad",
        "AxisCtfFlag", "AxisFlagIcon", "AxisTicket", "AxisTicketFlag", "AxisTicketFlagLoad", "CameraPlaced",
        "CampaignVictory", "EngineerNeeded", "GUIIndex", "HudMap", "IconLookRotation", "InhibitMenuBehavior",
        "InitEffect", "IsMainMenu", "MedicNeeded", "Navigate", "ShowFlagIcon", "ShowHealIcon", "ShowMap",
        "ShowMineIcon", "ShowNonTakeableFlagIcon", "ShowParachute", "ShowReloadIcon", "ShowRepairIcon", "ShowTicket",
        "StartingGame", "Timer", "TimerText", "TransitionEffect", "Version"}},
    {"Ammo", NKData, {"ReloadTime", "ReloadTimeSecondary"}},
    {"Briefing", NKData, {"BriefingPicture", "BriefingText", "EscapeToCancel", "HintsText", "ObjectivesText"}},
    {"Camera", NKData, {"CameraFade", "CameraTimer", "CameraTimerText"}},
    {"Campaign", NKAction, {"ContinueCampaign", "InitCampaign", "NewCampaign", "ScrollDownCampaignLevelsList",
        "ScrollDownCampaignStatisticsList", "ScrollUpCampaignLevelsList", "ScrollUpCampaignStatisticsList",
        "SelectCampaign", "SelectCampaignLevel", "StartCampaign"}},
    {"Campaign", NKData, {"CampaignAiSkill", "CampaignBotRatio", "CampaignCustom", "CampaignDifficultyLevel",
        "CampaignLevelsList", "CampaignMap", "CampaignNrOfLives", "CampaignOverallDifficulty",
        "CampaignStatisticsList", "CampaignTicketRatio", "DisableContinueCampaign", "FinishedCampaign",
        "NewCampaignFlag", "ShowCampaignConfirm", "ShowCampaignDisconnectConfirm", "Team"}},
    {"ChangeTeam", NKAction, {"ChangeTeam"}},
    {"ChangeTeam", NKData, {"AlliedTeamFlag", "AxisTeamFlag"}},
    {"ChaseCamera", NKData, {"ChaseCameraPlayerName", "ChaseCameraToggle", "ShowChaseCamera"}},
    {"Chat", NKAction, {"SayAll", "SayTeam", "SendChat", "ScrollUpChatList", "ScrollDownChatList",
        "ScrollUpUserList", "ScrollDownUserList"}},
    {"Chat", NKData, {"ChatBox", "ChatBoxSayAll", "ChatBoxSayTeam", "ChatMessages", "SayAllData", "SayTeamData",
        "ServerChat", "ShowIngameChat", "ServerChatList", "UserOnlineList", "ServerChatEdit"}},
    {"Chat/Divider", NKData, {"BottomRowHeight", "BottomRowY", "MiddleRowHeight", "MiddleRowY", "TopRowHeight",
        "TopRowY"}},
    {"ConfirmEdit", NKData, {"ConfirmEditJoinServerIp", "ConfirmEditJoinServerPort", "ConfirmEditPlayerName",
        "ConfirmEditProfileName", "EditDataInt", "PasswordEditData", "PlayerNameEditData", "ServerNameEditData"}},
    {"ControlPoint", NKData, {"ControlPoint1", "ShowControlPoints"}},
    {"Coordinates", NKData, {"MapCoordinate", "ShowMapCoordinates"}},
    {"CrossHair", NKData, {"HitIndicationTime"}},
    {"CustomGame", NKAction, {"ActivateCustomGame", "InitCustomGame", "ScrollDownCustomGameList",
        "ScrollUpCustomGameList", "SelectCustomGame", "VisitWebPage"}},
    {"CustomGame", NKData, {"CustomGameInfo", "CustomGameList", "CustomGameUrl", "ShowCustomGameDisconnectConfirm"}},
    {"DisconnectMessage", NKData, {"DisconnectMessage", "ShowDisconnectMessage"}},
    {"Error", NKAction, {"ExitWhenError"}},
    {"Exit", NKAction, {"Exit"}},
    {"Filter", NKAction, {"ApplyFilter", "ClearFilter", "ScrollDownCustomGameFilterList",
        "ScrollUpCustomGameFilterList", "SelectCustomGameFilter"}},
    {"Filter", NKData, {"CustomGameFilter", "CustomGameFilterList", "DedicatedOnlyFilter", "FavoritesOnlyFilter",
        "FilterGameTypeEditData", "FilterMapEditData", "FilterPingEditData", "FilterPlayersEditData",
        "FilterServerEditData", "GameFilter", "MapFilter", "NonEmptyOnlyFilter", "NonPasswordFilter",
        "OfficialOnlyFilter", "PingFilter", "PlayersFilter", "PureOnlyFilter", "ServerFilter"}},
    {"FocusEffect/Init", NKData, {"ShowBackground"}},
    {"Headings", NKAction, {"SortGameAsc", "SortGameDesc", "SortMapAsc", "SortMapDesc", "SortPingAsc",
        "SortPingDesc", "SortPlayersAsc", "SortPlayersDesc", "SortServerAsc", "SortServerDesc"}},
    {"HitFromDir", NKData, {"HitFromDir", "HitFromDirAlpha"}},
    {"Host/Create", NKAction, {"AddLevel", "InitCreateGame", "MoveDownLevelsList", "MoveUpLevelsList", "RemoveLevel",
        "ScrollDownLevelsList", "ScrollDownSelectedLevelsList", "ScrollUpLevelsList", "ScrollUpSelectedLevelsList",
        "SelectGameType", "SelectLevel", "SelectSelectedLevel"}},
    {"Host/Create", NKData, {"AlliedTeamRatio", "AttackerTicketsModifier", "AxisTeamRatio", "Dedicated",
        "FriendlyFire", "GameStartDelay", "GameTime", "GameType", "GameTypeList", "LevelPicture", "LevelsList",
        "MaxPlayers", "NrOfRounds", "Password", "RotationTime", "ScoreLimit", "SelectedLevelsList", "ServerName",
        "SpawnTime", "Tickets"}},
    {"Host/Internet", NKAction, {"HostInternetGame"}},
    {"Host/Internet", NKData, {"ShowInternetHostDisconnectConfirm"}},
    {"Host/Lan", NKAction, {"HostLanGame"}},
    {"Host/Lan", NKData, {"ShowLanHostDisconnectConfirm"}},
    {"InfoErrorMessage", NKData, {"BigErrorText", "BigErrorTitle", "ErrorText", "InfoText", "ShowBigErrorText",
        "ShowErrorText", "ShowInfoText"}},
    {"InfoMenu", NKAction, {"DeActivateInfoMenu"}},
    {"InfoMenu", NKData, {"InfoMenuGameType", "InfoMenuHeading", "InfoMenuObjectives"}},
    {"Join", NKAction, {"FailedToJoin", "RentServer", "StartChat", "UpdateVersion"}},
    {"Join", NKData, {"IsInMultiplayerMenu", "NumPlayers", "NumServers", "ShowFailedToJoin", "ShowServerInfo",
        "TotServers"}},
    {"Join/AddServer", NKAction, {"AddServer", "JoinAddServer"}},
    {"Join/AddServer", NKData, {"IP1", "Port"}},
    {"Join/Disconnect", NKAction, {"Disconnect"}},
    {"Join/Disconnect", NKData, {"ShowDisconnect"}},
    {"Join/Internet", NKAction, {"AddFavorite", "EnterAction", "JoinInternetGame", "LoadInternetServers",
        "PostHideInternetServers", "RefreshInternetServers", "RemFavorite", "ScrollDownInternetServerList",
        "ScrollUpInternetServerList", "SelectInternetServer", "StartInternetJoin", "UpdateInternetServers"}},
    {"Join/Internet", NKData, {"EnableAddFavorite", "InternetServerList", "ShowInternetJoinAddDisconnectConfirm",
        "ShowInternetJoinDisconnectConfirm", "ShowLegend", "ShowRentServerExitConfirm", "Updating"}},
    {"Join/Lan", NKAction, {"ClearLanServers", "JoinLanGame", "PostHideLanServers", "ScrollDownLanServerList",
        "ScrollUpLanServerList", "SelectLanServer", "StartLanJoin", "UpdateLanServers"}},
    {"Join/Lan", NKData, {"LanServerList", "ShowLanJoinDisconnectConfirm"}},
    {"KillMessage", NKData, {"KillMessage", "ShowKillMessage"}},
    {"Kit", NKAction, {"CloseSpawnInterface", "DoneMapVoteInterface", "DoneSpawnInterface", "DoneSpawnScoreboard",
        "MapVotingInterface", "OnKitMouseOver", "OnKitSelect", "OnSpawnButtonMouseOver", "ScoreboardSpawnInterface"}},
    {"Load", NKData, {"LevelName", "LoadPercent", "LoadPicture", "LoadState", "ShowDefaultLoadingPicture"}},
    {"Loading", NKData, {"ShowLoadingText"}},
    {"Locale", NKData, {"Locale", "Valid"}},
    {"Options", NKData, {"Profile", "ShowConfirmText"}},
    {"Options/Controls", NKAction, {"DefaultAllControls", "LoadAllControls", "PrimaryMouseButton", "SaveAllControls"}},
    {"Options/Controls", NKData, {"Tab", "WaitForKey"}},
    {"Options/Controls/Air", NKAction, {"DefaultAirControls"}},
    {"Options/Controls/Air", NKData, {"AirKeyboardSensitivity", "AirMouseInvert", "AirMouseSensitivity"}},
    {"Options/Controls/Common", NKAction, {"SaveCommonControls"}},
    {"Options/Controls/Common", NKData, {"MenuMouseSensitivity"}},
    {"Options/Controls/Infantry", NKAction, {"LoadInfantryControls"}},
    {"Options/Controls/Infantry", NKData, {"InfMouseInvert", "InfMouseSensitivity"}},
    {"Options/Controls/LandSea", NKAction, {"ResetLandSeaControls"}},
    {"Options/Controls/LandSea", NKData, {"LandSeaKeyboardSensitivity", "LandSeaMouseInvert",
        "LandSeaMouseSensitivity"}},
    {"Options/General", NKAction, {"DefaultGeneralOptions", "LoadGeneralOptions", "SaveGeneralOptions"}},
    {"Options/General", NKData, {"CampaignPercentageOfBots", "CampaignPercentageOfCpu", "LineSpeed",
        "MinimapTransparency", "PlayerName", "RadioToolTip", "SkirmishPercentageOfBots", "SkirmishPercentageOfCpu",
        "StaticMinimap", "ToolTip"}},
    {"Options/Sound", NKAction, {"DefaultSoundOptions", "LoadSoundOptions", "SaveSoundOptions"}},
    {"Options/Sound", NKData, {"Channel", "DisableSound", "Hardware", "HardwareChannel", "HardwareSupport",
        "LocalizedDialog", "MasterVolume", "MusicOnOff", "MusicVolume", "Quality", "SoundDetail"}},
    {"Options/Video", NKAction, {"ChangeVideoPerformance", "DefaultVideoOptions", "LoadVideoOptions",
        "ResetVideoOptions", "SaveVideoOptions", "ScrollDownDisplayModeList", "ScrollUpDisplayModeList",
        "SelectDisplayModeList"}},
    {"Options/Video", NKData, {"DetailTexture", "DisplayModeList", "EffectsQuality", "EnvironmentMapping",
        "GraphicsQuality", "Lightmaps", "Performance", "RenderWhenSpawnMenu", "Shadows", "Viewdistance"}},
    {"Outside", NKData, {"OutsideText", "OutsideTime", "ShowDesertionScreen"}},
    {"Password", NKAction, {"CancelPassword", "JoinPassword"}},
    {"Password", NKData, {"NewPassword", "ShowPassword"}},
    {"Pause", NKData, {"PauseStatusMessage", "ShowPauseMessage"}},
    {"Profile", NKAction, {"DeleteProfile", "InitProfile", "NewProfile", "ScrollDownProfileList",
        "ScrollUpProfileList", "SelectProfile", "UseProfile"}},
    {"Profile", NKData, {"ProfileList", "ProfileName", "ShowMainProfile", "ShowProfile", "ShowProfileError"}},
    {"Radio", NKAction, {"SendLocalMessage", "SendRadioMessage", "TimeOutCommandInterface"}},
    {"Radio", NKData, {"CurrentTimeOut", "NumberOfControlPoints", "RadioCategory", "RadioGameMode", "RadioIconType",
        "RadioMessage", "ShowRadioIcons", "ShowRadioToolTip", "TextType"}},
    {"Recover", NKData, {"Recover"}},
    {"Scoreboard", NKAction, {"AddBuddy", "Ban", "DropBuddy", "Kick", "PlayerSelectAllied", "PlayerSelectAxis",
        "ScrollDownAllied", "ScrollDownAxis", "ScrollUpAllied", "ScrollUpAxis", "VoteKick", "VoteKickTeam"}},
    {"Scoreboard", NKData, {"AlliedDeathsTotal", "AlliedKillsTotal", "AlliedPingTotal", "AlliedPlayerTotal",
        "AlliedRoundWon", "AlliedScoreTotal", "AlliedScoreboardList", "AxisDeathsTotal", "AxisKillsTotal",
        "AxisPingTotal", "AxisPlayerTotal", "AxisRoundWon", "AxisScoreTotal", "AxisScoreboardList", "EnableAddBuddy",
        "EnableMapVoteButton", "EnableRemBuddy", "EnableVoteKick", "EnableVoteKickTeam", "FromSpawnScoreboard",
        "GameStatusEndGame", "GameStatusSinglePlayer", "KickVoteActive", "MapName", "RemoteAdmin", "ScoreBoard",
        "ServerIp", "ServerName", "ShowScrollBarAllied", "ShowScrollBarAxis", "SpawnScoreBoard"}},
    {"ScoreboardMapVote", NKAction, {"ScrollDownMapVote", "ScrollUpMapVote", "SelectMap", "VoteMap"}},
    {"ScoreboardMapVote", NKData, {"FromSpawnMapVote", "MapList22", "MapVoteActive", "MapVoteActiveMsg",
        "RemoteAdmin", "ShowMapScrollbar"}},
    {"ServerInfo", NKAction, {"HideServerInfo", "ScrollDownLanPlayerInfoList", "ScrollDownLanRulesList",
        "ScrollDownPlayerInfoList", "ScrollDownRulesList", "ScrollUpLanPlayerInfoList", "ScrollUpLanRulesList",
        "ScrollUpPlayerInfoList", "ScrollUpRulesList", "ShowServerInfo"}},
    {"ServerInfo", NKData, {"LanPlayerInfoList", "LanRulesList", "PlayerInfoList", "RulesList", "ServerInfoName",
        "ServerIpPort", "ServerPing"}},
    {"ServerMessage", NKAction, {"TimeOutServerMessage"}},
    {"ServerMessage", NKData, {"ServerMessage", "ShowServerMessage"}},
    {"Skirmish", NKAction, {"DoneSkirmish", "InitSkirmish", "NextSkirmish", "ReplaySkirmish",
        "ScrollDownSkirmishLevelsList", "ScrollUpSkirmishLevelsList", "SelectSkirmishLevel", "StartSkirmish"}},
    {"Skirmish", NKData, {"SkirmishAiSkill", "SkirmishBotRatio", "SkirmishDifficultyLevel", "SkirmishLevelsList",
        "SkirmishMap", "SkirmishNrOfLives"}},
    {"Sound", NKAction, {"PlayLoadMenuCancel", "PlayLoadMenuHighLight", "PlayLoadMenuOk", "PlayLoadMenuStartGame",
        "PlayMenuCancel", "PlayMenuCheck", "PlayMenuHighLight", "PlayMenuInvalid", "PlayMenuOk", "PlayMenuStartGame",
        "PlayMenuUnCheck"}},
    {"Splashscreen", NKAction, {"SplashscreenURL"}},
    {"Splashscreen", NKData, {"IsSplashscreen"}},
    {"StatusMessage", NKData, {"ShowStatusMessage", "StatusMessage"}},
    {"Suicide", NKAction, {"Suicide"}},
    {"Ticket", NKData, {"ShowAlliedTicketBlink", "ShowAxisTicketBlink"}},
    {"Time", NKData, {"ShowTime", "Time"}},
    {"ToolTip", NKData, {"MaxToolTipTime", "ShowToolTip", "SmallToolTip", "ToolTipFooter", "ToolTipHeading",
        "ToolTipIndex", "ToolTipKeyString", "ToolTipTime"}},
    {"ToolTip/Text", NKData, {"FadeToolTipText", "ShowToolTipText", "ToolTipState", "ToolTipStateChange"}},
};

// Builds the string that is both looked up and printed on failure, so the message shows exactly
// the path that was tried. "Chat/Divider" with "TopRowY" gives "Chat/Divider/TopRowY".
std::string fullPath(const NameGroup& group, const char* name)
{
    // The root row needs its own case: without it "Timer" would become "/Timer", a different
    // string to look up. The path is turned into a std::string before "/" is added because two C
    // strings cannot be joined with +.
    return *group.path == 0 ? std::string(name) : std::string(group.path) + "/" + name;
}

// "" when the name resolves as its kind asks, else what is wrong.
std::string check(tw::TWMenu& menu, const NameGroup& group, const char* name)
{
    // Held in a named local so that the pointer from c_str() stays valid through the lookup below.
    const std::string path = fullPath(group, name);
    // The lookup starts from the system object of the menu passed in, so the result depends on
    // what that one host has registered and not on anything this test sets up itself.
    lumo::Object* object = menu.getSystem()->findObject(path.c_str());
    // Absence is settled before the kind. The tests further down only tell a Function from
    // everything else, which says something useful only about an object that exists, and a missing
    // name gets its own message instead of being reported as the wrong kind.
    if (object == nullptr)
        return "not registered";
    // The kind is read from the object's type: a non-null cast result counts as an action. Only
    // the outcome is kept, and the function is not called, so checking names such as "Exit/Exit"
    // or "Join/Disconnect/Disconnect" does not run them.
    const bool isAction = lumo::lumoCast<lumo::Function>(object) != nullptr;
    // For an action row, "Kit/OnKitSelect" passes only if the object found is a Function; a data
    // object registered under that path ends here.
    if (group.kind == NKAction && !isAction)
        return "not an action";
    // Data is defined by exclusion: whatever is found and is not a Function passes. The test
    // therefore does not tell a number from a text or a list, and a data object whose value type
    // changes still passes.
    if (group.kind == NKData && isAction)
        return "an action, not data";
    return "";
}

} // namespace

// A single host serves all lookups, and they run one after another in table order. Nothing is
// called between building the host and the first lookup, so the names have to resolve on a host
// that has only been constructed, without any menu being opened by the test.
TEST(MenuNames, EveryListedNameResolvesOnTheStartedHost)
{
    // Declared before the menu because the menu is constructed from it. Locals are destroyed in
    // reverse order, so the application also outlives the menu; swapping the two lines would not
    // compile.
    tw::NoMenuApplication app;
    tw::TWMenu menu(app);
    // Counts names, not rows, and is used only for the size test at the end.
    int checked = 0;
    for (const NameGroup& group : c_names)
        for (const char* name : group.names) {
            // EXPECT rather than ASSERT, so one bad name does not hide the rest and a single run
            // lists every failure. The reason comes from the compared string and the path from the
            // streamed text: a missing "Radio/TextType" shows "not registered" together with that
            // path.
            EXPECT_EQ(check(menu, group, name), "") << fullPath(group, name);
            // Raised whether or not the name resolved, so failed lookups do not also trip the size
            // test below.
            ++checked;
        }
    // With an empty table the loops would do nothing and the test would pass without checking
    // anything; this floor prevents that. The comparison is strict: 401 names pass, 400 fail. It
    // is a lower bound and not an exact count, so adding names needs no change here, while cutting
    // the table down to 400 or fewer means lowering it.
    EXPECT_GT(checked, 400);
}
