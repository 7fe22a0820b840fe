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
    # Spawn screen and debriefing.
    "spawn": (250, 240, 60),
    "debriefing": (240, 30, 30),
}

BUTTONS = {
    "LAN": (-110, -80, 220, 40),
    "Host": (-110, -20, 220, 40),
    "Options": (-110, 40, 220, 40),
    "Exit": (-110, 100, 220, 40),
}

# Spawn screen: the kit column, the team buttons, "Suicide" and "Done"
# (the main menu draws every entry of BUTTONS, so these stand apart).
SPAWN_BUTTONS = {
    "KitScout": (-390, -200, 220, 40),
    "KitAssault": (-390, -150, 220, 40),
    "KitAT": (-390, -100, 220, 40),
    "KitMedic": (-390, -50, 220, 40),
    "KitEngineer": (-390, 0, 220, 40),
    "Axis": (-390, 250, 110, 36),
    "Allies": (-270, 250, 110, 36),
    "Suicide": (130, 250, 120, 36),
    "Done": (260, 250, 120, 36),
}
