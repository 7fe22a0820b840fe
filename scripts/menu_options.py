"""The demo's options, profile and controls screens, and the profiles they
edit: "Settings/Profiles/Default/" (the template) and "Custom/" (the
player's first profile), each with every settings file a profile holds,
the top-level files that point the start-up at "Custom", and the three
video presets. The controls are a shooter's (KEYS: W, S, A and D walk,
the mouse looks, the left button fires, R reloads, E uses ...), in the
form the controls screen writes them, and the controls page lists them by
tab, each binding a button that waits for a new key.

Registered in make_demo.py: screens(file, demo) gives the menu file's named
screens, profile_files(demo) the settings files, open_options(demo) the
main menu's "Options" button's actions, default_controls() the start-up
script's controls, KEY_TEXTS the key names of the mod's lexicon."""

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
    "Sound": [("Save", "Options/Sound/SaveSoundOptions"), ("Default", "Options/Sound/DefaultSoundOptions"),
              ("Reset", "Options/Sound/ResetSoundOptions")],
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
                     ("Performance", "IntData", "Options/Video/Performance")],
    "Sound": [("Voices", "IntData", "Options/Sound/Channel"),
                     ("Master volume", "IntData", "Options/Sound/MasterVolume"),
                     ("Sound detail", "IntData", "Options/Sound/SoundDetail"),
                     ("Quality", "IntData", "Options/Sound/Quality"),
                     ("Music volume", "IntData", "Options/Sound/MusicVolume"),
                     ("Sound off", "BoolData", "Options/Sound/DisableSound"),
                     ("Music", "BoolData", "Options/Sound/MusicOnOff"),
                     ("Hardware voices", "BoolData", "Options/Sound/Hardware")],
    "Profile": [("Profile", "StringData", "Options/Profile"),
                ("Name", "StringData", "Profile/ProfileName")],
}


# The sound page's values that its "-" and "+" buttons step: data, step,
# lowest, highest (the detail 1 to 3 is low to high, the quality 0 to 2
# 11, 22 and 44 kHz; both take effect at the next start). Its switches
# (sound off, music, hardware voices) turn over with a click on "Change".
SOUND_STEPS = {"Options/Sound/Channel": (4, 4, 64), "Options/Sound/MasterVolume": (10, 0, 100),
               "Options/Sound/SoundDetail": (1, 1, 3), "Options/Sound/Quality": (1, 0, 2),
               "Options/Sound/MusicVolume": (10, 0, 100)}


def sound_button_rect(row, part):
    """A sound value's "-" (part 0) and "+" (part 1), or a switch's
    "Change" (part 0), right of its value (x, y, width, height from the top left)."""
    _, y, _, h = value_rect(row)
    return (560 + 50 * part, y, 40, h) if part < 2 else (560, y, 90, h)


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


# The controls page: the tabs of the controls (their number and label), each
# with the controls it lists (label, slot); a click on a binding waits for
# the next key, button, wheel or mouse motion. The slots are the controls
# screen's (the tables below).
CONTROL_TABS = [
    (1, "Common", [("Use, vehicles", 0), ("Item 9", 1), ("Map", 56), ("Zoom map", 57), ("Scoreboard", 58),
                   ("Map vote", 80), ("Chat to all", 2), ("Chat to team", 3), ("Screenshot", 68),
                   ("Close a tooltip", 65)]),
    (2, "On foot", [("Forward", 6), ("Back", 7), ("Strafe right", 8), ("Strafe left", 9), ("Jump", 10),
                    ("Walk", 11), ("Fire", 13), ("Alt fire, zoom", 15), ("Reload", 14), ("Next weapon", 16),
                    ("Previous weapon", 17)] + [("Weapon %d" % n, 17 + n) for n in range(1, 7)] +
     [("Crouch", 24), ("Lie down", 25), ("Drop kit", 59)]),
    (3, "Land and sea", [("Forward", 26), ("Back", 27), ("Steer right", 28), ("Steer left", 29), ("Fire", 62),
                         ("Alt fire", 34)] + [("Seat %d" % n, 34 + n) for n in range(1, 7)] +
     [("Next weapon", 16), ("Previous weapon", 17)]),
    (4, "Air", [("Throttle up", 43), ("Throttle down", 44), ("Rudder right", 45), ("Rudder left", 46),
                ("Nose down", 47), ("Nose up", 48), ("Roll right", 49), ("Roll left", 50), ("Fire", 63),
                ("Alt fire", 51)] + [("Weapon %d" % n, slot) for n, slot in enumerate((53, 54, 55, 77, 78, 79), 1)]),
]
# The tab each slot's data is registered under, by the controls' slot lists.
SLOT_TABS = {1: [0, 1, 2, 3, 4, 5, 42, 56, 57, 58, 60, 61, 64, 65, 66, 68, 69, 70, 71, 72, 73, 74, 75, 76, 80, 81, 82],
             2: list(range(6, 12)) + list(range(13, 26)) + [59], 3: list(range(26, 32)) + list(range(34, 41)) + [62],
             4: list(range(43, 56)) + [63, 67, 77, 78, 79]}
TAB_PATHS = {1: "Common", 2: "Infantry", 3: "LandSea", 4: "Air"}
CONTROL_ROWS = 10  # a column's rows; a tab's controls fill two columns


# How the controls page names the keys and buttons that the game looks up by
# their ids (letters, digits and F1 to F12 it names itself).
KEY_TEXTS = [("IDKey_" + key, text) for key, text in [
    ("ArrowLeft", "Left"), ("ArrowRight", "Right"), ("ArrowUp", "Up"), ("ArrowDown", "Down"),
    ("LeftAlt", "Left Alt"), ("RightAlt", "Right Alt"), ("LeftShift", "Left Shift"), ("RightShift", "Right Shift"),
    ("LeftCtrl", "Left Ctrl"), ("RightCtrl", "Right Ctrl"), ("Tab", "Tab"), ("PageUp", "Page Up"),
    ("PageDown", "Page Down"), ("Insert", "Insert"), ("Delete", "Delete"), ("Home", "Home"), ("End", "End")] +
    [("Numpad%d" % n, "Keypad %d" % n) for n in range(10)] + [
    ("Multiply", "Keypad *"), ("Add", "Keypad +"), ("Subtract", "Keypad -"), ("Divide", "Keypad /"),
    ("NumpadComma", "Keypad ,"), ("NumpadEnter", "Keypad Enter"), ("Enter", "Enter"), ("Space", "Space"),
    ("Pause", "Pause"), ("Backspace", "Backspace"), ("PrintScreen", "Print"), ("Comma", ","), ("Period", "."),
    ("Slash", "/"), ("Backslash", "\\"), ("Equals", "="), ("LeftBracket", "["), ("RightBracket", "]"),
    ("Semicolon", ";"), ("Minus", "-"), ("Apostrophe", "'"), ("Decimal", "Keypad ."), ("OEM_102", "<>"),
    ("Capital", "Caps Lock"), ("Numlock", "Num Lock"), ("ScrollLock", "Scroll Lock")]] + [
    ("Mouse_IDButton_0", "Left button"), ("Mouse_IDButton_1", "Right button"), ("Mouse_IDButton_2", "Middle button"),
    ("Mouse_IDButton_3", "Button 4"), ("Mouse_IDButton_4", "Button 5"), ("Mouse_IDButton_5", "Button 6"),
    ("Mouse_IDAxis_0", "Mouse sideways"), ("Mouse_IDAxis_1", "Mouse up, down"), ("Mouse_IDAxis_2", "Wheel"),
    ("MWheelUp", "Wheel up"), ("MWheelDown", "Wheel down"),
    ("CONTROLS_CONFLICT_DETECTED", "Two controls share an input: not saved"),
    ("CONFIRMATION_ILLEGAL_BUTTON_ERROR", "That key cannot be bound")]


def slot_tab(slot):
    return next(tab for tab, slots in SLOT_TABS.items() if slot in slots)


def binding_path(slot, column):
    """The data showing a slot's primary (column 0) or alternate binding."""
    return "Options/Controls/%s/%s/%s%d" % (TAB_PATHS[slot_tab(slot)], ("Primary", "Alternate")[column],
                                           ("Key", "AltKey")[column], slot)


def binding_rect(tab, slot, column):
    """Where a tab's row shows a slot's binding (x, y, width, height from the top left)."""
    row = [s for _, s in next(c for n, _, c in CONTROL_TABS if n == tab)].index(slot)
    return 20 + 390 * (row // CONTROL_ROWS) + 140 + 122 * column, 124 + 28 * (row % CONTROL_ROWS), 118, 24


def control_tab_rect(index):
    return 20 + 130 * index, 92, 120, 24


# The mouse's settings on the page: label, data, step (0 for a flag that a
# click turns over), and the x where its row starts and its buttons.
MOUSE_SETTINGS = [("Menu mouse", "Options/Controls/Common/MenuMouseSensitivity", 0.02, 20, 120),
                  ("Look", "Options/Controls/Infantry/InfMouseSensitivity", 0.02, 270, 320),
                  ("Invert look", "Options/Controls/Infantry/InfMouseInvert", 0, 480, 590)]


def setting_rect(name, part):
    """A mouse setting's "-" (part 0) and "+" (part 1) buttons, or the flag's button (part 0)."""
    step, x = next((step, at) for label, _, step, _, at in MOUSE_SETTINGS if label == name)
    return (x + 90 * part, 60, 26, 24) if step else (x, 60, 64, 24)


def bind_actions(demo, slot, tab, column=0):
    """The slot's binding in the column waits for the next input."""
    make = demo.lumo_writer.make

    def set_value(kind, path, value):
        return make("SetVariableAction", None, {"Variable": make(kind, path), "Data": demo.menu_value(value)})
    return [set_value("IntData", "Options/Controls/Tab", tab), set_value("IntData", "Options/Controls/Key/ActiveKey", slot),
            set_value("BoolData", "Options/Controls/Key/Alternate", column),
            set_value("BoolData", "Options/Controls/WaitForKey", 1)]


def small_text(demo, x, y, w, h, words=None, data=None):
    """A line at three quarters of the font's size, its letters in the
    rectangle given: words, or a data object's text."""
    make = demo.lumo_writer.make
    style = make("SizeStyle", None, {"Font handle": demo.HOST_FONT, "Size constant": 0.75})
    # The letters hang a font height below the top of the text's rectangle.
    return demo.menu_placed(x, y - 9, w, h + 9, make("TextNode", None, {"String": data or demo.menu_text(words),
                                                                        "Style": style}))


def small_button(demo, rect, actions, words=None, data=None):
    make = demo.lumo_writer.make
    x, y, w, h = rect
    face = make("TwButtonNode", None, {"Picture": "MenuButton.tga", "Mouse over picture": "MenuButtonLit.tga",
                                       "Action": make("ActionListAction", None, {"Action list": actions}),
                                       "Width": float(w), "Height": float(h)})
    return demo.menu_placed(x, y, w, h, demo.menu_chain(face, small_text(demo, 5, 6, w - 8, h - 6, words, data)))


def mouse_setting_nodes(demo):
    make = demo.lumo_writer.make
    nodes = []
    for label, path, step, x, _ in MOUSE_SETTINGS:
        nodes.append(small_text(demo, x, 66, 110, 18, label))
        if not step:
            toggle = make("ToggleVariableAction", None, {"Variable": make("BoolData", path)})
            nodes.append(small_button(demo, setting_rect(label, 0), [toggle], data=make("BoolData", path)))
            continue
        for part, (words, change, limit) in enumerate((("-", -step, 0.0), ("+", step, 1.0))):
            modify = make("ModifyVariableAction", None, {"Variable": make("FloatData", path), "Modify value": change,
                                                         "Limit value": limit})
            nodes.append(small_button(demo, setting_rect(label, part), [modify], words))
        # The value's first five characters, between the buttons (nine units each).
        bx = setting_rect(label, 0)[0]
        nodes.append(demo.menu_placed(bx + 32, 52, 45, 36, make("ClipNode", None, {
            "Next node": small_text(demo, 0, 14, 110, 18, data=make("FloatData", path))})))
    return nodes


def control_rows(demo, tab, controls):
    """A tab's rows: each control's label, its primary and alternate binding."""
    make = demo.lumo_writer.make
    nodes = []
    for row, (label, slot) in enumerate(controls):
        x, y, _, _ = binding_rect(tab, slot, 0)
        nodes.append(small_text(demo, x - 140, y + 6, 136, 18, label))
        for column in (0, 1):
            nodes.append(small_button(demo, binding_rect(tab, slot, column), bind_actions(demo, slot, tab, column),
                                      data=make("WstringData", binding_path(slot, column))))
    shown = make("EqualData", None, {"Data 1": make("IntData", "Options/Controls/Tab"), "Data 2": demo.menu_value(tab)})
    return make("SplitNode", None, {"Split node": make("CullNode", None, {"Data": shown,
                                                                          "Next node": grouped(demo, nodes)})})


def controls_nodes(demo):
    """The controls page's own part: the mouse's settings, the tabs of the
    controls and their rows, the hint while a binding waits and the conflict
    warning."""
    make = demo.lumo_writer.make
    nodes = mouse_setting_nodes(demo)
    for index, (tab, label, _) in enumerate(CONTROL_TABS):
        select = make("SetVariableAction", None, {"Variable": make("IntData", "Options/Controls/Tab"),
                                                  "Data": demo.menu_value(tab)})
        nodes.append(small_button(demo, control_tab_rect(index), [select], label))
    nodes += [control_rows(demo, tab, controls) for tab, _, controls in CONTROL_TABS]
    waiting = small_text(demo, 20, 408, 760, 18, "Press the key or button for it; Escape clears it")
    nodes.append(make("CullNode", None, {"Data": make("BoolData", "Options/Controls/WaitForKey"),
                                         "Next node": waiting}))
    nodes.append(small_text(demo, 400, 440, 380, 18, data=make("WstringData", "Options/Controls/Conflict/ConflictText")))
    return nodes


def sound_nodes(demo):
    """The sound page's buttons beside its values: "-" and "+" step a
    number within its bounds, "Change" turns a switch over. "Save" applies
    and keeps them, "Reset" takes the profile's values back. The game's
    notice box shows over the page."""
    make = demo.lumo_writer.make
    nodes = []
    for row, (_, kind, path) in enumerate(VALUES["Sound"]):
        if kind == "BoolData":
            toggle = make("ToggleVariableAction", None, {"Variable": make("BoolData", path)})
            nodes.append(small_button(demo, sound_button_rect(row, 2), [toggle], "Change"))
            continue
        step, low, high = SOUND_STEPS[path]
        for part, (words, change, limit) in enumerate((("-", -step, low), ("+", step, high))):
            modify = make("ModifyVariableAction", None, {"Variable": make("IntData", path),
                                                         "Modify value": float(change), "Limit value": float(limit)})
            nodes.append(small_button(demo, sound_button_rect(row, part), [modify], words))
    # The game's notices (a save's restart notice) until "OK".
    text = demo.host_label(None, 220, 240, 360, 60, make("WstringData", "InfoErrorMessage/InfoText"))
    hide = make("SetVariableAction", None, {"Variable": make("IntData", "InfoErrorMessage/ShowInfoText"),
                                            "Data": demo.menu_value(0)})
    nodes.append(menu_join._box(demo, "InfoErrorMessage/ShowInfoText", text, "OK", [hide]))
    return nodes


# The video page's settings a click changes, in rows below the display
# mode's label: label, data, step (0 for a flag that a click turns over),
# lowest and highest value. The gamma shows at once; the rest on "Save".
VIDEO_SETTINGS = [("Gamma", "FloatData", "Options/Video/GammaFactor", 0.1, 0.5, 2.0),
                  ("Graphics", "IntData", "Options/Video/GraphicsQuality", 1, 1, 3),
                  ("Effects", "IntData", "Options/Video/EffectsQuality", 1, 1, 3),
                  ("Light maps", "BoolData", "Options/Video/Lightmaps", 0, 0, 1),
                  ("Full screen", "BoolData", "Options/Video/FullScreen", 0, 0, 1)]


def video_setting_rect(name, part):
    """A video setting's "-" (part 0) and "+" (part 1) buttons, or the flag's
    button (part 0), from the top left. The two flags share the last row."""
    index = [row[0] for row in VIDEO_SETTINGS].index(name)
    if VIDEO_SETTINGS[index][3]:
        return 180 + 86 * part, 296 + 30 * index, 26, 24
    return 120 + 196 * (index - 3), 386, 64, 24


def video_setting_nodes(demo):
    make = demo.lumo_writer.make
    nodes = []
    for label, kind, path, step, low, high in VIDEO_SETTINGS:
        x, y, _, _ = video_setting_rect(label, 0)
        if not step:
            nodes.append(small_text(demo, x - 100, y + 6, 98, 18, label))
            toggle = make("ToggleVariableAction", None, {"Variable": make(kind, path)})
            nodes.append(small_button(demo, (x, y, 64, 24), [toggle], data=make(kind, path)))
            continue
        nodes.append(small_text(demo, 20, y + 6, 150, 18, label))
        for part, (words, change, limit) in enumerate((("-", -step, low), ("+", step, high))):
            modify = make("ModifyVariableAction", None, {"Variable": make(kind, path), "Modify value": float(change),
                                                         "Limit value": float(limit)})
            nodes.append(small_button(demo, video_setting_rect(label, part), [modify], words))
        # The value's first five characters, between the buttons.
        nodes.append(demo.menu_placed(x + 30, y - 8, 54, 36, make("ClipNode", None, {
            "Next node": small_text(demo, 0, 14, 110, 18, data=make(kind, path))})))
    return nodes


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
    for row, (label, kind, path) in enumerate(VALUES.get(name, ())):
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
    if name == "Controls":
        nodes += controls_nodes(demo)
    if name == "Video":
        nodes += video_setting_nodes(demo)
    if name == "Sound":
        nodes += sound_nodes(demo)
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
    # The keys walk the row of pages and "Back"; the centres count from the screen's centre.
    nodes = [demo.host_background(), *demo.menu_navigation("OptionsScreen", [demo.centre(tab_rect(i))
                                                                             for i in range(len(TABS) + 1)])]
    nodes += [page(demo, index, name, marker, title) for index, (name, marker, title) in enumerate(SCREENS)]
    for column, (label, index, load) in enumerate(TABS):
        nodes.append(demo.host_button(label, None, tab_rect(column), actions=[show_page(demo, index),
                                                                            demo.host_call(load)]))
    nodes.append(demo.host_button("Back", None, tab_rect(len(TABS)), actions=[set_path(demo, "TidewarMenu")]))
    return [demo.lumo_writer.make("NameNode", "OptionsScreen", {"Next node": grouped(demo, nodes)})]


# The game's texts the options and profiles use: the name a player without
# one gets (the profile list shows it for a profile that names nobody).
LEXICON = [("DEFAULT_PLAYER_NAME", "Player"),
           # The sound page's notice after a save that changed the quality or the detail.
           ("CONFIRMATioN_SAVE_RESTART_GAME", "The sound quality and detail change at the next start.")]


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

# The controls screen's tables, as the game keeps them: (input, control mode
# or "" for an axis, whose two halves take the slot and the next, slot).
TABLES = {
    "common game": [("c_GISayAll", NR, 2), ("c_GISayTeam", NR, 3), ("c_GIInGameMenu", NR, 60),
                    ("c_GITogglePause", NR, 64), ("c_GIShowScoreBoard", PH, 58), ("c_GIToolTip", NR, 65),
                    ("c_GIScreenShot", NR, 68), ("c_GIShowMapVote", PH, 80)],
    "common player": [("c_PISayAll", NR, 2), ("c_PISayTeam", NR, 3), ("c_PIUse", PH, 0), ("c_PIMenuSelect9", NR, 1),
                      ("c_PIMap", NR, 56), ("c_PIZoomMap", NR, 57), ("c_PIShowScoreBoard", PH, 58),
                      ("c_PICameraMode1", NR, 4), ("c_PICameraMode2", NR, 5), ("c_PICameraMode3", NR, 42),
                      ("c_PICameraMode4", NR, 61), ("c_PIToggleCameraMode", NR, 66)] +
                     [("c_PIRadio%d" % n, NR, 68 + n) for n in range(1, 9)] +
                     [("c_PIScreenShot", NR, 68), ("c_PIToolTip", NR, 65), ("c_PIShowMapVote", PH, 80),
                      ("c_PIVoteYes", NR, 81), ("c_PIVoteNo", NR, 82)],
    "infantry": [("c_PIThrottle", "", 6), ("c_PIYaw", "", 8), ("c_PIAction", NR, 10), ("c_PIWalk", PH, 11),
                 ("c_PIFire", PH, 13), ("c_PIReload", NR, 14), ("c_PIAltFire", PH, 15), ("c_PINextItem", NR, 16),
                 ("c_PIPrevItem", NR, 17)] + [("c_PIMenuSelect%d" % n, NR, 17 + n) for n in range(1, 7)] +
                [("c_PICrouch", PH, 24), ("c_PILie", NR, 25), ("c_PIDrop", NR, 59)],
    "land and sea": [("c_PIThrottle", "", 26), ("c_PIYaw", "", 28), ("c_PIPitch", "", 30), ("c_PIAltFire", PH, 34)] +
                    [("c_PIMenuSelect%d" % n, NR, 34 + n) for n in range(1, 7)] +
                    [("c_PIFire", PH, 62), ("c_PINextItem", NR, 16), ("c_PIPrevItem", NR, 17)],
    "air": [("c_PIThrottle", "", 43), ("c_PIYaw", "", 45), ("c_PIPitch", "", 47), ("c_PIRoll", "", 49),
            ("c_PIAltFire", PH, 51), ("c_PIMenuSelect1", NR, 53), ("c_PIMenuSelect2", NR, 54),
            ("c_PIMenuSelect3", NR, 55), ("c_PIFire", PH, 63), ("c_PIMouseLook", PH, 67),
            ("c_PIMenuSelect4", NR, 77), ("c_PIMenuSelect5", NR, 78), ("c_PIMenuSelect6", NR, 79)],
}

LEFT, RIGHT = "Mouse_IDButton_0", "Mouse_IDButton_1"
# The demo's bindings by slot: the primary binding id and the alternate one,
# as the controls screen keeps them. An axis's halves: its slot is the plus
# direction (forward, right, up), the next the minus one.
KEYS = {
    # Common to all: use (enter and leave vehicles), the ninth item, the map,
    # scoreboard and map vote (held), the chat lines, screenshots, and the
    # key that closes a tooltip.
    0: ("IDKey_E",), 1: ("IDKey_9",), 2: ("IDKey_J",), 3: ("IDKey_K",), 56: ("IDKey_M",), 57: ("IDKey_N",),
    58: ("IDKey_F1",), 80: ("IDKey_F2",), 68: ("IDKey_F12",), 65: ("IDKey_X",),
    # On foot: walk on W, S, A and D, jump, walk slowly while held, fire with
    # the left button (or LeftCtrl), alternate fire and the sights' zoom with
    # the right one, reload, the wheel and the number keys pick weapons,
    # crouch while held, lie down, drop the kit.
    6: ("IDKey_W",), 7: ("IDKey_S",), 8: ("IDKey_D",), 9: ("IDKey_A",), 10: ("IDKey_Space",),
    11: ("IDKey_LeftShift",), 13: (LEFT, "IDKey_LeftCtrl"), 14: ("IDKey_R",), 15: (RIGHT,),
    16: ("MWheelUp",), 17: ("MWheelDown",), **{17 + n: ("IDKey_%d" % n,) for n in range(1, 7)},
    24: ("IDKey_C",), 25: ("IDKey_Z",), 59: ("IDKey_G",),
    # Cars and boats: drive and steer as on foot, fire and alternate fire,
    # the number keys change seats.
    26: ("IDKey_W",), 27: ("IDKey_S",), 28: ("IDKey_D",), 29: ("IDKey_A",), 62: (LEFT, "IDKey_LeftCtrl"),
    34: (RIGHT,), **{34 + n: ("IDKey_%d" % n,) for n in range(1, 7)},
    # Aircraft: throttle and rudder as driving, the arrows push the stick.
    43: ("IDKey_W",), 44: ("IDKey_S",), 45: ("IDKey_D",), 46: ("IDKey_A",), 47: ("IDKey_ArrowUp",),
    48: ("IDKey_ArrowDown",), 49: ("IDKey_ArrowRight",), 50: ("IDKey_ArrowLeft",), 63: (LEFT, "IDKey_LeftCtrl"),
    51: (RIGHT,), 53: ("IDKey_1",), 54: ("IDKey_2",), 55: ("IDKey_3",), 77: ("IDKey_4",), 78: ("IDKey_5",),
    79: ("IDKey_6",),
}


def device_of(binding):
    return "IDFMouse" if binding.startswith("Mouse") else "IDFKeyboard"


def relative(binding):
    """The word a ControlMap line takes for a binding id."""
    return binding[len("Mouse_"):] if binding.startswith("Mouse_") else binding


def table_lines(table):
    """A table's lines as the controls screen writes them: each entry's
    primary line, then its alternate one; the wheel's two directions on two
    trigger inputs make one line, where the second of them stands."""
    rows, wheel = [], {}
    for name, mode, slot in TABLES[table]:
        for column in (0, 1):
            first = KEYS.get(slot, ())[column:column + 1]
            if not first:
                continue
            first = first[0]
            suffix = " 1" if column else ""
            if first in ("MWheelUp", "MWheelDown"):
                wheel[first] = name
                if len(wheel) == 2:
                    rows.append("ControlMap.addAxisToTriggerMapping %s %s IDFMouse IDAxis_2%s" %
                                (wheel["MWheelUp"], wheel["MWheelDown"], suffix))
            elif mode:
                command = "addButtonToTriggerMapping" if first.startswith("Mouse") else "addKeyToTriggerMapping"
                rows.append("ControlMap.%s %s %s %s %s%s" % (command, name, device_of(first), relative(first), mode,
                                                            suffix))
            elif slot + 1 in KEYS:
                rows.append("ControlMap.addKeysToAxisMapping %s IDFKeyboard %s %s%s" %
                            (name, first, KEYS[slot + 1][column], suffix))
    return rows


COMMON_PLAYER_BLOCK = table_lines("common player") + [
    "ControlMap.addKeysToAxisMapping c_PICameraX IDFKeyboard IDKey_Numpad6 IDKey_Numpad4",
    "ControlMap.addKeysToAxisMapping c_PICameraY IDFKeyboard IDKey_Numpad8 IDKey_Numpad2",
]

# The menus' pointer moves 40 units per unit of the mouse axes, which read a
# thousandth of the pixels moved per second of the 1/30 s sample, scaled by
# s x 5 + 0.1 for a sensitivity s: this s moves it one unit (a pixel of an
# 800 x 600 window) per pixel.
MENU_SENSITIVITY = (1 / (40 * 0.001 * 30) - 0.1) / 5
# The view turns by about half a degree a pixel at the lowest sensitivity.
LOOK_SENSITIVITY = 0.0

GAME_INPUT = [
    "rem *** Controlmaps ***", "",
    "rem *** Game Input ***",
    "ControlMap.create defaultGameControlMap",
] + table_lines("common game") + [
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
    ("c_GIRightAlt", "IDKey_RightAlt", PH), ("c_GILeftAlt", "IDKey_LeftAlt", PH)]]

COMMON = GAME_INPUT + [
    "", "rem *** Additional variables***", "game.setCommonMouseSensitivity %f" % MENU_SENSITIVITY,
    "", "rem *** Common Player Input ***", "ControlMap.create defaultPlayerInputControlMap",
] + COMMON_PLAYER_BLOCK + ["", "rem *** Run User defined control map file ***", "run User.con"]

MOUSE_LOOK = ["ControlMap.addAxisToAxisMapping c_PIMouseLookX IDFMouse IDAxis_0 0",
              "ControlMap.addAxisToAxisMapping c_PIMouseLookY IDFMouse IDAxis_1 0"]
FREE_CAMERA = ["rem *** For free camera ***", key_trigger("c_PIRun", "IDKey_LeftCtrl", PH)]


def vehicle_controls(map_name, table, settings, infantry=False):
    rows = ["rem *** Controlmaps ***", "", "rem *** Player Input ***", "ControlMap.create " + map_name] + \
        table_lines(table) + MOUSE_LOOK
    if infantry:
        rows += FREE_CAMERA
    return rows + ["", "rem *** Additional variables***"] + settings + ["", "rem *** Common Player Input ***"] + \
        COMMON_PLAYER_BLOCK


# The vehicles' look is the lowest sensitivity too, the scale of 0.1.
CONTROLS = {
    "Controls/Common.con": COMMON,
    "Controls/Infantry.con": vehicle_controls("defaultPlayerInputControlMap", "infantry",
                                              ["game.setInfMouseSensitivity %f" % LOOK_SENSITIVITY,
                                               "game.setInfMouseInvert 0"], infantry=True),
    "Controls/Land.con": vehicle_controls("LandSeaPlayerInputControlMap", "land and sea",
                                          ["game.setLandSeaKeyboardSensitivity 0.500000",
                                           "game.setLandSeaMouseSensitivity %f" % LOOK_SENSITIVITY,
                                           "game.setLandSeaMouseInvert 0"]),
    "Controls/Air.con": vehicle_controls("AirPlayerInputControlMap", "air",
                                         ["game.setAirKeyboardSensitivity 0.500000",
                                          "game.setAirMouseSensitivity %f" % LOOK_SENSITIVITY,
                                          "game.setAirMouseInvert 0"]),
}

# What the common file runs last, the player's own lines: Enter clicks in
# the menus as the first button does, and the seventh and eighth items,
# which the controls screen has no place for, are on 7 and 8.
USER = ["rem *** The player's own control lines ***",
        "ControlMap.create defaultGameControlMap",
        "ControlMap.addKeyToTriggerMapping c_GIOk IDFKeyboard IDKey_Enter c_CMPushAndHold 1",
        "ControlMap.create defaultPlayerInputControlMap",
        key_trigger("c_PIMenuSelect7", "IDKey_7", NR), key_trigger("c_PIMenuSelect8", "IDKey_8", NR)]


def default_controls():
    """The start-up script's controls (a client without menus has no other):
    the menus' common and infantry bindings, the player's own lines."""
    infantry = ["ControlMap.create defaultPlayerInputControlMap"] + table_lines("infantry") + MOUSE_LOOK
    return GAME_INPUT[3:] + ["ControlMap.create defaultPlayerInputControlMap"] + COMMON_PLAYER_BLOCK + infantry + \
        USER[1:]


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
        files[settings + "Profiles/%s/Controls/User.con" % name] = demo.lines(*USER)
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
