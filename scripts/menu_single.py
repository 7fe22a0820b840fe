"""The single-player screens of the demo's menus: the skirmish screen
(marker "skirmish"), which the main menu's "Skirmish" opens. It lists the
levels that offer single play (a row's click chooses the level), shows the
choices of the profile's single-player settings and starts the skirmish
with "Start"; "Back" returns to the main menu. A box asks before a running
game is left."""

import menu_join
import menu_markers

# Labels and the data each shows, from the top, beside the level list.
CHOICES = [("AI skill", "Skirmish/SkirmishAiSkill"), ("Bot ratio", "Skirmish/SkirmishBotRatio"),
           ("Lives", "Skirmish/SkirmishNrOfLives"), ("Difficulty", "Skirmish/SkirmishOverallDifficulty")]
CHOICES_TOP = 60
CHOICE_LINE = 30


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
        rows.append(demo.host_label(label, 440, y, 180, CHOICE_LINE))
        rows.append(demo.host_label(None, 640, y, 120, CHOICE_LINE, make("IntData", path)))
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
