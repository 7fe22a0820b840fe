"""The HUD of the demo's in-game screen: tickets and round time at the top,
the chat and message lines at the left (hidden while the spawn screen
shows, which has its own, and while the briefing shows, which has none),
the crosshair in the middle, the health and ammunition bars at the bottom,
the vehicle's seat dots, the single-line messages and the tool-tip panel.
The minimap at the top right is the game's map node, which menu_spawn
places after the spawn screen (one node serves both). Every value is a data object the program registers (the HUD's components);
the file only names them. The screen carries the "hud" marker.

    HOST_SCREEN_AREAS.append(lambda f: menu_hud.screens(f, demo))
    MOD_MENU_TEXTS.extend(menu_hud.TEXTS)
"""
import lumo_writer

# X, Y, width and height in menu units from the top left. The round time
# ("12:34", five glyphs of some 13 units) needs 80 between the tickets.
HUD_AXIS_TICKETS = (290, 8, 70, 24)
HUD_TIME = (360, 8, 80, 24)
HUD_ALLIED_TICKETS = (440, 8, 70, 24)
# The list draws its first row two rows below its top and none in its last
# row: this holds every row of the largest sections (12 lines and the two
# rows between them). Its text column ends 600 units right of the list's
# left edge. The chat line (the prompt, then the typed text) sits above it.
HUD_CHAT = (10, 340, 600, 224)
HUD_CHAT_LINE = (10, 314, 600, 24)
HUD_CHAT_PROMPT = 56
HUD_MESSAGES = (100, 56, 600, 20)
HUD_CROSSHAIR = (370, 270, 60, 60)
HUD_HEALTH = (16, 568, 160, 16)
HUD_AMMO = (624, 568, 160, 16)
HUD_AMMO_TEXT = (624, 540, 160, 20)
HUD_SEATS = (16, 540, 16, 16)
# The desertion warning: its text (two lines), and below it the seconds left.
HUD_DESERTION = (250, 120, 300, 84)
# The tool tip: its heading, its text (three lines), its ten key lines and
# the footer with the close key's picture.
HUD_TOOL_TIP = (500, 214, 290, 232)
HUD_TIP_KEY = 84
HUD_TIP_LINE = 12
HUD_TIP_KEY_PICTURE = "ToolTip/key_16x16.tga"

HUD_AXIS = (170, 60, 50)
HUD_ALLIED = (60, 90, 170)
HUD_HEALTH_FILL = (200, 50, 40)
HUD_AMMO_FILL = (220, 190, 60)
HUD_BAR_BACK = (50, 50, 50)
HUD_TIP_BACK = (30, 40, 60)
HUD_DESERTION_BACK = (130, 30, 30)

# The texts of the lexicon keys the HUD and its components show.
TEXTS = [
    ("TEAM_CHAT_AXIS", "Axis"),
    ("TEAM_CHAT_ALLIES", "Allies"),
    ("JOINED_THE", "joined the"),
    ("AXIS_TEAM", "Axis team"),
    ("ALLIED_TEAM", "Allied team"),
    ("ENTERED_YOUR_VEHICLE", "entered your vehicle"),
    ("LEFT_YOUR_VEHICLE", "left your vehicle"),
    ("DEFAULT_KILL_TEXT", "killed"),
    ("DEATH", "died"),
    ("TEAM_KILL", "killed a team mate"),
    ("GAME_PAUSE", "Game paused"),
    ("DESSERTION_MESSAGE", "Back to the combat area! Seconds left:"),
    ("INFO_MESSAGE_GAME_NOT_STARTED", "Waiting for players:"),
    ("INFO_MESSAGE_GAME_IS_RESTARTING", "The round is restarting"),
    ("TIME_TO_SPAWN", "Time to spawn"),
    ("TIME_TO_START", "Time to start"),
    ("DEATH_CAMERA_TOGGLE", "next player"),
    ("STOLE_THE_FLAG", "stole the flag"),
    ("CAPTURED_THE_FLAG", "captured the flag"),
    ("RETURNED_THE_FLAG", "returned the flag"),
    ("DROPPED_THE_FLAG", "dropped the flag"),
    ("AXIS_CAPTURED", "taken by the Axis"),
    ("ALLIES_CAPTURED", "taken by the Allies"),
    ("TOOLTIP_CLOSE", "close"),
    ("TOOLTIP_ON", "Tool tips on"),
    ("TOOLTIP_OFF", "Tool tips off"),
    ("TOOLTIP_TURN_ON", "turn tool tips on"),
    ("TOOLTIP_TURN_OFF", "turn tool tips off"),
    ("TOOLTIP_TICKETLOW", "Your team is running out of tickets."),
    ("TOOLTIP_TICKETLOW_HEADING", "Tickets low"),
    ("TOOLTIP_ENTER_GAME", "Take the control points to drain the other team's tickets."),
    ("TOOLTIP_ENTER_GAME_HEADING", "Conquest"),
    ("TOOLTIP_RESPAWN", "Pick a kit and a spawn point, then press Done."),
    ("TOOLTIP_RESPAWN_HEADING", "Respawn"),
    ("TOOLTIP_RESPAWN1", "spawn"),
    ("TOOLTIP_INTERFACE", "Tickets and time at the top, health and ammunition at the bottom."),
    ("TOOLTIP_INTERFACE_HEADING", "The HUD"),
    ("TOOLTIP_INTERFACE1", "scoreboard"),
    ("TOOLTIP_INTERFACE2", "map"),
    ("TOOLTIP_INTERFACE3", "tool tips"),
    ("TOOLTIP_COMMUNICATION", "Chat and radio keep the team together."),
    ("TOOLTIP_COMMUNICATION_HEADING", "Communication"),
] + [("TOOLTIP_COMMUNICATION%d" % n, "radio %d" % n) for n in range(1, 9)] + [
    ("TOOLTIP_SOLDIER_%s" % kit, "The %s kit." % kit.lower()) for kit in ("SCOUT", "ASSAULT", "AT", "MEDIC", "ENGINEER")
] + [("TOOLTIP_SOLDIER_%s_HEADING" % kit, kit.capitalize()) for kit in ("SCOUT", "ASSAULT", "AT", "MEDIC", "ENGINEER")
] + [("TOOLTIP_SOLDIER_%s%d" % (kit, n), "action %d" % n)
     for kit in ("SCOUT", "ASSAULT", "AT", "MEDIC", "ENGINEER") for n in range(1, 7)]


def chat_nodes(demo, box, line_box, clipped=False):
    """The chat list ("Chat/ChatMessages") at box, cut at its edge when
    clipped, and the chat line at line_box: while the chat box is open, its
    prompt ("Say:" or "Team:") and the text typed so far."""
    make = lumo_writer.make
    placed, label = demo.menu_placed, demo.host_label
    x, y, w, h = box
    rows = make("TwNewListBoxNode", None, {
        "Listbox data": make("TwListBoxData", "Chat/ChatMessages"), "Font": demo.SMALL_FONT, "Row height": 14.0,
        "IsSelectable": False, "Border or not": False, "Scrollbar width": 0.0, "Select color alpha": 0.0,
        "Background color red": 0.0, "Background color green": 0.0, "Background color blue": 0.0,
        "Background color alpha": 0.12})
    listed = placed(x, y, w, h, make("ClipNode", None, {"Next node": placed(0, 0, w, h, rows)}) if clipped else rows)
    x, y, w, h = line_box

    def prompt(flag, words):
        return placed(0, 0, 800, 600, make("CullNode", None, {
            "Data": make("BoolData", flag), "Next node": label(words, x, y, HUD_CHAT_PROMPT, h)}))

    line = label(None, x + HUD_CHAT_PROMPT, y, w - HUD_CHAT_PROMPT, h, make("StringData", "Chat/ChatBox"))
    return [listed, prompt("Chat/ChatBoxSayAll", "Say:"), prompt("Chat/ChatBoxSayTeam", "Team:"), line]


def screens(file, demo):
    """The HUD's named node of the "InGame" file; none for the others."""
    if file != "InGame":
        return []
    make = lumo_writer.make
    placed, square, chain, label = demo.menu_placed, demo.menu_square, demo.menu_chain, demo.host_label

    # One object a name: the program registers one data object at each path,
    # and a second object of the name in the file would be another one (the
    # ammunition's count is both the bar's value and the text).
    kept = {}

    def named(cls, name):
        if name not in kept:
            kept[name] = make(cls, name)
        return kept[name]

    def at(box, node, after=None):
        return placed(*box, node, after)

    def shown_when(flag, *nodes):
        """The nodes, drawn while the program's flag is set."""
        return placed(0, 0, 800, 600, make("CullNode", None, {"Data": named("BoolData", flag),
                                                               "Next node": chain(*nodes)}))

    def colour(rgb):
        r, g, b = demo.menu_unit(rgb)
        return make("TwColorData", None, {"Red": r, "Green": g, "Blue": b, "Alpha": 1.0})

    def gauge(box, value, maximum, fill):
        return at(box, make("TwGaugeNode", None, {
            "color": colour(fill), "background color": colour(HUD_BAR_BACK), "Data": named("FloatData", value),
            "Maximum value": named("FloatData", maximum), "Horizontal align": True}))

    def text(box, data, font=demo.LABEL_FONT, centred=False):
        return label(None, *box, named("StringData", data), font=font, centred=centred)

    tickets = [at(HUD_AXIS_TICKETS, square(HUD_AXIS)), text(HUD_AXIS_TICKETS, "AxisTicket", centred=True),
               at(HUD_ALLIED_TICKETS, square(HUD_ALLIED)), text(HUD_ALLIED_TICKETS, "AlliedTicket", centred=True),
               shown_when("Time/ShowTime", text(HUD_TIME, "Time/Time", centred=True))]
    # The game's in-game chat flag is clear while the spawn screen shows.
    chat_shown = make("AndData", None, {"Data 1": named("BoolData", "Chat/ShowIngameChat"), "Data 2": make(
        "NotEqualData", None, {"Data 1": make("IntData", "Load/LoadState"),
                               "Data 2": demo.menu_value(demo.menu_panels.BRIEFING_LOAD_STATE)})})
    chat = placed(0, 0, 800, 600, make("CullNode", None, {
        "Data": chat_shown, "Next node": chain(*chat_nodes(demo, HUD_CHAT, HUD_CHAT_LINE))}))
    # The single-line messages, behind the spawn screen's panel while it
    # shows (the spawn screen shows the status line in its own place).
    no_spawn = make("EqualData", None, {"Data 1": named("IntData", "Kit/ShowKit"), "Data 2": demo.menu_value(0)})
    x, y, w, h = HUD_MESSAGES
    messages = [shown_when("StatusMessage/ShowStatusMessage", text((x, y, w, h), "StatusMessage/StatusMessage")),
                shown_when("Pause/ShowPauseMessage", text((x, y + 24, w, h), "Pause/PauseStatusMessage")),
                shown_when("ServerMessage/ShowServerMessage", text((x, y + 48, w, h), "ServerMessage/ServerMessage",
                                                                   demo.SMALL_FONT, True)),
                shown_when("KillMessage/ShowKillMessage", text((x, y + 72, w, h), "KillMessage/KillMessage",
                                                               demo.SMALL_FONT, True))]
    messages = [placed(0, 0, 800, 600, make("CullNode", None, {"Data": no_spawn, "Next node": chain(*messages)}))]
    crosshair = shown_when("CrossHair/ShowCrossHair", at(HUD_CROSSHAIR, make("TwCrosshairNode", None, {
        "Radius": demo.menu_value(10), "Thickness": demo.menu_value(3), "outline thickness": demo.menu_value(1),
        "Deviation": named("FloatData", "CrossHair/Deviation"), "color": colour((255, 255, 255)),
        "outline": colour((0, 0, 0))})))
    bars = [gauge(HUD_HEALTH, "Soldier/SoldierHitPoints", "Soldier/SoldierMaxHitPoints", HUD_HEALTH_FILL),
            gauge(HUD_AMMO, "Ammo/PrimaryAmmo", "Ammo/MaxPrimaryAmmo", HUD_AMMO_FILL),
            text(HUD_AMMO_TEXT, "Ammo/PrimaryAmmo")]
    x, y, w, h = HUD_SEATS
    seats = named("TwOccupiedVehicleData", "Vehicle/Occupied/OccupiedData")
    dots = shown_when("Vehicle/ShowVehicleIcon", *[
        at((x + 22 * seat, y, w, h), make("TwOccupiedVehicleNode", None, {"Position": seat,
                                                                          "TwOccupiedVehicleData": seats}))
        for seat in range(4)])
    x, y, w, h = HUD_TOOL_TIP
    small, line = demo.SMALL_FONT, HUD_TIP_LINE
    keys = y + 80
    key_lines = [node for n in range(10) for node in (
        text((x + 8, keys + n * line, HUD_TIP_KEY - 4, line), "ToolTip/Key/ToolTipKey%d" % n, small),
        text((x + 8 + HUD_TIP_KEY, keys + n * line, w - 16 - HUD_TIP_KEY, line), "ToolTip/Key/ToolTipKeyText%d" % n,
             small))]
    footer = y + h - 24
    # Shown while the spawn screen is not (it switches the tips off, and a
    # shown one waits behind it).
    tip_shown = make("AndData", None, {"Data 1": named("BoolData", "ToolTip/ShowToolTip"), "Data 2": make(
        "EqualData", None, {"Data 1": named("IntData", "Kit/ShowKit"), "Data 2": demo.menu_value(0)})})
    tool_tip = placed(0, 0, 800, 600, make("CullNode", None, {"Data": tip_shown, "Next node": chain(
        at(HUD_TOOL_TIP, square(HUD_TIP_BACK)),
        text((x + 8, y + 6, w - 16, 20), "ToolTip/ToolTipHeading"),
        text((x + 8, y + 32, w - 16, 44), "ToolTip/ToolTipKeyString", small),
        *key_lines,
        at((x + 8, footer + 2, 16, 16), make("PictureNode", None, {"Picture": HUD_TIP_KEY_PICTURE})),
        text((x + 30, footer, w - 38, 20), "ToolTip/ToolTipFooter", small))}))
    # Over the world while the player is outside the combat area.
    x, y, w, h = HUD_DESERTION
    desertion = shown_when("Outside/ShowDesertionScreen", at(HUD_DESERTION, square(HUD_DESERTION_BACK)),
                           text((x + 8, y + 6, w - 16, 44), "Outside/OutsideText", centred=True),
                           text((x + 8, y + 54, w - 16, 24), "Outside/OutsideTime", centred=True))
    hud = make("NameNode", "Hud")
    hud.values["Next node"] = chain(demo.menu_marker("hud"), *tickets, chat, *messages, crosshair,
                                    *bars, dots, tool_tip, desertion)
    return [hud]
