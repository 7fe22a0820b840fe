"""The menus' screenshot landmarks, shared by the demo generator and the
checks. MARKERS: the colour of each screen's 16 x 16 marker square at
virtual (-400, -300). BUTTONS: each clickable button's rectangle (x, y,
width, height) in the menu's virtual 800 x 600 units, origin at the
screen's centre, y growing downwards."""

MARKERS = {
    "main-menu": (214, 122, 36),
    "in-game": (46, 180, 104),
    "load-menu": (122, 70, 200),
    # Join and host screens.
    "lan-join": (40, 170, 170),
    "internet-join": (230, 210, 40),
    "lobby-chat": (140, 60, 0),
    "host": (200, 40, 90),
    # Options, profiles and controls.
    "options-general": (250, 250, 160),
    "options-video": (170, 170, 255),
    "options-sound": (250, 10, 10),
    "profile": (110, 10, 10),
    "controls": (10, 250, 10),
    # HUD
    "hud": (20, 40, 240),
    # In-game panels.
    "scoreboard": (128, 128, 128),
    "map-vote": (240, 90, 150),
    # Briefing, skirmish and campaign.
    "briefing": (160, 250, 230),
    "skirmish": (90, 130, 20),
    "campaign": (150, 100, 40),
    # Spawn screen and debriefing.
    "spawn": (0, 90, 40),
    "debriefing": (60, 20, 90),
}

BUTTONS = {
    # Briefing, skirmish and campaign.
    "Skirmish": (-110, -140, 220, 40),
    "LAN": (-110, -80, 220, 40),
    "Host": (-110, -20, 220, 40),
    "Options": (-110, 40, 220, 40),
    "Exit": (-110, 100, 220, 40),
    # Above "Skirmish", last in the keys' walk, which stays as it was.
    "Campaign": (-110, -200, 220, 40),
}

# In-game panels: the buttons of the overlays (not on the main menu).
PANEL_BUTTONS = {
    "Vote": (240, 170, 120, 30),
    # The scoreboard's buttons for the selected player, below its lists.
    "KickVote": (-395, 210, 150, 30),
    "TeamKickVote": (-235, 210, 150, 30),
    "AddBuddy": (-75, 210, 150, 30),
    "DropBuddy": (85, 210, 150, 30),
    # Briefing, skirmish and campaign: the briefing's close (clear of
    # the spawn screen's buttons, which show where it was).
    "Continue": (-70, 244, 140, 36),
}
# Join and host screens: the buttons of the LAN join, internet join and
# create-game screens, by screen, in the same units as BUTTONS.
JOIN_BUTTONS = {
    "lan-join": {"Refresh": (-380, 230, 140, 36), "Internet": (-220, 230, 140, 36),
                 "Join": (80, 230, 140, 36), "Back": (240, 230, 140, 36)},
    "internet-join": {"Apply": (-380, 230, 140, 36), "Clear": (-220, 230, 140, 36),
                      "Update": (-60, 230, 140, 36), "Chat": (90, 230, 140, 36), "Back": (240, 230, 140, 36)},
    "lobby-chat": {"Send": (180, 140, 200, 36), "Lines up": (-380, 230, 120, 36),
                   "Lines down": (-240, 230, 120, 36), "Users up": (-100, 230, 120, 36),
                   "Users down": (40, 230, 120, 36), "Back": (240, 230, 140, 36)},
    "host": {"Add": (-60, -160, 120, 36), "Remove": (-60, -110, 120, 36),
             "Host LAN": (80, 230, 140, 36), "Back": (240, 230, 140, 36)},
}
# The create-game screen's level list (the first row is row 0) and the LAN
# list's first row, for clicks.
JOIN_LISTS = {"host-levels": (-380, -240, 300, 200), "host-rotation": (80, -240, 300, 200),
              "lan-servers": (-380, -240, 760, 240),
              # The lobby chat's lines and users, and its line to say.
              "chat-lines": (-380, -250, 540, 380), "chat-users": (180, -250, 200, 380),
              "chat-input": (-380, 140, 540, 36)}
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
# Briefing, skirmish and campaign: the skirmish screen's buttons and
# its level list (the first row is row 0), in the same units as BUTTONS.
SINGLE_BUTTONS = {
    "skirmish": {"Start": (80, 230, 140, 36), "Back": (240, 230, 140, 36)},
    "campaign": {"Allied": (0, -270, 90, 30), "Axis": (100, -270, 90, 30), "New": (-80, 230, 140, 36),
                 "Start": (80, 230, 140, 36), "Back": (240, 230, 140, 36)},
}
SINGLE_LISTS = {"skirmish-levels": (-380, -240, 380, 300), "campaign-levels": (-380, -240, 380, 160),
                "campaign-statistics": (-380, -40, 380, 240)}
# The skirmish screen's choices, from the top: the data each steps, its
# range, and its "-" and "+" buttons (the value shows between them).
SINGLE_STEPS = {
    "Skirmish/SkirmishAiSkill": ((1, 4), (180, -238, 30, 26), (270, -238, 30, 26)),
    "Skirmish/SkirmishBotRatio": ((1, 4), (180, -208, 30, 26), (270, -208, 30, 26)),
    "Skirmish/SkirmishNrOfLives": ((1, 4), (180, -178, 30, 26), (270, -178, 30, 26)),
    "Skirmish/SkirmishDifficultyLevel": ((1, 4), (180, -148, 30, 26), (270, -148, 30, 26)),
}
# The campaign screen's choices step in the same places.
SINGLE_STEPS.update({path.replace("Skirmish/Skirmish", "Campaign/Campaign"): steps
                     for path, steps in list(SINGLE_STEPS.items())})
# The debriefing's buttons of a skirmish (and, in the same places, of a campaign).
DEBRIEFING_BUTTONS = {"Replay": (-230, 40, 140, 36), "Next": (-70, 40, 140, 36), "Done": (90, 40, 140, 36)}
