"""The single-player screens of the demo's menus: the skirmish screen
(marker "skirmish"), which the main menu's "Skirmish" opens. It lists the
levels that offer single play (a row's click chooses the level), shows the
choices of the profile's single-player settings, each with a "-" and a "+"
that step it within its range (menu_markers.SINGLE_STEPS), and the overall
difficulty they give, and starts the skirmish with "Start"; "Back" returns
to the main menu. A box asks before a running game is left.

The campaign screen (marker "campaign"), which the main menu's "Campaign"
opens: the side ("Allied" or "Axis", each side a campaign of its own), the
levels played so far and the one to play (a row's click shows its
statistics below), the campaign's choices as on the skirmish screen, its
state, and "New", "Start" and "Back"; boxes ask before a saved campaign is
overwritten and before a running game is left. Over the debriefing of a
campaign's map, "Replay", "Next" and "Done"."""

import menu_join
import menu_markers

# Labels and the data each shows, from the top, beside the level list; the
# last is the overall difficulty, which the game works out from the others.
CHOICES = [("AI skill", "Skirmish/SkirmishAiSkill"), ("Bot ratio", "Skirmish/SkirmishBotRatio"),
           ("Lives", "Skirmish/SkirmishNrOfLives"), ("Difficulty", "Skirmish/SkirmishDifficultyLevel"),
           ("Overall", "Skirmish/SkirmishOverallDifficulty")]
CHOICES_TOP = 60
CHOICE_LINE = 30


def _step(demo, path, label, rect, delta, limit):
    """A small button that moves the int data at path by delta, held at limit."""
    make = demo.lumo_writer.make
    x, y, w, h = rect
    step = make("ModifyVariableAction", None, {"Variable": make("IntData", path), "Modify value": float(delta),
                                               "Limit value": float(limit)})
    face = make("TwButtonNode", None, {"Picture": "MenuButton.tga", "Mouse over picture": "MenuButtonLit.tga",
                                       "Action": make("ActionListAction", None, {
                                           "Action list": [demo.host_call("Sound/PlayMenuHighLight"), step]}),
                                       "Width": float(w), "Height": float(h)})
    return demo.menu_placed(x + 400, y + 300, w, h, demo.menu_chain(face, demo.host_label(label, 0, -2, w, h)))


def _button(demo, name, actions, screen="skirmish"):
    make = demo.lumo_writer.make
    x, y, w, h = menu_markers.SINGLE_BUTTONS[screen][name]
    face = make("TwButtonNode", None, {"Picture": "MenuButton.tga", "Mouse over picture": "MenuButtonLit.tga",
                                       "Action": make("ActionListAction", None, {
                                           "Action list": [demo.host_call("Sound/PlayMenuOk")] + actions}),
                                       "Width": float(w), "Height": float(h)})
    return demo.menu_placed(x + 400, y + 300, w, h, demo.menu_chain(face, demo.host_label(name, 0, -2, w, h)))


def _choice_rows(demo, choices):
    """Each choice's label and value, with its steps where it has them."""
    make = demo.lumo_writer.make
    rows = []
    for row, (label, path) in enumerate(choices):
        y = CHOICES_TOP + row * CHOICE_LINE
        parts = [demo.host_label(label, 420, y, 160, CHOICE_LINE),
                 demo.host_label(None, 625, y, 40, CHOICE_LINE, make("IntData", path))]
        if path in menu_markers.SINGLE_STEPS:
            (low, high), minus, plus = menu_markers.SINGLE_STEPS[path]
            parts += [_step(demo, path, "-", minus, -1, low), _step(demo, path, "+", plus, 1, high)]
        # A row of its own: the screen's chain stays within the files' nesting.
        rows.append(menu_join._group(demo, *parts))
    return rows


def skirmish(demo):
    make = demo.lumo_writer.make
    rows = _choice_rows(demo, CHOICES)
    confirm = make("SetVariableAction", None, {"Variable": make("IntData", "Skirmish/ShowSkirmishDisconnectConfirm"),
                                               "Data": demo.menu_value(2)})
    leave = menu_join._box(demo, "Skirmish/ShowSkirmishDisconnectConfirm",
                           demo.host_label("Leave the running game?", 220, 240, 360, 60), "OK",
                           [confirm, "Skirmish/StartSkirmish"])
    return menu_join._screen(
        demo, "SkirmishMenu", "skirmish",
        demo.host_label("Skirmish", 40, 16, 300, 30),
        menu_join._list(demo, "Skirmish/SkirmishLevelsList", menu_markers.SINGLE_LISTS["skirmish-levels"],
                        "Skirmish/SelectSkirmishLevel"),
        *rows,
        _button(demo, "Start", [demo.host_call("Skirmish/StartSkirmish")]),
        _button(demo, "Back", [menu_join._switch(demo, "TidewarMenu")]),
        leave)


# The campaign screen's choices: those of the skirmish screen, for the campaign.
CAMPAIGN_CHOICES = [(label, path.replace("Skirmish/Skirmish", "Campaign/Campaign")) for label, path in CHOICES]
# Its state line, by the flags the game sets (the first that holds shows).
CAMPAIGN_STATES = [("Campaign/FinishedCampaign", "The campaign is over"),
                   ("Campaign/NewCampaignFlag", "A new campaign")]
CAMPAIGN_SAVED = "A saved campaign"
SIDES = {"Allied": 2, "Axis": 1}
# The texts the campaign's code looks up by name: its final result's
# headings, and the spawn screen's line once a single-player game's lives are spent.
LEXICON = [("DEBRIEFING_%s_%s" % (side, result), "%s %s" % (side.title(), result.lower()))
           for side in ("ALLIED", "AXIS") for result in ("VICTORY", "DEFEAT")] + [
    ("RESPAWN_NO_LIVES_LEFT", "No lives left this round")]


def _set(demo, path, value):
    make = demo.lumo_writer.make
    return make("SetVariableAction", None, {"Variable": make("IntData", path), "Data": demo.menu_value(value)})


def _shown_when(demo, data, node):
    return demo.menu_placed(0, 0, 800, 600, demo.lumo_writer.make("CullNode", None, {"Data": data, "Next node": node}))


def _equals(demo, path, value):
    make = demo.lumo_writer.make
    return make("EqualData", None, {"Data 1": make("IntData", path), "Data 2": demo.menu_value(value)})


def _ask(demo, show_path, words, calls):
    """A box over the screen while the int data at show_path is not 0:
    "OK" runs the calls, "Cancel" sets it back to 0."""
    make = demo.lumo_writer.make
    w, h = 120, 30

    def button(label, x, actions):
        face = make("TwButtonNode", None, {"Picture": "MenuButton.tga", "Mouse over picture": "MenuButtonLit.tga",
                                           "Action": make("ActionListAction", None, {"Action list": actions}),
                                           "Width": float(w), "Height": float(h)})
        return demo.menu_placed(x, 330, w, h, demo.menu_chain(face, demo.host_label(label, 0, -2, w, h)))
    inside = menu_join._group(demo, demo.menu_placed(200, 220, 400, 160, demo.menu_square(menu_join.BOX_BACK)),
                              demo.host_label(words, 220, 240, 360, 60),
                              button("OK", 270, [demo.host_call(c) if isinstance(c, str) else c for c in calls]),
                              button("Cancel", 410, [_set(demo, show_path, 0)]))
    return make("CullNode", None, {"Data": make("IntData", show_path), "Next node": inside})


def campaign(demo):
    make = demo.lumo_writer.make
    rows = _choice_rows(demo, CAMPAIGN_CHOICES)
    # The side: its buttons choose the slot and load it; the chosen one is named beside them.
    sides = [_button(demo, name, [_set(demo, "Campaign/Team", team), demo.host_call("Campaign/SelectCampaign")],
                     "campaign") for name, team in SIDES.items()]
    sides += [_shown_when(demo, _equals(demo, "Campaign/Team", team), demo.host_label(name, 600, 30, 160, 30))
              for name, team in SIDES.items()]
    # The state line: finished, new, else saved.
    state_box = (420, 236, 360, 30)
    finished, fresh = (make("BoolData", path) for path, _ in CAMPAIGN_STATES)
    saved = make("AndData", None, {"Data 1": make("NotData", None, {"Data": make("BoolData", CAMPAIGN_STATES[0][0])}),
                                   "Data 2": make("NotData", None, {"Data": make("BoolData", CAMPAIGN_STATES[1][0])})})
    states = [_shown_when(demo, finished, demo.host_label(CAMPAIGN_STATES[0][1], *state_box)),
              _shown_when(demo, make("AndData", None, {"Data 1": make("NotData", None, {
                  "Data": make("BoolData", CAMPAIGN_STATES[0][0])}), "Data 2": fresh}),
                  demo.host_label(CAMPAIGN_STATES[1][1], *state_box)),
              _shown_when(demo, saved, demo.host_label(CAMPAIGN_SAVED, *state_box))]
    # Overwriting a saved campaign (or starting a finished one again) asks;
    # so does leaving a running game.
    overwrite = _ask(demo, "Campaign/ShowCampaignConfirm", "Start the campaign over and lose its progress?",
                     ["Campaign/NewCampaign"])
    leave = _ask(demo, "Campaign/ShowCampaignDisconnectConfirm", "Leave the running game?",
                 [_set(demo, "Campaign/ShowCampaignDisconnectConfirm", 2), "Campaign/StartCampaign"])
    return menu_join._screen(
        demo, "CampaignMenu", "campaign",
        demo.host_label("Campaign", 40, 16, 300, 30),
        # Early in the chain: the main menu it leads to holds the deepest
        # records, so the screen's own chain must not stack on top of them.
        _button(demo, "Back", [menu_join._switch(demo, "TidewarMenu")], "campaign"),
        *sides,
        menu_join._list(demo, "Campaign/CampaignLevelsList", menu_markers.SINGLE_LISTS["campaign-levels"],
                        focus="Campaign/SelectCampaignLevel"),
        demo.host_label("Statistics", 20, 228, 300, 30),
        menu_join._list(demo, "Campaign/CampaignStatisticsList", menu_markers.SINGLE_LISTS["campaign-statistics"],
                        font=demo.SMALL_FONT),
        *rows,
        *states,
        _button(demo, "New", [demo.host_call("Campaign/NewCampaign")], "campaign"),
        _button(demo, "Start", [demo.host_call("Campaign/StartCampaign")], "campaign"),
        overwrite, leave)


def campaign_end(demo):
    """A campaign map's way on from its result (menu_markers.DEBRIEFING_BUTTONS,
    where a skirmish has its own): the same map again, the next one, or back
    to the campaign screen; after a final result "Next" leaves for the menus."""
    make = demo.lumo_writer.make
    calls = {"Replay": "ReplayCampaign", "Next": "NextCampaign", "Done": "DoneCampaign"}
    buttons = []
    for name, (x, y, w, h) in menu_markers.DEBRIEFING_BUTTONS.items():
        face = make("TwButtonNode", None, {"Picture": "MenuButton.tga", "Mouse over picture": "MenuButtonLit.tga",
                                           "Action": make("ActionListAction", None, {"Action list": [
                                               demo.host_call("Sound/PlayMenuOk"), demo.host_call(calls[name])]}),
                                           "Width": float(w), "Height": float(h)})
        buttons.append(demo.menu_placed(x + 400, y + 300, w, h,
                                        demo.menu_chain(face, demo.host_label(name, 0, -2, w, h))))
    in_campaign = make("CullNode", None, {"Data": _equals(demo, "StartingGame", 1),
                                          "Next node": demo.menu_chain(*buttons)})
    screen = make("NameNode", "CampaignEndScreen")
    screen.values["Next node"] = make("CullNode", None, {"Data": make("IntData", "ShowDebriefing"),
                                                          "Next node": demo.menu_placed(0, 0, 800, 600, in_campaign)})
    return screen


def open_campaign(demo):
    """The main menu's "Campaign": the map list and the slot's progress, then the screen."""
    return [demo.host_call("Campaign/InitCampaign"), menu_join._switch(demo, "CampaignMenu")]


def open_skirmish(demo):
    """The main menu's "Skirmish": the level list and choices, then the screen."""
    return [demo.host_call("Skirmish/InitSkirmish"), menu_join._switch(demo, "SkirmishMenu")]


def screens(file, demo):
    if file == "Tidewar":
        return [skirmish(demo), campaign(demo)]
    if file == "InGame":
        return [campaign_end(demo)]
    return []
