"""The in-game panels' screens of the demo menus: the scoreboard (marker
"scoreboard": both teams' lists), the map vote (marker "map-vote": the map
list and "Vote") and the vote feedback line. Each overlays the in-game
screen while its component's shown value is set; the markers sit on the
in-game marker's square, so a screenshot tells which panel is open."""

PANEL_BACKGROUND = (18, 24, 34)
PANEL_LIST_BACK = (30, 44, 60)
# Virtual units from the top left: the scoreboard's two lists, the map
# list, the feedback line.
SCOREBOARD_AXIS = (40, 60, 350, 440)
SCOREBOARD_ALLIED = (410, 60, 350, 440)
MAP_LIST = (60, 60, 680, 400)
FEEDBACK_LINE = (200, 480, 400, 80)
CHAT_LINE = (16, 404, 440, 24)


def _list(demo, data_path, box, select=None):
    make = demo.lumo_writer.make
    r, g, b = demo.menu_unit(PANEL_LIST_BACK)
    values = {"Listbox data": make("TwListBoxData", data_path), "Font": demo.HOST_FONT, "Row height": 20.0,
              "Background color red": r, "Background color green": g, "Background color blue": b,
              "Background color alpha": 1.0}
    # M7.10 gate: a clicked row tells its component (the map vote's choice).
    if select:
        values["Select action"] = demo.host_call(select)
    return demo.menu_placed(*box, make("TwNewListBoxNode", None, values))


def _overlay(demo, shown_path, *nodes):
    """The nodes drawn over the whole screen while the bool data at the path is set."""
    make = demo.lumo_writer.make
    culled = make("CullNode", None, {"Data": make("BoolData", shown_path), "Next node": demo.menu_chain(*nodes)})
    return demo.menu_placed(0, 0, 800, 600, culled)


def overlays(demo):
    """The panels' overlay nodes, for the in-game screen to chain after its own."""
    make = demo.lumo_writer.make
    scoreboard = _overlay(demo, "Scoreboard/SpawnScoreBoard",
                          demo.menu_placed(0, 0, 800, 600, demo.menu_square(PANEL_BACKGROUND)),
                          demo.menu_marker("scoreboard"),
                          _list(demo, "Scoreboard/AxisScoreboardList", SCOREBOARD_AXIS),
                          _list(demo, "Scoreboard/AlliedScoreboardList", SCOREBOARD_ALLIED))
    map_vote = _overlay(demo, "ScoreboardMapVote/MapVoteActive",
                        demo.menu_placed(0, 0, 800, 600, demo.menu_square(PANEL_BACKGROUND)),
                        demo.menu_marker("map-vote"),
                        _list(demo, "ScoreboardMapVote/MapList22", MAP_LIST, "ScoreboardMapVote/SelectMap"),
                        demo.host_button("Vote", "ScoreboardMapVote/VoteMap", demo.menu_markers.PANEL_BUTTONS["Vote"]))
    feedback = _overlay(demo, "Scoreboard/ShowVoteMessageIngame",
                        demo.host_label(None, *FEEDBACK_LINE, make("WstringData", "Scoreboard/VoteMessageIngame")))
    # M7.10 gate: the chat line above the chat list while it is open.
    chat_line = _overlay(demo, "Chat/ShowIngameChat",
                         demo.host_label(None, *CHAT_LINE, make("StringData", "Chat/ChatBox")))
    return [scoreboard, map_vote, feedback, chat_line]


def screens(file, demo):
    """No screens of their own: the panels are overlays of the in-game screen."""
    return []


def content_files():
    """The campaign's maps, in order."""
    return {"Common/CampaignMapList.con": b"1 Demo\n2 Ridge\n"}


# M7.10 gate: the texts the vote feedback line and the map vote's status
# look up in the mod's lexicon (the walk-through showed their keys).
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
    ("VOTEMSG_MAP_SUCCESS", "The map vote passed: map #MAPNAME# is next."),
    ("VOTEMSG_MAP_NONCONCLUSIVE", "The map vote found no majority."),
    ("VOTEMSG_MAP_INACTIVE", "Map votes are off on this server."),
    ("VOTEMSG_KICK_PROGRESS", "A kick vote is under way."),
    ("VOTEMSG_KICK_SUCCESS", "The kick vote passed."),
    ("VOTEMSG_KICK_NONCONCLUSIVE", "The kick vote found no majority."),
    ("VOTEMSG_KICK_INACTIVE", "Kick votes are off on this server."),
]
