"""The menus' screenshot landmarks, shared by the demo generator and the
checks. MARKERS: the colour of each screen's 16 x 16 marker square at
virtual (-400, -300). BUTTONS: each clickable button's rectangle (x, y,
width, height) in the menu's virtual 800 x 600 units, origin at the
screen's centre, y growing downwards."""

MARKERS = {
    "main-menu": (214, 122, 36),
    "in-game": (46, 180, 104),
    "load-menu": (122, 70, 200),
    # HUD (M7.7)
    "hud": (20, 40, 240),
    # In-game panels.
    "scoreboard": (230, 210, 40),
    "map-vote": (240, 90, 150),
}

BUTTONS = {
    "LAN": (-110, -80, 220, 40),
    "Host": (-110, -20, 220, 40),
    "Options": (-110, 40, 220, 40),
    "Exit": (-110, 100, 220, 40),
}

# In-game panels: the buttons of the overlays (not on the main menu).
PANEL_BUTTONS = {
    "Vote": (240, 170, 120, 30),
}
