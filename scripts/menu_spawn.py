"""The demo menus' spawn screen and debriefing, and what they show: the
in-game file's "SpawnScreen" (marker "spawn": the buttons of the kits the
level gives the player's team, with their names and counts, the spawn
hint, "Done", "Suicide", the two team buttons and the chat list and line),
shown while the spawn screen shows a team's kits, then the game's map node
(the HUD's minimap, the spawn screen's big map), and "DebriefingScreen"
(marker "debriefing": heading, text and the best players' rows, and in a
skirmish its "Replay", "Next" and "Done"), shown once the round's result is
filled in. Also
the levels' map pictures (from the generator's height maps), the map's and
the kits' icons and the lexicon texts the two screens' code looks up.

make_demo registers screens() in HOST_SCREEN_AREAS and adds files() and
LEXICON to its own.
"""

import menu_markers

# Kit index order; the icon each kit template names for its index.
KITS = [("Scout", "Kits/kit_scout.tga", (90, 150, 90)), ("Assault", "Kits/kit_assault.tga", (170, 120, 60)),
        ("AT", "Kits/kit_at.tga", (150, 70, 70)), ("Medic", "Kits/kit_medic.tga", (220, 220, 220)),
        ("Engineer", "Kits/kit_engineer.tga", (70, 110, 170))]
# The map node's icons: name, colour, side.
MAP_ICONS = [("Minimap/Icon_mapbar_small.tga", (40, 40, 40), 32),
             ("Minimap/map_dot.tga", (255, 255, 255), 8),
             ("Minimap/minimap_icon_ring_32x32.tga", (255, 255, 255), 32),
             ("Minimap/minimap_icon_soldier_16x16.tga", (255, 255, 255), 16),
             ("Minimap/minimap_icon_common_16x16.tga", (255, 255, 255), 16),
             ("Minimap/map_circle.tga", (255, 255, 0), 16),
             ("Minimap/map_medic.tga", (255, 255, 255), 16),
             ("Minimap/map_engineer.tga", (255, 255, 255), 16),
             ("conp_neutral.tga", (200, 200, 200), 16),
             # An artillery call's view on the map: a ring as wide as the view.
             ("Minimap/artillery_minimap_camview_128x128.tga", (255, 255, 255), 128)]
MAP_SIDE = 128
# Each team's map pictures, as its soldier template names them (team 1
# red, team 2 blue): its control points (a base's at twice the size) and
# its flag.
TEAM_MAP_ICONS = {1: ("conp_axis.tga", "Minimap/flag_axis.tga", (230, 70, 70)),
                  2: ("conp_allies.tga", "Minimap/flag_allies.tga", (70, 120, 240))}
for _team, (_point, _flag, _colour) in TEAM_MAP_ICONS.items():
    MAP_ICONS += [(_point, _colour, 16), (("Baseflag_" if _team == 1 else "baseflag_") + _point, _colour, 32),
                  (_flag, _colour, 16)]


# Each team's flag in the lists' rows (the chat lines, the debriefing's players).
TEAM_TICKET_ICONS = {1: "flag_ticket_ger.tga", 2: "flag_ticket_us.tga"}


def team_icon_lines(team):
    """The team's soldier template's map and list pictures."""
    point, flag, _ = TEAM_MAP_ICONS[team]
    return ["ObjectTemplate.controlPointIcon " + point, "ObjectTemplate.minimapIcon " + flag,
            "ObjectTemplate.ticketIcon " + TEAM_TICKET_ICONS[team]]

LEXICON = [
    ("RESPAWN_SPAWN_POINT_SELECTED", "Spawn point selected: press Done"),
    ("RESPAWN_SPAWN_POINT_NOT_SELECTED", "Pick a spawn point on the map"),
    ("DEBRIEFING_DRAW", "Draw"),
    ("DEBRIEFING_MINOR_VICTORY", "Minor victory"),
    ("DEBRIEFING_MAJOR_VICTORY", "Major victory"),
    ("DEBRIEFING_TOTAL_VICTORY", "Total victory"),
    ("DEBRIEFING_MINOR_DEFEAT", "Minor defeat"),
    ("DEBRIEFING_MAJOR_DEFEAT", "Major defeat"),
    ("DEBRIEFING_TOTAL_DEFEAT", "Total defeat"),
    ("VICTORY", "Victory"),
    ("DEFEAT", "Defeat"),
    ("DEBRIEFING_BULLETS_FIRED", "Bullets fired"),
    ("DEBRIEFING_BULLETS_HIT", "Bullets hit"),
    ("DEBRIEFING_HIT_RATIO", "Hit ratio"),
    ("DEBRIEFING_OVERALL_VEHICLES_DESTROYED", "Vehicles destroyed"),
    ("DEBRIEFING_TANKS_DESTROYED", "Tanks"),
    ("DEBRIEFING_AIRPLANES_DESTROYED", "Airplanes"),
    ("DEBRIEFING_SUPPORT_VEHICLES_DESTROYED", "Support vehicles"),
    ("DEBRIEFING_STATIONARY_WEAPONS_DESTROYED", "Stationary weapons"),
    ("DEBRIEFING_CARRIERS_DESTROYED", "Carriers"),
    ("DEBRIEFING_DESTROYERS_DESTROYED", "Destroyers"),
    ("DEBRIEFING_BATTLESHIPS_DESTROYED", "Battleships"),
    ("DEBRIEFING_SUBMARINES_DESTROYED", "Submarines"),
    ("TOOLTIP_CLOSE_TO_CONTROLPOINT", "Stay near the control point to take it"),
    ("TOOLTIP_CLOSE_TO_CONTROLPOINT_HEADING", "Control point"),
    ("TOOLTIP_CLOSE_TO_HEAL", "Stay here to heal"),
    ("TOOLTIP_CLOSE_TO_HEAL_HEADING", "Supplies"),
    ("TOOLTIP_CLOSE_TO_RELOAD", "Stay here to take rounds"),
    ("TOOLTIP_CLOSE_TO_RELOAD_HEADING", "Supplies"),
    ("TOOLTIP_CLOSE_TO_REPAIR", "Stay here to repair your vehicle"),
    ("TOOLTIP_CLOSE_TO_REPAIR_HEADING", "Supplies"),
    ("TOOLTIP_CLOSE_TO_VEHICLE", "Press the use key to get in"),
    ("TOOLTIP_CLOSE_TO_VEHICLE_HEADING", "Vehicle"),
    ("TOOLTIP_CLOSE_TO_FLAG", "Stay near the flag to take it"),
    ("TOOLTIP_CLOSE_TO_FLAG_HEADING", "Flag"),
] + [("DEBRIEFING_%s_%s_%s" % (side, size, result), "%s %s %s" % (side.title(), size.lower(), result.lower()))
     for side in ("ALLIED", "AXIS") for size in ("TOTAL", "MAJOR", "MINOR") for result in ("VICTORY", "DEFEAT")]

PANEL = (18, 24, 32)
# Room for the three best players' rows of 34 units below the headings.
DEBRIEFING_LIST = (140, 150, 520, 180)
# The screen's chat list, left of the map and below the kits (its lines cut
# at its right edge), and its chat line between the team buttons and
# "Suicide".
SPAWN_CHAT = (10, 338, 264, 224)
SPAWN_TITLE = (20, 2, 250, 28)
SPAWN_HINT = (20, 32, 250, 44)
SPAWN_STATUS = (20, 78, 250, 18)
SPAWN_CHAT_LINE = (246, 552, 278, 34)


def kit_template_lines(kit_index):
    """The kit template's texts for its index (the active template's)."""
    name, icon, _ = KITS[kit_index]
    return ["ObjectTemplate.setKitIcon %d %s" % (kit_index, icon),
            "ObjectTemplate.setKitName %d %s" % (kit_index, name),
            "ObjectTemplate.setKitActiveName %d %s" % (kit_index, name)]


def _action(demo, *steps):
    return demo.lumo_writer.make("ActionListAction", None, {"Action list": list(steps)})


def _set(demo, path, value):
    make = demo.lumo_writer.make
    return make("SetVariableAction", None, {"Variable": make("IntData", path), "Data": demo.menu_value(value)})


def _button(demo, name, action):
    """A picture button with its label at menu_markers.SPAWN_BUTTONS[name]."""
    make = demo.lumo_writer.make
    x, y, w, h = menu_markers.SPAWN_BUTTONS[name]
    face = make("TwButtonNode", None, {"Picture": "MenuButton.tga", "Mouse over picture": "MenuButtonLit.tga",
                                       "Action": action, "Width": float(w), "Height": float(h)})
    return demo.menu_placed(x + 400, y + 300, w, h, demo.menu_chain(face, demo.host_label(name, 0, -2, w, h)))


def _kit_button(demo, index, data):
    """Kit index's button; data keeps one name and count object a kit for
    the teams' copies of the button."""
    make = demo.lumo_writer.make
    name, icon, _ = KITS[index]
    x, y, w, h = menu_markers.SPAWN_BUTTONS["Kit" + name]
    if index not in data:
        data[index] = (make("StringData", "Kit/Strings/KitName%d" % (index + 1)), make("IntData", "Kit/NrOf%s" % name))
    kit_name, kit_count = data[index]
    action = _action(demo, _set(demo, "Kit/SelectedKit", index), demo.host_call("Kit/OnKitSelect"))
    face = make("TwButtonNode", None, {"Picture": "MenuButton.tga", "Mouse over picture": "MenuButtonLit.tga",
                                       "Action": action, "Width": float(w), "Height": float(h)})
    picture = demo.menu_placed(4, 4, h - 8, h - 8, make("PictureNode", None, {"Picture": icon}))
    label = demo.host_label(None, h + 2, 2, w - h - 40, h - 4, kit_name)
    count = demo.host_label(None, w - 34, 2, 30, h - 4, kit_count)
    return demo.menu_placed(x + 400, y + 300, w, h, demo.menu_chain(face, picture, label, count))


def _team_kits(demo, shown):
    """Each team's kit buttons, shown while the screen shows that team's
    kits (ShowKit): a kit the team has no template for has no button."""
    make = demo.lumo_writer.make
    data = {}
    layers = []
    for team in (1, 2):
        kits = sorted({kit for owner, kit, _ in demo.level_kits() if owner == team})
        if not kits:
            continue
        same = make("EqualData", None, {"Data 1": shown, "Data 2": demo.menu_value(team)})
        buttons = demo.menu_chain(*[_kit_button(demo, index, data) for index in kits])
        layers.append(demo.menu_placed(0, 0, 800, 600, make("CullNode", None, {"Data": same, "Next node": buttons})))
    return layers


def spawn_screen(demo):
    make = demo.lumo_writer.make
    shown = make("IntData", "Kit/ShowKit")
    # Left of the big map, which covers from 280 on: the title, and the hint wrapped in two lines.
    hint = demo.host_label(None, *SPAWN_HINT, make("WstringData", "SpawnText"))
    # The HUD's status line (waiting for players, the restart), under the hint.
    status = demo.menu_placed(0, 0, 800, 600, make("CullNode", None, {
        "Data": make("BoolData", "StatusMessage/ShowStatusMessage"),
        "Next node": demo.host_label(None, *SPAWN_STATUS, make("WstringData", "StatusMessage/StatusMessage"),
                                     font=demo.SMALL_FONT)}))
    body = demo.menu_chain(
        demo.menu_placed(0, 0, 800, 600, demo.menu_coloured(PANEL, make("PictureNode"), 0.85)),
        demo.menu_marker("spawn"), demo.host_label("Choose your kit", *SPAWN_TITLE), hint, status,
        *_team_kits(demo, shown),
        _button(demo, "Done", demo.host_call("Kit/DoneSpawnInterface")),
        _button(demo, "Suicide", demo.host_call("Suicide/Suicide")),
        _button(demo, "Axis", _action(demo, _set(demo, "ChangeTeam/NewTeam", 1),
                                      demo.host_call("ChangeTeam/ChangeTeam"))),
        _button(demo, "Allies", _action(demo, _set(demo, "ChangeTeam/NewTeam", 2),
                                        demo.host_call("ChangeTeam/ChangeTeam"))),
        *demo.menu_hud.chat_nodes(demo, SPAWN_CHAT, SPAWN_CHAT_LINE, clipped=True))
    # The game's map node draws itself where its state puts it: the HUD's
    # minimap in the corner, the big map while the screen shows. It comes
    # after the screen, so the big map lies over the screen's panel, and
    # before the debriefing and the panels, which cover it.
    map_node = demo.menu_placed(0, 0, 800, 600, make("NameNode", "InGameMap/MenuMapNode"))
    screen = make("NameNode", "SpawnScreen")
    screen.values["Next node"] = demo.menu_placed(0, 0, 800, 600, make("CullNode", None, {"Data": shown,
                                                                                       "Next node": body}), map_node)
    return screen


def _skirmish_end(demo):
    """A skirmish's way on from its result (menu_markers.DEBRIEFING_BUTTONS):
    the same level again, or back to the skirmish screen."""
    make = demo.lumo_writer.make
    calls = {"Replay": "Skirmish/ReplaySkirmish", "Next": "Skirmish/NextSkirmish", "Done": "Skirmish/DoneSkirmish"}
    buttons = []
    for name, (x, y, w, h) in menu_markers.DEBRIEFING_BUTTONS.items():
        action = _action(demo, demo.host_call("Sound/PlayMenuOk"), demo.host_call(calls[name]))
        face = make("TwButtonNode", None, {"Picture": "MenuButton.tga", "Mouse over picture": "MenuButtonLit.tga",
                                           "Action": action, "Width": float(w), "Height": float(h)})
        buttons.append(demo.menu_placed(x + 400, y + 300, w, h,
                                        demo.menu_chain(face, demo.host_label(name, 0, -2, w, h))))
    skirmish = make("EqualData", None, {"Data 1": make("IntData", "StartingGame"), "Data 2": demo.menu_value(0)})
    return demo.menu_placed(0, 0, 800, 600, make("CullNode", None, {"Data": skirmish,
                                                                     "Next node": demo.menu_chain(*buttons)}))


def debriefing_screen(demo):
    make = demo.lumo_writer.make
    rows = make("TwNewListBoxNode", None, {
        "Listbox data": make("TwListBoxData", "Debriefing/DebriefingList"), "Font": demo.SMALL_FONT,
        "Row height": 34.0, "Background color red": 0.1, "Background color green": 0.12,
        "Background color blue": 0.16, "Background color alpha": 1.0})
    # The best players' columns as the program fills them (place, class,
    # name, score, kills, deaths, medal).
    headings = demo.list_headings(DEBRIEFING_LIST, 34, [(45, "Player"), (220, "Score"), (270, "Kills"),
                                                        (320, "Deaths"), (370, "Ping")])
    body = demo.menu_chain(
        demo.menu_placed(0, 0, 800, 600, demo.menu_coloured(PANEL, make("PictureNode"), 0.9)),
        demo.menu_marker("debriefing"),
        demo.host_label(None, 150, 60, 500, 40, make("WstringData", "Debriefing/DebriefingHeading")),
        demo.host_label(None, 150, 110, 500, 30, make("WstringData", "Debriefing/DebriefingText")),
        demo.menu_placed(*DEBRIEFING_LIST, rows), *headings,
        _skirmish_end(demo))
    screen = make("NameNode", "DebriefingScreen")
    screen.values["Next node"] = make("CullNode", None, {"Data": make("IntData", "ShowDebriefing"), "Next node": body})
    return screen


def screens(file, demo):
    if file != "InGame":
        return []
    return [spawn_screen(demo), debriefing_screen(demo)]


def _flat(colour, side):
    return [[colour + (255,)] * side for _ in range(side)]


def _frame(colour, side):
    """A frame two texels wide, clear inside: the map bar over the minimap."""
    return [[colour + (255 if min(x, y, side - 1 - x, side - 1 - y) < 2 else 0,) for x in range(side)]
            for y in range(side)]


def _ring(colour, side):
    """A ring: opaque between 0.7 and 1 of the radius, clear elsewhere."""
    half = (side - 1) / 2.0
    rows = []
    for y in range(side):
        row = []
        for x in range(side):
            d = ((x - half) ** 2 + (y - half) ** 2) ** 0.5 / half
            row.append(colour + (255 if 0.7 <= d <= 1.0 else 0,))
        rows.append(row)
    return rows


def files(demo):
    """The levels' map pictures and the icons, below the menus' picture folder."""
    import struct
    out = {}
    for name, seed in demo.LEVELS:
        side = demo.HEIGHTMAP_SIDE
        values = struct.unpack("<%dH" % (side * side), demo.level_heightmap(name, seed))
        water = demo.WATER_LEVEL if name == "Demo" else None
        out["Levels/%s/Textures/InGameMap.tga" % name] = demo.targa(demo.level_map_picture(values, MAP_SIDE, water),
                                                                   depth=24)
    for icon, colour, side in MAP_ICONS:
        picture = (_ring(colour, side) if "ring" in icon or "circle" in icon or "camview" in icon
                   else _frame(colour, side) if "mapbar" in icon else _flat(colour, side))
        out["menu/Texture/" + icon] = demo.targa(picture)
    for _, icon, colour in KITS:
        out["menu/Texture/" + icon] = demo.targa(_flat(colour, 16))
    return out
