"""The single-player screens of the demo's menus: the skirmish screen
(marker "skirmish"), which the main menu's "Skirmish" opens. It lists the
levels that offer single play (a row's click chooses the level), shows the
choices of the profile's single-player settings, each with a "-" and a "+"
that step it within its range (menu_markers.SINGLE_STEPS), and the overall
difficulty they give, and starts the skirmish with "Start"; "Back" returns
to the main menu. A box asks before a running game is left."""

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


def _button(demo, name, actions):
    make = demo.lumo_writer.make
    x, y, w, h = menu_markers.SINGLE_BUTTONS["skirmish"][name]
    face = make("TwButtonNode", None, {"Picture": "MenuButton.tga", "Mouse over picture": "MenuButtonLit.tga",
                                       "Action": make("ActionListAction", None, {
                                           "Action list": [demo.host_call("Sound/PlayMenuOk")] + actions}),
                                       "Width": float(w), "Height": float(h)})
    return demo.menu_placed(x + 400, y + 300, w, h, demo.menu_chain(face, demo.host_label(name, 0, -2, w, h)))


def skirmish(demo):
    make = demo.lumo_writer.make
    rows = []
    for row, (label, path) in enumerate(CHOICES):
        y = CHOICES_TOP + row * CHOICE_LINE
        parts = [demo.host_label(label, 420, y, 160, CHOICE_LINE),
                 demo.host_label(None, 625, y, 40, CHOICE_LINE, make("IntData", path))]
        if path in menu_markers.SINGLE_STEPS:
            (low, high), minus, plus = menu_markers.SINGLE_STEPS[path]
            parts += [_step(demo, path, "-", minus, -1, low), _step(demo, path, "+", plus, 1, high)]
        # A row of its own: the screen's chain stays within the files' nesting.
        rows.append(menu_join._group(demo, *parts))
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


def open_skirmish(demo):
    """The main menu's "Skirmish": the level list and choices, then the screen."""
    return [demo.host_call("Skirmish/InitSkirmish"), menu_join._switch(demo, "SkirmishMenu")]


def screens(file, demo):
    if file == "Tidewar":
        return [skirmish(demo)]
    return []
