"""The in-game panels' screens of the demo menus: the scoreboard (marker
"scoreboard": both teams' lists, whose rows a click selects, and below
them the buttons for the selected player: a kick vote, a kick vote of
one's own team and the buddy list's add and drop, each shown while the
scoreboard allows it), the map vote (marker "map-vote": the map
list and "Vote"), the vote feedback line and the briefing (marker
"briefing": the level's name, game type and objectives, the server's
settings, the server's welcome lines (a campaign's map: its side's
briefing, objectives and hints) and "Continue", which, as Enter does,
closes it into the spawn screen). Each overlays the in-game screen while its component's
shown value is set; the markers sit on the in-game marker's square, so a
screenshot tells which panel is open."""

PANEL_BACKGROUND = (18, 24, 34)
PANEL_LIST_BACK = (30, 44, 60)
# Virtual units from the top left: the scoreboard's two lists, the map
# list, the feedback line.
# The scoreboard's rows reach 380 units (the medals): two lists of 392.
SCOREBOARD_AXIS = (5, 60, 392, 440)
SCOREBOARD_ALLIED = (403, 60, 392, 440)
# Their headings over the columns the program fills (name, score, kills, deaths, ping).
SCOREBOARD_HEADINGS = [(25, "Player"), (175, "Score"), (210, "Kills"), (245, "Death"), (280, "Ping")]
# The selected player's buttons (in menu_markers.PANEL_BUTTONS): label,
# the scoreboard's action, the flag that shows the button.
SCOREBOARD_BUTTONS = [("KickVote", "Kick vote", "VoteKick", "EnableVoteKick"),
                      ("TeamKickVote", "Team kick vote", "VoteKickTeam", "EnableVoteKickTeam"),
                      ("AddBuddy", "Add buddy", "AddBuddy", "EnableAddBuddy"),
                      ("DropBuddy", "Drop buddy", "DropBuddy", "EnableRemBuddy")]
# The kick vote's state, below the buttons.
SCOREBOARD_KICK_STATUS = (5, 548, 790, 30)
MAP_LIST = (60, 60, 680, 400)
# Four lines: the vote, its counts, a gap, the keys and the time left.
FEEDBACK_LINE = (100, 440, 600, 110)
# The briefing: heading, game type, objectives, the three settings lines
# (label, value) and the ten comment lines, from the top.
BRIEFING_HEADING = (40, 24, 720, 40)
BRIEFING_GAME_TYPE = (40, 70, 720, 30)
BRIEFING_OBJECTIVES = (40, 104, 720, 60)
BRIEFING_SETTINGS_TOP = 176
BRIEFING_COMMENTS_TOP = 252
BRIEFING_LINE = 20
# Its panel: the level shows below it, where "Continue" sits.
BRIEFING_PANEL = (0, 0, 800, 470)
# The third line is the score limit in capture the flag and team deathmatch,
# the ticket ratio (a percentage) in conquest and cooperative games.
BRIEFING_SETTINGS = ("Friendly fire", "Nose camera", "Score or tickets")
# The briefing shows while the loading menu is in this state.
BRIEFING_LOAD_STATE = 5
# The framework's button type of the Enter key (c_GIEnter).
BUTTON_ENTER = 18
# The briefing's texts, looked up in the mod's lexicon.
LEXICON = [
    ("INFO_MENU_ON", "On"),
    ("INFO_MENU_OFF", "Off"),
    ("CONQUEST", "Conquest"),
    ("CTF", "Capture the flag"),
    ("TDM", "Team deathmatch"),
    ("COOP", "Cooperative"),
    ("OBJECTIVEMODE", "Objectives"),
    ("MULTIPLAYER_BRIEFING_CAPTURE_THE_FLAG", "Bring the enemy's flag to your base."),
    ("MULTIPLAYER_BRIEFING_TEAM_DEATH_MATCH", "The team with the most kills wins."),
    ("MULTIPLAYER_BRIEFING_OBJECTIVEMODE", "Take or hold the objectives."),
]


def _list(demo, data_path, box, select=None, font=None, focus=None):
    make = demo.lumo_writer.make
    r, g, b = demo.menu_unit(PANEL_LIST_BACK)
    values = {"Listbox data": make("TwListBoxData", data_path), "Font": font or demo.LIST_FONT, "Row height": 20.0,
              "Background color red": r, "Background color green": g, "Background color blue": b,
              "Background color alpha": 1.0}
    # A clicked row tells its component (the map vote's choice).
    if select:
        values["Select action"] = demo.host_call(select)
    # A row pressed (or stepped to with the keys) tells its component at once
    # (the scoreboard's selected player); the select action waits for a double click.
    if focus:
        values["Focus action"] = demo.host_call(focus)
    return demo.menu_placed(*box, make("TwNewListBoxNode", None, values))


def _overlay(demo, shown, *nodes):
    """The nodes drawn over the whole screen while the bool data at the path
    (or the data node given) is set."""
    make = demo.lumo_writer.make
    data = make("BoolData", shown) if isinstance(shown, str) else shown
    culled = make("CullNode", None, {"Data": data, "Next node": demo.menu_chain(*nodes)})
    return demo.menu_placed(0, 0, 800, 600, culled)


def _briefing(demo):
    make = demo.lumo_writer.make
    label = demo.host_label
    shown = make("EqualData", None, {"Data 1": make("IntData", "Load/LoadState"),
                                     "Data 2": demo.menu_value(BRIEFING_LOAD_STATE)})
    nodes = [demo.menu_placed(*BRIEFING_PANEL, demo.menu_square(PANEL_BACKGROUND)), demo.menu_marker("briefing"),
             label(None, *BRIEFING_HEADING, make("WstringData", "InfoMenu/InfoMenuHeading")),
             label(None, *BRIEFING_GAME_TYPE, make("WstringData", "InfoMenu/InfoMenuGameType")),
             label(None, *BRIEFING_OBJECTIVES, make("WstringData", "InfoMenu/InfoMenuObjectives"))]
    for row, name in enumerate(BRIEFING_SETTINGS):
        y = BRIEFING_SETTINGS_TOP + row * BRIEFING_LINE
        nodes.append(label(name, 40, y, 220, BRIEFING_LINE))
        nodes.append(label(None, 280, y, 400, BRIEFING_LINE, make("WstringData", f"InfoMenu/InfoMenuGeneralInfo{row + 1}")))
    for row in range(10):
        y = BRIEFING_COMMENTS_TOP + row * BRIEFING_LINE
        nodes.append(label(None, 40, y, 720, BRIEFING_LINE, make("StringData", f"InfoMenu/InfoMenuComments{row + 1}")))
    # A campaign's map has no server comments: its side's texts stand there.
    campaign = [label(None, 40, BRIEFING_COMMENTS_TOP + row * 3 * BRIEFING_LINE, 720, 3 * BRIEFING_LINE,
                      make("WstringData", "Briefing/" + name))
                for row, name in enumerate(("BriefingText", "ObjectivesText", "HintsText"))]
    in_campaign = make("EqualData", None, {"Data 1": make("IntData", "StartingGame"), "Data 2": demo.menu_value(1)})
    nodes.append(demo.menu_placed(0, 0, 800, 600, make("CullNode", None, {"Data": in_campaign,
                                                                          "Next node": demo.menu_chain(*campaign)})))
    nodes.append(demo.host_button("Continue", "InfoMenu/DeActivateInfoMenu", demo.menu_markers.PANEL_BUTTONS["Continue"]))
    # Enter is Continue wherever the pointer rests (the Enter key's click
    # lands on Continue only while the pointer is on it).
    enter = make("IfElseEventActionNode", None, {
        "Event": make("ButtonEvent", None, {"Event type": 1, "Button type": BUTTON_ENTER}),
        "Action": make("ActionListAction", None, {"Action list": [demo.host_call("Sound/PlayMenuOk"),
                                                                   demo.host_call("InfoMenu/DeActivateInfoMenu")]})})
    nodes.append(demo.menu_placed(0, 0, 800, 600, enter))
    return _overlay(demo, shown, *nodes)


def _scoreboard_buttons(demo):
    """The selected player's buttons, each drawn (and clicked) only while its flag is set."""
    make = demo.lumo_writer.make
    buttons = []
    for name, label, action, flag in SCOREBOARD_BUTTONS:
        button = demo.host_button(label, "Scoreboard/" + action, demo.menu_markers.PANEL_BUTTONS[name])
        culled = make("CullNode", None, {"Data": make("BoolData", "Scoreboard/" + flag), "Next node": button})
        # Forked off the chain: a hidden button hides none after it.
        buttons.append(make("SplitNode", None, {"Split node": culled}))
    return buttons


def overlays(demo):
    """The panels' overlay nodes, for the in-game screen to chain after its own."""
    make = demo.lumo_writer.make
    # A click on a row selects its player (and clears the other list's selection).
    scoreboard = _overlay(demo, "Scoreboard/SpawnScoreBoard",
                          demo.menu_placed(0, 0, 800, 600, demo.menu_square(PANEL_BACKGROUND)),
                          demo.menu_marker("scoreboard"),
                          _list(demo, "Scoreboard/AxisScoreboardList", SCOREBOARD_AXIS, font=demo.SMALL_FONT,
                                focus="Scoreboard/PlayerSelectAxis"),
                          _list(demo, "Scoreboard/AlliedScoreboardList", SCOREBOARD_ALLIED, font=demo.SMALL_FONT,
                                focus="Scoreboard/PlayerSelectAllied"),
                          *demo.list_headings(SCOREBOARD_AXIS, 20, SCOREBOARD_HEADINGS),
                          *demo.list_headings(SCOREBOARD_ALLIED, 20, SCOREBOARD_HEADINGS),
                          *_scoreboard_buttons(demo),
                          demo.host_label(None, *SCOREBOARD_KICK_STATUS, make("WstringData", "Scoreboard/KickVoteActive")))
    map_vote = _overlay(demo, "ScoreboardMapVote/MapVoteActive",
                        demo.menu_placed(0, 0, 800, 600, demo.menu_square(PANEL_BACKGROUND)),
                        demo.menu_marker("map-vote"),
                        _list(demo, "ScoreboardMapVote/MapList22", MAP_LIST, "ScoreboardMapVote/SelectMap"),
                        demo.host_button("Vote", "ScoreboardMapVote/VoteMap", demo.menu_markers.PANEL_BUTTONS["Vote"]))
    # The game's left style: each of the text's lines starts at the left
    # edge (the plain style goes on from where the line before ended).
    feedback_text = make("TextNode", None, {"String": make("WstringData", "Scoreboard/VoteMessageIngame"),
                                            "Style": make("TwStyle", None, {"Font handle": demo.HOST_FONT})})
    feedback = _overlay(demo, "Scoreboard/ShowVoteMessageIngame", demo.menu_placed(*FEEDBACK_LINE, feedback_text))
    return [scoreboard, map_vote, feedback, _briefing(demo)]


def screens(file, demo):
    """No screens of their own: the panels are overlays of the in-game screen."""
    return []


def content_files():
    """The campaign's maps, in order."""
    return {"Common/CampaignMapList.con": b"1 Demo\n2 Ridge\n"}


# The texts the vote feedback line and the map vote's status look up in
# the mod's lexicon (without them the screens show their keys).
TEXTS = [
    ("VOTEFEEDBACK_MAP", "Map vote: #MAPNAME#"),
    ("VOTEFEEDBACK_KICK", "Kick vote: #PLAYERNAME#"),
    ("VOTEFEEDBACK_TEAMKICK", "Team kick vote: #PLAYERNAME#"),
    ("VOTE_CAST", "cast"),
    ("VOTE_NEEDED", "needed"),
    ("VOTE_YES", "Yes "),
    ("VOTE_NO", "No "),
    ("VOTE_TIME_LEFT", "time left"),
    ("VOTEMSG_MAP_PROGRESS", "A map vote is under way."),
    ("VOTEMSG_MAP_SUCCESS", "The map vote passed: map #MAPNAME#."),
    ("VOTEMSG_MAP_NONCONCLUSIVE", "The map vote found no majority."),
    ("VOTEMSG_MAP_INACTIVE", "Map votes are off on this server."),
    ("VOTEMSG_KICK_PROGRESS", "A kick vote is under way."),
    ("VOTEMSG_KICK_SUCCESS", "The kick vote on player #PLAYERNAME# passed."),
    ("VOTEMSG_KICK_NONCONCLUSIVE", "The kick vote found no majority."),
    ("VOTEMSG_KICK_INACTIVE", "No kick vote is under way."),
]
