"""The demo's options, profile and controls screens, and the profiles they
edit: "Settings/Profiles/Default/" (the template) and "Custom/" (the
player's first profile), each with every settings file a profile holds,
the top-level files that point the start-up at "Custom", and the three
video presets. The controls are the demo's own (W and S drive, the mouse
looks, LeftCtrl fires, F12 saves a screenshot), in the form the controls
screen writes them.

Registered in make_demo.py: screens(file, demo) gives the menu file's named
screens, profile_files(demo) the settings files, open_options(demo) the
main menu's "Options" button's actions."""

import menu_join

SCREENS = [
    # (page name, marker, title)
    ("General", "options-general", "General options"),
    ("Video", "options-video", "Video options"),
    ("Sound", "options-sound", "Sound options"),
    ("Profile", "profile", "Profiles"),
    ("Controls", "controls", "Controls"),
]

# The buttons along the foot of the options screen: the pages (by their
# index in SCREENS) and what each loads, then back.
TABS = [("General", 0, "Options/General/LoadGeneralOptions"),
        ("Video", 1, "Options/Video/LoadVideoOptions"),
        ("Sound", 2, "Options/Sound/LoadSoundOptions"),
        ("Profile", 3, "Profile/InitProfile"),
        ("Controls", 4, "Options/Controls/LoadAllControls")]

# Each screen's own buttons: label and the function it calls.
ACTIONS = {
    "General": [("Save", "Options/General/SaveGeneralOptions"),
                       ("Default", "Options/General/DefaultGeneralOptions")],
    "Video": [("Save", "Options/Video/SaveVideoOptions"), ("Default", "Options/Video/DefaultVideoOptions")],
    "Sound": [("Save", "Options/Sound/SaveSoundOptions"), ("Default", "Options/Sound/DefaultSoundOptions")],
    "Profile": [("New", "Profile/NewProfile"), ("Use", "Profile/UseProfile"), ("Delete", "Profile/DeleteProfile")],
    "Controls": [("Save", "Options/Controls/SaveAllControls"), ("Default", "Options/Controls/DefaultAllControls")],
}

# The values each screen shows: (label, data class, data path).
VALUES = {
    "General": [("Player name", "StringData", "Options/General/PlayerName"),
                       ("Connection", "IntData", "Options/General/LineSpeed"),
                       ("Minimap transparency", "IntData", "Options/General/MinimapTransparency")],
    "Video": [("Detail texture", "IntData", "Options/Video/DetailTexture"),
                     ("View distance", "IntData", "Options/Video/Viewdistance"),
                     ("Effects quality", "IntData", "Options/Video/EffectsQuality"),
                     ("Performance", "IntData", "Options/Video/Performance")],
    "Sound": [("Voices", "IntData", "Options/Sound/Channel"),
                     ("Master volume", "IntData", "Options/Sound/MasterVolume"),
                     ("Sound detail", "IntData", "Options/Sound/SoundDetail"),
                     ("Quality", "IntData", "Options/Sound/Quality")],
    "Profile": [("Profile", "StringData", "Options/Profile"),
                ("Name", "StringData", "Profile/ProfileName")],
    "Controls": [("Fire", "WstringData", "Options/Controls/Infantry/Primary/Key13"),
                 ("Forward", "WstringData", "Options/Controls/Infantry/Primary/Key6"),
                 ("Back", "WstringData", "Options/Controls/Infantry/Primary/Key7"),
                 ("Conflicts", "WstringData", "Options/Controls/Conflict/ConflictText")],
}


# The values typed into an edit field, and the edit data through which
# the game ends a field's editing (when it shows a message).
EDITED = {"Options/General/PlayerName": "ConfirmEdit/ConfirmEditPlayerName",
          "Profile/ProfileName": "ConfirmEdit/ConfirmEditProfileName"}

LIST_RECT = (0, -40, 240, 120)  # centred coordinates
# The profiles' list: player name, then the profile from 250 on.
PROFILE_LIST_RECT = (-100, -120, 440, 200)
# The lists a screen shows below its values: label, list data, the action a
# row's selection calls, where it lies. The video page's display modes: the
# row selected when "Save" is clicked is the mode the window and the
# renderer take. The profile page's profiles: a selected row's profile
# becomes current with its own files.
LISTS = {"Video": [("Display mode", "Options/Video/DisplayModeList", "Options/Video/SelectDisplayModeList", LIST_RECT)],
         "Profile": [("Profiles", "Profile/ProfileList", "Profile/SelectProfile", PROFILE_LIST_RECT)]}


def value_rect(row):
    """Where a screen's row of values shows its value (x, y, width, height from the top left)."""
    return 400, 90 + 40 * row, 300, 30


def tab_rect(column):
    """A button of the row of pages along the foot (the last place is "Back")."""
    return -390 + 130 * column, 200, 120, 36


def action_rect(column):
    """A screen's own button in its row of buttons, centred coordinates as the host's buttons."""
    return -300 + 140 * column, 130, 120, 36


# The controls screen's capture buttons: label, control slot, tab.
BINDINGS = {"Controls": [("Bind fire", 13, 2)]}


def bind_actions(demo, slot, tab):
    """The primary binding of the slot waits for the next input."""
    make = demo.lumo_writer.make

    def set_value(kind, path, value):
        return make("SetVariableAction", None, {"Variable": make(kind, path), "Data": demo.menu_value(value)})
    return [set_value("IntData", "Options/Controls/Tab", tab), set_value("IntData", "Options/Controls/Key/ActiveKey", slot),
            set_value("BoolData", "Options/Controls/Key/Alternate", 0),
            set_value("BoolData", "Options/Controls/WaitForKey", 1)]


def set_path(demo, node):
    """Shows the screen at once (no fade)."""
    make = demo.lumo_writer.make
    return make("SetPathAction", None, {"Path node": make("PathNode", "Path"),
                                        "Destination node": make("NameNode", node),
                                        "In time": 0.0, "Out time": 0.0})


# The screen's pages share one menu file: a page shows while the page
# number (the options page's "Options/Page") reads its index; a screen of
# its own per page would load each page's file inside the last one's and
# nest the records too deep.
PAGE = ("IntData", "Options/Page")


def page_number(demo):
    return demo.lumo_writer.make(*PAGE)


def show_page(demo, index):
    make = demo.lumo_writer.make
    return make("SetVariableAction", None, {"Variable": page_number(demo), "Data": demo.menu_value(index)})


def open_options(demo):
    """The main menu's "Options": the general page, loaded from the profile;
    the profile screen's main panel counts as closed, so saves confirm."""
    make = demo.lumo_writer.make
    return [make("SetVariableAction", None, {"Variable": make("IntData", "Profile/ShowMainProfile"),
                                             "Data": demo.menu_value(0)}),
            show_page(demo, 0), set_path(demo, "OptionsScreen"), demo.host_call("Options/General/LoadGeneralOptions")]


def page(demo, index, name, marker, title):
    make = demo.lumo_writer.make
    nodes = [demo.menu_marker(marker), demo.host_label(title, 200, 20, 400, 40)]
    for row, (label, kind, path) in enumerate(VALUES[name]):
        x, y, w, h = value_rect(row)
        nodes.append(demo.host_label(label, 120, y, 260, 30))
        if path in EDITED:
            # A click inside puts the cursor there and takes the typed
            # characters and the editing keys; a click outside ends it.
            field = make("TwEditNode", None, {"Font": demo.HOST_FONT, "String": make(kind, path),
                                              "Editbox data": make("TwEditData", EDITED[path])})
            nodes.append(demo.menu_placed(x, y, w, h, field))
        else:
            nodes.append(demo.host_label(None, x, y, w, h, make(kind, path)))
    for label, path, select, rect in LISTS.get(name, ()):
        nodes.append(demo.host_label(label, 120, rect[1] + 300, min(260, rect[0] + 400 - 130), 30))
        # The join screens' list box.
        nodes.append(menu_join._list(demo, path, rect, select))
    for column, (label, function) in enumerate(ACTIONS[name]):
        nodes.append(demo.host_button(label, function, action_rect(column)))
    for column, (label, slot, tab) in enumerate(BINDINGS.get(name, ()), len(ACTIONS[name])):
        nodes.append(demo.host_button(label, None, action_rect(column), actions=bind_actions(demo, slot, tab)))
    shown = make("EqualData", None, {"Data 1": page_number(demo), "Data 2": demo.menu_value(index)})
    # Forked off the screen's chain: the cull hides only its own page.
    return make("SplitNode", None, {"Split node": make("CullNode", None, {"Data": shown,
                                                                          "Next node": grouped(demo, nodes)})})


def grouped(demo, nodes, size=6):
    """The nodes as short chains forked off one chain, which keeps the
    records of the file shallow."""
    after = None
    for start in reversed(range(0, len(nodes), size)):
        after = demo.lumo_writer.make("SplitNode", None, {"Split node": demo.menu_chain(*nodes[start:start + size]),
                                                          "Next node": after})
    return after


def screens(file, demo):
    """The options screen: its pages over one background, the row of
    pages and "Back" along the foot."""
    if file != "Tidewar":
        return []
    nodes = [demo.host_background()]
    nodes += [page(demo, index, name, marker, title) for index, (name, marker, title) in enumerate(SCREENS)]
    for column, (label, index, load) in enumerate(TABS):
        nodes.append(demo.host_button(label, None, tab_rect(column), actions=[show_page(demo, index),
                                                                            demo.host_call(load)]))
    nodes.append(demo.host_button("Back", None, tab_rect(len(TABS)), actions=[set_path(demo, "TidewarMenu")]))
    return [demo.lumo_writer.make("NameNode", "OptionsScreen", {"Next node": grouped(demo, nodes)})]


# The game's texts the options and profiles use: the name a player without
# one gets (the profile list shows it for a profile that names nobody).
LEXICON = [("DEFAULT_PLAYER_NAME", "Player")]


# ---- the settings files ----

GENERATED = "rem *** Generated ***"

GENERAL = [
    GENERATED, "",
    'game.setPlayerName "Player"',
    "game.setConnection 4",
    "game.setToolTip 1",
    "game.setRadioToolTip 0",
    "game.setCrossHairColor 255.000000 255.000000 255.000000",
    "game.setStaticMinimap 1",
    "game.setMinimapTransparency 20",
    "game.setSkirmishPercentageOfBots 100",
    "game.setSkirmishPercentageOfCpu 20",
    "game.setCampaignPercentageOfBots 100",
    "game.setCampaignPercentageOfCpu 20",
    'game.setDefaultIp "" 14567',
    "game.setRadioToolTipColor 0.700000 0.700000 0.700000",
]

# 24 voices at 11 kHz, the demo's sound set-up.
SOUND = [
    "rem *** 3D settings ***", "Sound.setDopplerFactor 1", "Sound.setRolloffFactor 1", "Sound.setDistanceFactor 1", "",
    "rem *** Performance settings ***", "Sound.setPitchChangeRate 15", "",
    "rem *** Sound info settings ***", "Sound.showSoundInfo 0", "Sound.drawSoundObjects 0", "",
    GENERATED, "",
    "game.setDisableSound 0",
    "game.setChannels 24",
    "game.setMasterVolume 100",
    "game.setMenuMusicVolume 100",
    "game.setMusicOnOff 1",
    "game.setLocalizedDialog 0",
    "game.setQuality 0",
    "game.setSoundDetail 1",
    "game.setHardware 0",
]

# The presets: detail texture, shadows, environment maps, graphics quality,
# light maps, view distance, effects quality.
PRESETS = {"Low": (1, 0, 0, 1, 0, 40, 1), "Medium": (3, 1, 0, 2, 1, 60, 2), "High": (4, 1, 1, 3, 1, 100, 3)}


def video_lines(preset, performance=None, mode=True, spawn_menu=True):
    detail, shadows, environment, quality, lightmaps, distance, effects = PRESETS[preset]
    rows = (["game.setGameDisplayMode 800 600 32 0"] if mode else []) + [
        "game.setDetailTexture %d" % detail, "game.setShadows %d" % shadows,
        "game.setEnvironmentMapping %d" % environment, "game.setGraphicsQuality %d" % quality,
        "game.setLightmaps %d" % lightmaps]
    if spawn_menu:
        rows.append("game.setRenderWhenSpawnMenu 1")
    rows += ["game.setMenuViewdistance %d" % distance, "game.setEffectsQuality %d" % effects]
    if performance is not None:
        rows.append("game.setPerformance %d" % performance)
    return rows


def key_trigger(game_input, key, mode):
    return "ControlMap.addKeyToTriggerMapping %s IDFKeyboard %s %s" % (game_input, key, mode)


NR, PH = "c_CMNonRepetive", "c_CMPushAndHold"
COMMON_PLAYER_BLOCK = [
    key_trigger("c_PIScreenShot", "IDKey_F12", NR),
    "ControlMap.addKeysToAxisMapping c_PICameraX IDFKeyboard IDKey_Numpad6 IDKey_Numpad4",
    "ControlMap.addKeysToAxisMapping c_PICameraY IDFKeyboard IDKey_Numpad8 IDKey_Numpad2",
]

COMMON = [
    "rem *** Controlmaps ***", "",
    "rem *** Game Input ***",
    "ControlMap.create defaultGameControlMap",
    key_trigger("c_GIScreenShot", "IDKey_F12", NR),
    # T closes the shown tool tip, else switches the tool tips off and on.
    key_trigger("c_GIToolTip", "IDKey_T", NR),
    "ControlMap.addAxisToAxisMapping c_GIMouseLookX IDFMouse IDAxis_0 0",
    "ControlMap.addAxisToAxisMapping c_GIMouseLookY IDFMouse IDAxis_1 0",
    "ControlMap.addButtonToTriggerMapping c_GIOk IDFMouse IDButton_0 c_CMPushAndHold",
] + [key_trigger(i, k, NR) for i, k in [
    ("c_GIEscape", "IDKey_Escape"), ("c_GICancel", "IDKey_Escape"), ("c_GITab", "IDKey_Tab"),
    ("c_GIEnter", "IDKey_Enter"), ("c_GIDelete", "IDKey_Delete"), ("c_GIUp", "IDKey_ArrowUp"),
    ("c_GIDown", "IDKey_ArrowDown"), ("c_GILeft", "IDKey_ArrowLeft"), ("c_GIRight", "IDKey_ArrowRight"),
    ("c_GIBack", "IDKey_Backspace")]] + [
    "ControlMap.addAxisToTriggerMapping c_GIMouseWheelUp c_GIMouseWheelDown IDFMouse IDAxis_2",
    key_trigger("c_GIMenu", "IDKey_Escape", NR),
    key_trigger("c_GIToggleConsole", "IDKey_Grave", NR),
] + [key_trigger(i, k, m) for i, k, m in [
    ("c_GIScript1", "IDKey_F1", NR), ("c_GIScript2", "IDKey_F2", NR), ("c_GIScript3", "IDKey_F3", NR),
    ("c_GIScript4", "IDKey_F4", NR), ("c_GIPageUp", "IDKey_PageUp", NR), ("c_GIPageDown", "IDKey_PageDown", NR),
    ("c_GIRightShift", "IDKey_RightShift", PH), ("c_GILeftShift", "IDKey_LeftShift", PH),
    ("c_GIRightCtrl", "IDKey_RightCtrl", NR), ("c_GILeftCtrl", "IDKey_LeftCtrl", PH),
    ("c_GIRightAlt", "IDKey_RightAlt", PH), ("c_GILeftAlt", "IDKey_LeftAlt", PH)]] + [
    # The mouse at the scale the demo's start-up script gives it (0.1, the
    # lowest: a sensitivity of s scales by s x 5 + 0.1).
    "", "rem *** Additional variables***", "game.setCommonMouseSensitivity 0.000000",
    "", "rem *** Common Player Input ***", "ControlMap.create defaultPlayerInputControlMap",
] + COMMON_PLAYER_BLOCK + ["", "rem *** Run User defined control map file ***", "run User.con"]


def vehicle_controls(map_name, table, settings, infantry=False):
    rows = ["rem *** Controlmaps ***", "", "rem *** Player Input ***", "ControlMap.create " + map_name] + table + [
        "ControlMap.addAxisToAxisMapping c_PIMouseLookX IDFMouse IDAxis_0 0",
        "ControlMap.addAxisToAxisMapping c_PIMouseLookY IDFMouse IDAxis_1 0"]
    if infantry:
        rows += ["rem *** For free camera ***", key_trigger("c_PIRun", "IDKey_LeftCtrl", PH)]
    return rows + ["", "rem *** Additional variables***"] + settings + ["", "rem *** Common Player Input ***"] + \
        COMMON_PLAYER_BLOCK


DRIVE = ["ControlMap.addKeysToAxisMapping c_PIThrottle IDFKeyboard IDKey_W IDKey_S",
         key_trigger("c_PIFire", "IDKey_LeftCtrl", PH)]

# The vehicles' mouse sensitivities are the lowest too, the scale of 0.1.
CONTROLS = {
    "Controls/Common.con": COMMON,
    "Controls/Infantry.con": vehicle_controls("defaultPlayerInputControlMap", DRIVE,
                                              ["game.setInfMouseSensitivity 0.000000", "game.setInfMouseInvert 0"],
                                              infantry=True),
    "Controls/Land.con": vehicle_controls("LandSeaPlayerInputControlMap", DRIVE,
                                          ["game.setLandSeaKeyboardSensitivity 0.500000",
                                           "game.setLandSeaMouseSensitivity 0.000000", "game.setLandSeaMouseInvert 0"]),
    "Controls/Air.con": vehicle_controls("AirPlayerInputControlMap", DRIVE,
                                         ["game.setAirKeyboardSensitivity 0.500000",
                                          "game.setAirMouseSensitivity 0.000000", "game.setAirMouseInvert 0"]),
}

SINGLE_PLAYER = ["game.setSkirmishAiSkill 2", "game.setSkirmishBotRatio 2", "game.setSkirmishNrOfLives 2",
                 "game.setSkirmishTeam 2", "game.setSkirmishDifficulty 1", "game.setCampaignAiSkill 2",
                 "game.setCampaignBotRatio 2", "game.setCampaignNrOfLives 1", "game.setCampaignDifficulty 1"]


def profile_files(demo):
    """The two profiles, the top-level redirection files to "Custom" and the presets."""
    settings = demo.MOD + "Settings/"
    files = {}
    profile = {
        "GeneralOptions.con": GENERAL,
        "Sound.con": SOUND,
        "Video.con": [GENERATED, ""] + video_lines("High", performance=3),
        "VideoCustom.con": ["rem *** Video Performance Custom ***", ""] + video_lines("High", spawn_menu=False),
        "SinglePlayerSettings.con": SINGLE_PLAYER,
        "Filter.con": ["rem *** Filter ***"],
        "BuddyList.con": ["rem *** BuddyList ***"],
        **CONTROLS,
    }
    for name in ("Default", "Custom"):
        for file, rows in profile.items():
            files[settings + "Profiles/%s/%s" % (name, file)] = demo.lines(*rows)
        # What the common file runs last: the player's own lines, none here.
        files[settings + "Profiles/%s/Controls/User.con" % name] = demo.lines("rem *** The player's own control lines ***")
        # Empty server lists: a profile of this many entries counts as complete at start-up.
        for empty in ("ServerList.dat", "ServerListFavorites.dat"):
            files[settings + "Profiles/%s/%s" % (name, empty)] = b""
    for preset in PRESETS:
        files[settings + "Default/Video%s.con" % preset] = demo.lines(*video_lines(preset, mode=False))
    # The start-up's templates of a profile folder, should one be incomplete.
    files[settings + "Default/GeneralOptionsLow.con"] = demo.lines(*GENERAL)
    files[settings + "Default/SinglePlayerSettings.con"] = demo.lines(*SINGLE_PLAYER)
    for file, rows in CONTROLS.items():
        files[settings + "Default/" + file] = demo.lines(*rows)
    # "Settings/Profile.con" ends without a line feed.
    files[settings + "Profile.con"] = b'rem ** Custom **\ngame.setProfile "Custom"'
    files[settings + "Controls.con"] = demo.lines("rem ** Custom **", *["run Profiles/Custom/" + f for f in CONTROLS])
    for file in ("Sound.con", "Video.con", "GeneralOptions.con"):
        files[settings + file] = demo.lines("rem ** Custom **", "run Profiles/Custom/" + file)
    return files
