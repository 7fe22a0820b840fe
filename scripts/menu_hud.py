"""The HUD of the demo's in-game screen: tickets and round time at the top,
the chat and message lines at the left,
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
HUD_CHAT = (16, 430, 440, 112)
HUD_MESSAGES = (200, 56, 400, 20)
HUD_CROSSHAIR = (370, 270, 60, 60)
HUD_HEALTH = (16, 568, 160, 16)
HUD_AMMO = (624, 568, 160, 16)
HUD_AMMO_TEXT = (624, 540, 160, 20)
HUD_SEATS = (16, 540, 16, 16)
HUD_TOOL_TIP = (520, 214, 264, 110)

HUD_AXIS = (170, 60, 50)
HUD_ALLIED = (60, 90, 170)
HUD_HEALTH_FILL = (200, 50, 40)
HUD_AMMO_FILL = (220, 190, 60)
HUD_BAR_BACK = (50, 50, 50)
HUD_TIP_BACK = (30, 40, 60)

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

    def text(box, data):
        return label(None, *box, named("StringData", data))

    tickets = [at(HUD_AXIS_TICKETS, square(HUD_AXIS)), text(HUD_AXIS_TICKETS, "AxisTicket"),
               at(HUD_ALLIED_TICKETS, square(HUD_ALLIED)), text(HUD_ALLIED_TICKETS, "AlliedTicket"),
               shown_when("Time/ShowTime", text(HUD_TIME, "Time/Time"))]
    chat = at(HUD_CHAT, make("TwNewListBoxNode", None, {
        "Listbox data": named("TwListBoxData", "Chat/ChatMessages"), "Font": demo.HOST_FONT, "Row height": 14.0,
        "IsSelectable": False, "Border or not": False, "Scrollbar width": 0.0, "Select color alpha": 0.0,
        "Background color red": 0.0, "Background color green": 0.0, "Background color blue": 0.0,
        "Background color alpha": 0.12}))
    x, y, w, h = HUD_MESSAGES
    messages = [shown_when("StatusMessage/ShowStatusMessage", text((x, y, w, h), "StatusMessage/StatusMessage")),
                shown_when("Pause/ShowPauseMessage", text((x, y + 24, w, h), "Pause/PauseStatusMessage")),
                shown_when("ServerMessage/ShowServerMessage", text((x, y + 48, w, h), "ServerMessage/ServerMessage")),
                shown_when("KillMessage/ShowKillMessage", text((x, y + 72, w, h), "KillMessage/KillMessage"))]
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
    tool_tip = shown_when("ToolTip/ShowToolTip", at(HUD_TOOL_TIP, square(HUD_TIP_BACK)),
                          text((x + 8, y + 6, w - 16, 20), "ToolTip/ToolTipHeading"),
                          text((x + 8, y + 30, w - 16, 50), "ToolTip/ToolTipKeyString"),
                          text((x + 8, y + 84, w - 16, 20), "ToolTip/ToolTipFooter"))
    hud = make("NameNode", "Hud")
    hud.values["Next node"] = chain(demo.menu_marker("hud"), *tickets, chat, *messages, crosshair,
                                    *bars, dots, tool_tip)
    return [hud]
