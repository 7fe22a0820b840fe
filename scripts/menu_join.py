"""The join, host and loading screens of the demo's menus: the LAN join
screen (its server list, the details panel and the buttons of
menu_markers.JOIN_BUTTONS), the internet join screen with the filter
fields, the lobby chat behind it (the channel's lines, its users, the
line to say and the lists' scroll buttons), the create-game screen (levels, rotation, server name, max
players, password) and, in the load menu, the level name, the progress
bar, the password box and the failed-join and error boxes. Every screen
carries its marker square (menu_markers.MARKERS)."""

import menu_markers

ROW_HEIGHT = 20.0
LIST_BACK = (30, 44, 64)
BOX_BACK = (60, 24, 24)
GAUGE_FILL = (90, 200, 120)
GAUGE_BACK = (50, 50, 50)


def _group(demo, *nodes):
    """Nodes in order as one node (a chain's last node keeps no next link
    of its own once chained further)."""
    return demo.menu_placed(0, 0, 800, 600, demo.menu_chain(*nodes))


def _centre(rect):
    x, y, w, h = rect
    return x + 400, y + 300, w, h


def _list(demo, data_path, rect, select=None, focus=None, headings=(), font=None):
    """A list box at rect (from the centre), with the column headings
    (column x, words) in its first row; select runs on a double click,
    focus on every click of a row."""
    make = demo.lumo_writer.make
    r, g, b = demo.menu_unit(LIST_BACK)
    values = {"Listbox data": make("TwListBoxData", data_path), "Font": font or demo.LIST_FONT,
              "Row height": ROW_HEIGHT, "Background color red": r, "Background color green": g,
              "Background color blue": b, "Background color alpha": 1.0}
    if select:
        values["Select action"] = demo.host_call(select)
    if focus:
        values["Focus action"] = demo.host_call(focus)
    box = _centre(rect)
    listed = demo.menu_placed(*box, make("TwNewListBoxNode", None, values))
    if not headings:
        return listed
    return _group(demo, listed, *demo.list_headings(box, ROW_HEIGHT, list(headings)))


def _switch(demo, screen):
    make = demo.lumo_writer.make
    return make("SetPathAction", None, {"Path node": make("PathNode", "Path"),
                                        "Destination node": make("NameNode", screen)})


def _button(demo, screen, name, calls=(), to=None):
    """A button of menu_markers.JOIN_BUTTONS: its calls, then a switch of
    "Path" to the named screen."""
    make = demo.lumo_writer.make
    x, y, w, h = menu_markers.JOIN_BUTTONS[screen][name]
    actions = [demo.host_call("Sound/PlayMenuOk")] + [demo.host_call(c) for c in calls]
    if to:
        actions.append(_switch(demo, to))
    face = make("TwButtonNode", None, {"Picture": "MenuButton.tga", "Mouse over picture": "MenuButtonLit.tga",
                                       "Action": make("ActionListAction", None, {"Action list": actions}),
                                       "Width": float(w), "Height": float(h)})
    return demo.menu_placed(x + 400, y + 300, w, h, demo.menu_chain(face, demo.host_label(name, 0, -2, w, h)))


def _edit(demo, string, x, y, w, edit_data=None, max_characters=31, select=None):
    """A text field; select runs on Enter."""
    make = demo.lumo_writer.make
    values = {"Font": demo.HOST_FONT, "String": string, "Max characters(-1 = no limit)": max_characters}
    if edit_data:
        values["Editbox data"] = make("TwEditData", edit_data)
    if select:
        values["Select action"] = demo.host_call(select)
    # Glyphs hang a font height below the top of the field, which clips
    # them to its rectangle: the field is taller than the square behind it.
    back = demo.menu_placed(x, y + 10, w, 26, demo.menu_square(LIST_BACK))
    return _group(demo, back, demo.menu_placed(x + 4, y, w - 8, 36, make("TwEditNode", None, values)))


def _field(demo, label, node_at, x, y):
    return _group(demo, demo.host_label(label, x, y, 150, 24), node_at)


def _box(demo, show_path, text_node, button_label, calls):
    """A box over the screen while the int data at show_path is not 0."""
    make = demo.lumo_writer.make
    w, h = 120, 30
    action = make("ActionListAction", None, {"Action list": [demo.host_call(c) if isinstance(c, str) else c
                                                             for c in calls]})
    face = make("TwButtonNode", None, {"Picture": "MenuButton.tga", "Mouse over picture": "MenuButtonLit.tga",
                                       "Action": action, "Width": float(w), "Height": float(h)})
    button = demo.menu_placed(340, 330, w, h, demo.menu_chain(face, demo.host_label(button_label, 0, -2, w, h)))
    inside = _group(demo, demo.menu_placed(200, 220, 400, 160, demo.menu_square(BOX_BACK)), text_node, button)
    return make("CullNode", None, {"Data": make("IntData", show_path), "Next node": inside})


def _error_box(demo):
    make = demo.lumo_writer.make
    text = demo.host_label(None, 220, 240, 360, 60, make("WstringData", "InfoErrorMessage/ErrorText"))
    hide = make("SetVariableAction", None, {"Variable": make("IntData", "InfoErrorMessage/ShowErrorText"),
                                            "Data": demo.menu_value(0)})
    return _box(demo, "InfoErrorMessage/ShowErrorText", text, "OK", [hide])


def _screen(demo, name, marker, *parts, keys=()):
    """A screen: background, marker, its parts, Tab's walk through the
    buttons named (of menu_markers.JOIN_BUTTONS) and the error box. Each of
    these screens holds a list, which the arrow keys are for."""
    node = demo.lumo_writer.make("NameNode", name)
    points = [demo.centre(menu_markers.JOIN_BUTTONS[marker][key]) for key in keys]
    node.values["Next node"] = demo.menu_chain(demo.host_background(), demo.menu_marker(marker),
                                               *(demo.menu_navigation(name, points, arrows=False) if points else ()), *parts,
                                               _error_box(demo))
    return node


# The server lists' headings over the columns the program gives their rows
# (name, players, ping, game type, map) and those of the details panel's
# players and rules.
SERVER_HEADINGS = [(69, "Server"), (223, "Players"), (283, "Ping"), (323, "Game"), (419, "Map")]
PLAYER_HEADINGS = [(0, "Player"), (132, "Score"), (172, "Kills"), (215, "Deaths"), (257, "Ping")]
RULE_HEADINGS = [(0, "Rule"), (112, "Value")]
# The details panel below the LAN list: the server's name and address, its
# players and its rules (from the top left).
PANEL_NAME = (20, 308, 760, 20)
PANEL_ADDRESS = (20, 330, 760, 20)
PANEL_PLAYERS = (-380, 56, 390, 166)
PANEL_RULES = (20, 56, 360, 166)


def lan_join(demo):
    """The LAN list over the whole width (its rows' columns reach 540
    units), and the details panel of the clicked row below it."""
    make = demo.lumo_writer.make
    screen = "lan-join"
    small = demo.SMALL_FONT
    panel = _group(demo,
        demo.host_label(None, *PANEL_NAME, make("StringData", "ServerInfo/ServerInfoName")),
        demo.host_label(None, *PANEL_ADDRESS, make("StringData", "ServerInfo/ServerIpPort")),
        _list(demo, "ServerInfo/LanPlayerInfoList", PANEL_PLAYERS, headings=PLAYER_HEADINGS, font=small),
        _list(demo, "ServerInfo/LanRulesList", PANEL_RULES, headings=RULE_HEADINGS, font=small))
    return _screen(
        demo, "LanJoin", screen,
        _list(demo, "Join/Lan/LanServerList", menu_markers.JOIN_LISTS["lan-servers"], "Join/Lan/SelectLanServer",
              "ServerInfo/ShowServerInfo", SERVER_HEADINGS, small),
        panel,
        _button(demo, screen, "Refresh", ["Join/Lan/UpdateLanServers"]),
        _button(demo, screen, "Internet", ["Join/Lan/PostHideLanServers", "Join/Internet/StartInternetJoin"],
                "InternetJoin"),
        _button(demo, screen, "Join", ["Join/Lan/JoinLanGame"]),
        _button(demo, screen, "Back", ["Join/Lan/PostHideLanServers"], "TidewarMenu"),
        keys=("Join", "Refresh", "Internet", "Back"))


def internet_join(demo):
    make = demo.lumo_writer.make
    screen = "internet-join"
    fields = [("Name", "ServerFilter", "FilterServerEditData"), ("Players", "PlayersFilter", "FilterPlayersEditData"),
              ("Ping", "PingFilter", "FilterPingEditData"), ("Game type", "GameFilter", "FilterGameTypeEditData"),
              ("Map", "MapFilter", "FilterMapEditData")]
    # The filter fields below the list, in two columns.
    rows = [_field(demo, label, _edit(demo, make("StringData", "Filter/" + data), 200 + 380 * (i % 2),
                                      320 + 40 * (i // 2), 170, "Filter/" + edit), 40 + 380 * (i % 2), 320 + 40 * (i // 2))
            for i, (label, data, edit) in enumerate(fields)]
    return _screen(
        demo, "InternetJoin", screen,
        # First: a menu loaded on its own reads the chat screen inside this
        # button's records, and records nest at most 64 deep.
        _button(demo, screen, "Chat", [], "LobbyChat"),
        _list(demo, "Join/Internet/InternetServerList", (-380, -240, 760, 240), "Join/Internet/SelectInternetServer",
              headings=SERVER_HEADINGS, font=demo.SMALL_FONT),
        *rows,
        _button(demo, screen, "Apply", ["Filter/ApplyFilter"]),
        _button(demo, screen, "Clear", ["Filter/ClearFilter"]),
        _button(demo, screen, "Update", ["Join/Internet/UpdateInternetServers"]),
        _button(demo, screen, "Back", ["Join/Internet/PostHideInternetServers"], "TidewarMenu"),
        keys=("Update", "Apply", "Clear", "Chat", "Back"))


def lobby_chat(demo):
    """The game channel's lines and its users side by side, the line to
    say below them (Enter or "Send" says it), the lists' scroll buttons and
    the way back to the internet list. The chat itself starts with the
    server browser."""
    make = demo.lumo_writer.make
    screen = "lobby-chat"
    lists = menu_markers.JOIN_LISTS
    x, y, w, _ = lists["chat-input"]
    typed = make("StringData", "Chat/ServerChat")
    # In two groups, for the records' depth (see internet_join).
    return _screen(
        demo, "LobbyChat", screen,
        _group(demo,
               _list(demo, "Chat/ServerChatList", lists["chat-lines"], headings=[(0, "Channel")], font=demo.SMALL_FONT),
               _list(demo, "Chat/UserOnlineList", lists["chat-users"], headings=[(0, "Users")], font=demo.SMALL_FONT),
               _edit(demo, typed, x + 400, y + 300 - 10, w, "Chat/ServerChatEdit", 200, "Chat/SendChat")),
        _group(demo,
               _button(demo, screen, "Send", ["Chat/SendChat"]),
               _button(demo, screen, "Lines up", ["Chat/ScrollUpChatList"]),
               _button(demo, screen, "Lines down", ["Chat/ScrollDownChatList"]),
               _button(demo, screen, "Users up", ["Chat/ScrollUpUserList"]),
               _button(demo, screen, "Users down", ["Chat/ScrollDownUserList"]),
               _button(demo, screen, "Back", [], "InternetJoin")),
        keys=("Send", "Lines up", "Lines down", "Users up", "Users down", "Back"))


def host_game(demo):
    make = demo.lumo_writer.make
    screen = "host"
    lists = menu_markers.JOIN_LISTS
    max_players = make("TwEditNodeInt", None, {
        "Font": demo.HOST_FONT, "Int": make("IntData", "Host/Create/MaxPlayers", {"Value <do not edit>": 1}),
        "String": make("StringData", "HostMaxPlayersText", {"String <do not edit>": "1"}), "Min value (-1 = no limit)": 1,
        "Max value (-1 = no limit)": 64})
    return _screen(
        demo, "HostGame", screen,
        _list(demo, "Host/Create/LevelsList", lists["host-levels"], "Host/Create/SelectLevel",
              headings=[(8, "Levels")]),
        _list(demo, "Host/Create/SelectedLevelsList", lists["host-rotation"], "Host/Create/SelectSelectedLevel",
              headings=[(8, "Rotation")]),
        _button(demo, screen, "Add", ["Host/Create/AddLevel"]),
        _button(demo, screen, "Remove", ["Host/Create/RemoveLevel"]),
        _field(demo, "Server name", _edit(demo, make("StringData", "Host/Create/ServerName"), 200, 340, 300),
               40, 340),
        _field(demo, "Max players", _group(demo, demo.menu_placed(200, 384, 80, 26, demo.menu_square(LIST_BACK)),
                                           demo.menu_placed(204, 374, 72, 36, max_players)), 40, 374),
        _field(demo, "Password", _edit(demo, make("StringData", "Host/Create/Password"), 200, 408, 300,
                                       "Host/Create/PasswordEditData", 30), 40, 408),
        _button(demo, screen, "Host LAN", ["Host/Lan/HostLanGame"]),
        _button(demo, screen, "Back", [], "TidewarMenu"),
        keys=("Add", "Remove", "Host LAN", "Back"))


def load_menu_parts(demo):
    """What the load menu shows over its background: the level name, the
    progress bar and the hint how to cancel, the password box, the
    failed-join box and the error box of a disconnect."""
    make = demo.lumo_writer.make
    level = demo.host_label(None, 40, 440, 720, 30, make("WstringData", "Load/LevelName"))
    hint = demo.host_label(None, 40, 512, 720, 30, make("WstringData", "Briefing/EscapeToCancel"))
    gauge = demo.menu_placed(40, 480, 720, 24, make("TwGaugeNode", None, {
        "color": _colour(demo, GAUGE_FILL), "background color": _colour(demo, GAUGE_BACK),
        "Data": make("FloatData", "Load/LoadPercent"), "Maximum value": demo.menu_value(1),
        "Horizontal align": True}))
    password = _box(demo, "Password/ShowPassword",
                    _group(demo, demo.host_label("Password", 220, 240, 360, 30),
                                    _edit(demo, make("StringData", "Password/NewPassword"), 260, 280, 280,
                                          "Password/PasswordEditData", 30)),
                    "Join", ["Password/JoinPassword"])
    failed = _box(demo, "Join/ShowFailedToJoin", demo.host_label("Failed to join", 220, 240, 360, 60), "OK",
                  ["Join/FailedToJoin", "CancelLoading"])
    return [level, gauge, hint, password, failed, _error_box(demo)]


def _colour(demo, rgb):
    r, g, b = demo.menu_unit(rgb)
    return demo.lumo_writer.make("TwColorData", None, {"Red": r, "Green": g, "Blue": b, "Alpha": 1.0})


def main_menu_parts(demo):
    """The main menu's error box: a disconnect's message shows there."""
    return [_error_box(demo)]


# The main menu's buttons that open these screens.
BUTTON_SCREENS = {"LAN": "LanJoin", "Host": "HostGame"}


def screens(file, demo):
    if file == "Tidewar":
        return [lan_join(demo), internet_join(demo), lobby_chat(demo), host_game(demo)]
    return []
