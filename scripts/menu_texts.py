"""The game's own texts that no screen of the demo words: the messages of
joins, loads and disconnects, the game's error and info boxes, the radio's
messages, the vehicles' tool tips, the objectives' messages and the
campaign's statistics. The program's code looks them up, so they go into
the mod's lexicon; scripts/check_demo_lexicon.py checks that every key the
game looks up has a text.

    MOD_MENU_TEXTS.extend(menu_texts.TEXTS)
"""

# The loading screen and a join's messages.
LOAD = [
    ("BRIEFING_CONNECT", "Connecting to"),
    ("BRIEFING_LOADING", "Loading"),
    ("LOADING_PRESS_ESCAPE_TO_CANCEL", "Hold Escape to cancel"),
    ("ERROR_KICKED_FROM_SERVER", "You were kicked from the server."),
    ("ERROR_BANNED_FROM_SERVER", "You are banned from this server."),
    ("ERROR_DISCONNECT_FROM_SERVER", "The connection to the server ended."),
    ("ERROR_MESSAGE_CORRUPT_DATA", "The server sent data that could not be read."),
    ("ERROR_MESSAGE_DATA_DIFFERS", "Your content differs from the server's."),
    ("INFO_MESSAGE_MAP_NOT_FOUND", "The server's map is not installed."),
    ("INFO_MESSAGE_MAP_NOT_FOUND_DOWNLOAD_QUESTION", "The server's map is not installed. Download it?"),
    ("GAME_MESSAGE_CONNECTION_PROBLEM", "Connection problem: waiting for the server"),
    ("GAME_MESSAGE_DISCONNECTED", "Disconnected"),
    ("DISCONNECTED_FROM_SERVER", "Disconnected from the server"),
    ("CHAT_FLOOD_ERROR", "Too many chat lines: wait a moment"),
]

# The front end's boxes.
MENUS = [
    ("ADD_SERVER_ALREADY_EXISTS_LOCAL", "That server is in the list already."),
    ("ADD_SERVER_TIME_OUT", "The server did not answer."),
    ("ERROR_INTERNET_GAMES", "Internet games are not supported."),
    ("ERROR_INVALID_FILTER", "That filter is not valid."),
    ("FILTER_ALL", "All"),
    ("ERROR_PASSWORD", "The password may not hold blanks or quotes."),
    ("ERROR_MAX_PLAYERS", "A game needs at least one player."),
    ("ERROR_SERVER_LIST", "Put at least one level into the rotation."),
    ("ERROR_DELETE_CUSTOM_PROFILE", "This profile cannot be deleted."),
    ("INFO_MESSAGE_PLEASE_WAIT", "Please wait..."),
    ("CONFIRMATION_ILLEGAL_BUTTON_ERROR", "That key cannot be bound."),
    ("CONTROLS_CONFLICT_DETECTED", "Two controls share a key."),
    ("MULTIPLAYER_MS", "ms"),
]

# In game: the scout's view, the artillery call and the round's grades.
GAME = [
    ("SCOUT", "Scout"),
    ("PLAYER_CALLED_FOR_ARTILLERY", "Artillery called in"),
    # "<caller> called for artillery (time left: <seconds>)"
    ("CALLED_FOR_ARTILLERY", "called for artillery (time left"),
    ("TOTAL_VICTORY", "Total victory"),
    ("MAJOR_VICTORY", "Major victory"),
    ("MINOR_VICTORY", "Minor victory"),
    ("MINOR_DEFEAT", "Minor defeat"),
    ("MAJOR_DEFEAT", "Major defeat"),
    ("TOTAL_DEFEAT", "Total defeat"),
    ("AXIS_DESTROYED_OBJECTIVE1", "The Axis destroyed an objective."),
    ("ALLIES_DESTROYED_OBJECTIVE1", "The Allies destroyed an objective."),
    ("AXIS_OBJECTIVE_ACCOMPLISHED1", "The Axis accomplished an objective."),
    ("ALLIES_OBJECTIVE_ACCOMPLISHED1", "The Allies accomplished an objective."),
    ("AXIS_OBJECTIVE_TIMER_TIMED_OUT1", "The Axis ran out of time."),
    ("ALLIES_OBJECTIVE_TIMER_TIMED_OUT1", "The Allies ran out of time."),
]

# The campaign's statistics of a level.
STATISTICS = [
    ("STATISTICS_SCORE", "Score"),
    ("STATISTICS_KILLS", "Kills"),
    ("STATISTICS_DEATHS", "Deaths"),
    ("STATISTICS_SHOTS_FIRD", "Shots fired"),
    ("STATISTICS_HITS", "Hits"),
    ("STATISTICS_HITRATIO", "Hit ratio"),
    ("STATISTICS_VEHICLES_DESTROYED", "Vehicles destroyed"),
]

# The radio: the team's messages and the calls to those nearby.
RADIO = [
    ("RADIO_ROGER", "Roger"),
    ("RADIO_NEGATIVE", "Negative"),
    ("RADIO_PICKUP", "Need a pickup"),
    ("RADIO_REINFORCEMENT", "Need reinforcements"),
    ("RADIO_ANTITANK_SUPPORT", "Need anti-tank support"),
    ("RADIO_NAVAL_SUPPORT", "Need naval support"),
    ("RADIO_AIR_SUPPORT", "Need air support"),
    ("RADIO_ARTILLERY_READY", "Artillery ready"),
    ("RADIO_ARTILLERY_SUPPORT", "Need artillery support"),
    ("RADIO_APC_SUPPORT", "Need a troop carrier"),
    ("RADIO_ARMOR_SPOTTED", "Armour spotted"),
    ("RADIO_INFANTRY_SPOTTED", "Infantry spotted"),
    ("RADIO_UNIT_SPOTTED", "Enemy spotted"),
    ("RADIO_SHIP_SPOTTED", "Ship spotted"),
    ("RADIO_SUBMARINE_SPOTTED", "Submarine spotted"),
    ("RADIO_AIRPLANE_SPOTTED", "Aircraft spotted"),
    ("RADIO_SCOUT_SPOTTED", "Scout spotted"),
    ("RADIO_ATTACK", "Attack"),
    ("RADIO_DEFEND", "Defend"),
    ("RADIO_LOCAL_DEFENDING", "Defending"),
    ("RADIO_LOCAL_ATTACKING", "Attacking"),
    ("RADIO_LOCAL_ROGER", "Roger"),
    ("RADIO_LOCAL_NEGATIVE", "Negative"),
    ("RADIO_LOCAL_WAIT", "Wait"),
    ("RADIO_LOCAL_FIRE", "Fire"),
    ("RADIO_LOCAL_HOLD_FIRE", "Hold fire"),
    ("RADIO_LOCAL_FIRE_IN_HOLE", "Fire in the hole"),
    ("RADIO_LOCAL_MEDIC", "Medic"),
    ("RADIO_LOCAL_TAKE_COVER", "Take cover"),
    ("RADIO_LOCAL_BAIL_OUT", "Bail out"),
    ("RADIO_LOCAL_COVER_ME", "Cover me"),
    ("RADIO_LOCAL_HOLD_POSITION", "Hold this position"),
    ("RADIO_LOCAL_GO_FOR_ENEMY_FLAG", "Go for the enemy flag"),
    ("RADIO_LOCAL_FALL_BACK", "Fall back"),
    ("RADIO_LOCAL_STICK_TOGETHER", "Stick together"),
    ("RADIO_LOCAL_FOLLOW_ME", "Follow me"),
    ("RADIO_LOCAL_GO", "Go"),
    ("RADIO_LOCAL_GET_IN", "Get in"),
    ("RADIO_LOCAL_CHECK_YOUR_SIX", "Check behind you"),
    ("RADIO_LOCAL_ABANDON_SHIP", "Abandon ship"),
    ("RADIO_LOCAL_NEED_REPAIRS", "Need repairs"),
    ("RADIO_LOCAL_PROTECT_FLAG", "Protect the flag"),
    ("RADIO_LOCAL_GET_FLAG_BACK", "Get our flag back"),
    ("RADIO_LOCAL_PROTECT_FLAGCARRIER", "Protect the flag carrier"),
]

# The vehicles' tool tips by the key's last part: the heading and the text.
VEHICLE_TIPS = [
    ("HEAVY_TANK", "Heavy tank", "Slow and hard to stop: its gun beats any vehicle."),
    ("LIGHT_TANK", "Light tank", "Quick, with a light gun."),
    ("ARTILLERY", "Artillery", "Fires far at what the scouts call in."),
    ("APC", "Troop carrier", "Carries a squad under armour."),
    ("SCOUTCAR", "Scout car", "Fast over open ground."),
    ("FIGHTER", "Fighter", "Fast and nimble: guns against other aircraft."),
    ("DIVE_BOMBER", "Dive bomber", "Dives steeply to drop its bomb on one target."),
    ("BOMBER", "Bomber", "Drops a row of bombs in level flight."),
    ("AAGUN", "Anti-aircraft gun", "Fires at aircraft."),
    ("STATMAG", "Machine gun", "A mounted machine gun."),
    ("DESTROYER", "Destroyer", "A quick warship."),
    ("BATTLESHIP", "Battleship", "Heavy guns that reach far inland."),
    ("CARRIER", "Carrier", "Aircraft take off from its deck."),
    ("SUBMARINE", "Submarine", "Dives, and fires torpedoes at ships."),
    ("LCVP", "Landing craft", "Carries troops to the shore."),
    ("DEFGUN", "Coastal gun", "Guards the shore against ships."),
    ("BF110", "Heavy fighter", "Two engines, guns in the nose and a rear gunner."),
    ("MOSQUITO", "Fast bomber", "Fast and light: bombs and guns."),
    ("ANTI_TANK_GUN", "Anti-tank gun", "A towed gun against armour."),
    ("ARMORED_CAR", "Armoured car", "Armour and a gun on wheels."),
    ("STURMGESCHUTZ", "Assault gun", "A low, armoured gun without a turret."),
    ("M3GMC", "Gun carrier", "A half-track with a gun."),
    ("AW52", "Flying wing", "A tailless experimental aircraft."),
    ("HO229", "Jet flying wing", "A fast tailless jet."),
    ("T95", "Super-heavy tank", "Very thick armour, very slow."),
    ("STURMTIGER", "Assault mortar", "Fires one huge shell at a time."),
    ("FLAKPANZER", "Anti-aircraft tank", "Guns against aircraft on a tank."),
    ("T34CALLIOPE", "Rocket tank", "Fires a salvo of rockets."),
    ("GOBLIN", "Parasite fighter", "A tiny jet fighter."),
    ("COMMANDORAFT", "Commando raft", "A quiet boat for a few soldiers."),
    ("C47", "Transport aircraft", "Carries paratroopers."),
    ("LVT4", "Amphibious tractor", "Drives on land and in the water."),
    ("HD42", "Amphibious truck", "Drives on land and in the water."),
    ("R75", "Motorcycle", "A motorcycle with a sidecar."),
    ("SCHWIMMWAGEN", "Amphibious car", "A small car that swims."),
    ("NATTER", "Rocket interceptor", "A rocket that climbs straight up."),
    ("WASSERFALL", "Guided missile", "A missile against aircraft."),
    ("ROCKETPACK", "Rocket pack", "Lifts a soldier into the air for a while."),
    ("RADARTOWER", "Radar tower", "Shows the enemy on the map."),
    ("PTBOAT", "Torpedo boat", "A fast boat with torpedoes."),
    ("PTRAFT", "Raft", "A small boat."),
    ("HELICOPTER", "Helicopter", "Hovers and lands anywhere."),
    ("ROCKETPLATFORM", "Rocket launcher", "Fires a salvo of rockets."),
    ("KETTENKRAD", "Tracked motorcycle", "A small tracked tractor."),
    ("MUNITIONSPANZER", "Supply tank", "Brings ammunition to the front."),
    ("M4A1", "Medium tank", "A sturdy tank with a middle gun."),
    ("SASWILLY", "Raider jeep", "A fast jeep with machine guns."),
]

TEXTS = LOAD + MENUS + GAME + STATISTICS + RADIO + \
    [("TOOLTIP_" + key, text) for key, _, text in VEHICLE_TIPS] + \
    [("TOOLTIP_%s_HEADING" % key, heading) for key, heading, _ in VEHICLE_TIPS]
