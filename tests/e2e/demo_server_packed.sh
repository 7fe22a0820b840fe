#!/usr/bin/env bash
# The program's main job on the demo mod packed into its archives, the form
# scripts/run.sh serves (demo_server.bash): the files the packed form holds,
# then the server ended by "quit" and by SIGTERM.
halvo=$(realpath "$1")
source "$(dirname "$0")/demo_server.bash"

packed=$(new_demo_root --packed) || exit 1

# The packed form holds no loose content but the AI's meshes (the export reads
# them from the disk), the single-player script, the textures, the trees'
# billboards and the fonts (their folders have no archive), the shader file,
# the water's vertex program, the sprite, tinting, skinning, tree, track and
# lens flare programs (no archive holds "Shaders"), the samples (nor
# "Sound"), the menu files with their pictures and the menus' sound scripts
# (nor "menu"; the pictures counted as one line) and the terrain editor's brushes (nor "level"): the mod's
# start script, settings and lexicon besides.
check "packed form: files" "AIMeshes/rock_a1.sm
Billboards/DemoTree.tga
Shaders/FlareShader.vert
Shaders/SkinningShader2Bones.vert
Shaders/SkinningShadowGen.vert
Shaders/Sprite.vert
Shaders/SpriteFog.vert
Shaders/SpriteLighting.vert
Shaders/SpritePointSprite.vert
Shaders/SpriteUVRot.vert
Shaders/SpriteUVRotLighting.vert
Shaders/Tree/Billboard.frag
Shaders/Tree/Sprite.vert
Shaders/Tree/SpriteFog.vert
Shaders/demo.rs
Shaders/demoTint.frag
Shaders/skidMarkBump.frag
Shaders/skidMarkBump.vert
Shaders/skidMarkNoBump.frag
Shaders/skidMarkNoBump.vert
SinglePlayer/Skirmish.con
Sound/Demo/car_engine.wav
Sound/Demo/landing.wav
Sound/Demo/rifle_action.wav
Sound/Demo/rifle_case.wav
Sound/Demo/rifle_fire.wav
Sound/Demo/rifle_handling.wav
Sound/Demo/rifle_reload.wav
Sound/Demo/rifle_tail.wav
Sound/Demo/step_cloth.wav
Sound/Demo/step_concrete.wav
Sound/Demo/step_grass.wav
Sound/Demo/step_wood.wav
Sound/Menu/blink.wav
Sound/Menu/cancel.wav
Sound/Menu/chat.wav
Sound/Menu/check.wav
Sound/Menu/flag_captured.wav
Sound/Menu/flag_returned.wav
Sound/Menu/flag_stolen.wav
Sound/Menu/heartbeat.wav
Sound/Menu/highlight.wav
Sound/Menu/invalid.wav
Sound/Menu/map.wav
Sound/Menu/ok.wav
Sound/Menu/point_lost.wav
Sound/Menu/point_won.wav
Sound/Menu/radio_ack.wav
Sound/Menu/radio_alert.wav
Sound/Menu/radio_call.wav
Sound/Menu/radio_point.wav
Sound/Menu/select.wav
Sound/Menu/start.wav
Sound/Menu/switch.wav
Sound/Menu/uncheck.wav
Sound/Menu/warning.wav
brush1.raw
brush2.raw
brush3.raw
font/English/Halvo.font
font/English/Halvo.tga
font/Halvo.font
font/Halvo.tga
font/Menu.dif
font/Menu.tga
font/Small.dif
font/Small.tga
level/brush8.raw
menu/CampaignEndScreen
menu/CampaignMenu
menu/DebriefingScreen
menu/Gallery
menu/GalleryA
menu/GalleryB
menu/GameGallery
menu/HostGame
menu/HostGameKeys
menu/Hud
menu/InGame
menu/InternetJoin
menu/InternetJoinKeys
menu/LanJoin
menu/LanJoinKeys
menu/LoadMenu
menu/LobbyChat
menu/LobbyChatKeys
menu/Map
menu/MenuRadioSound.ssc
menu/MenuSound.ssc
menu/OptionsScreen
menu/OptionsScreenKeys
menu/Path
menu/Preview
menu/Sample
menu/SampleA
menu/SampleB
menu/SkirmishMenu
menu/SpawnScreen
menu/Texture: pictures
menu/Tidewar
menu/TidewarMenu
menu/TidewarMenuKeys
mods/Halvo/Animations.rfa
mods/Halvo/Common.rfa
mods/Halvo/Levels/Demo.rfa
mods/Halvo/Levels/Ridge.rfa
mods/Halvo/Objects.rfa
mods/Halvo/Settings/AdminSettings.con
mods/Halvo/Settings/Controls.con
mods/Halvo/Settings/Default.con
mods/Halvo/Settings/Default/Controls/Air.con
mods/Halvo/Settings/Default/Controls/Common.con
mods/Halvo/Settings/Default/Controls/Infantry.con
mods/Halvo/Settings/Default/Controls/Land.con
mods/Halvo/Settings/Default/GeneralOptionsLow.con
mods/Halvo/Settings/Default/SinglePlayerSettings.con
mods/Halvo/Settings/Default/SoundLow.con
mods/Halvo/Settings/Default/VideoHigh.con
mods/Halvo/Settings/Default/VideoLow.con
mods/Halvo/Settings/Default/VideoMedium.con
mods/Halvo/Settings/GeneralOptions.con
mods/Halvo/Settings/Profile.con
mods/Halvo/Settings/Profiles/Custom/BuddyList.con
mods/Halvo/Settings/Profiles/Custom/Controls/Air.con
mods/Halvo/Settings/Profiles/Custom/Controls/Common.con
mods/Halvo/Settings/Profiles/Custom/Controls/Infantry.con
mods/Halvo/Settings/Profiles/Custom/Controls/Land.con
mods/Halvo/Settings/Profiles/Custom/Controls/User.con
mods/Halvo/Settings/Profiles/Custom/Filter.con
mods/Halvo/Settings/Profiles/Custom/GeneralOptions.con
mods/Halvo/Settings/Profiles/Custom/ServerList.dat
mods/Halvo/Settings/Profiles/Custom/ServerListFavorites.dat
mods/Halvo/Settings/Profiles/Custom/SinglePlayerSettings.con
mods/Halvo/Settings/Profiles/Custom/Sound.con
mods/Halvo/Settings/Profiles/Custom/Video.con
mods/Halvo/Settings/Profiles/Custom/VideoCustom.con
mods/Halvo/Settings/Profiles/Default/BuddyList.con
mods/Halvo/Settings/Profiles/Default/Controls/Air.con
mods/Halvo/Settings/Profiles/Default/Controls/Common.con
mods/Halvo/Settings/Profiles/Default/Controls/Infantry.con
mods/Halvo/Settings/Profiles/Default/Controls/Land.con
mods/Halvo/Settings/Profiles/Default/Controls/User.con
mods/Halvo/Settings/Profiles/Default/Filter.con
mods/Halvo/Settings/Profiles/Default/GeneralOptions.con
mods/Halvo/Settings/Profiles/Default/ServerList.dat
mods/Halvo/Settings/Profiles/Default/ServerListFavorites.dat
mods/Halvo/Settings/Profiles/Default/SinglePlayerSettings.con
mods/Halvo/Settings/Profiles/Default/Sound.con
mods/Halvo/Settings/Profiles/Default/Video.con
mods/Halvo/Settings/Profiles/Default/VideoCustom.con
mods/Halvo/Settings/ServerAutoexec.con
mods/Halvo/Settings/ServerSettings.con
mods/Halvo/Settings/Sound.con
mods/Halvo/Settings/Video.con
mods/Halvo/Settings/VideoDefault.con
mods/Halvo/Settings/banlist.con
mods/Halvo/Settings/maplist.con
mods/Halvo/StandardMesh.rfa
mods/Halvo/TreeMesh.rfa
mods/Halvo/init.con
mods/Halvo/lexiconAll.dat
mods/Halvo/serverInfo.tga
mods/LexiconAll.dat
texture/defaultTexture.tga
texture/demo/boat.tga
texture/demo/car.tga
texture/demo/cloud.tga
texture/demo/corona.tga
texture/demo/crate.tga
texture/demo/flare.tga
texture/demo/marker.tga
texture/demo/overcast.tga
texture/demo/plane.tga
texture/demo/rain.tga
texture/demo/rifle.tga
texture/demo/riflewood.tga
texture/demo/rock.tga
texture/demo/sky.tga
texture/demo/slab.tga
texture/demo/soldier.tga
texture/demo/soldier2.tga
texture/demo/tree_bark.tga
texture/demo/tree_leaves.tga
texture/demo_ground_detail.dds
texture/demo_sky.rcm
texture/demo_sky_0.tga
texture/demo_sky_1.tga
texture/demo_sky_2.tga
texture/demo_sky_3.tga
texture/demo_sky_4.tga
texture/demo_sky_5.tga
texture/effects/blood.tga
texture/effects/spark.tga
texture/flags_o.tga
texture/normalMap.dds
texture/tracks.tga
texture/tracksBump.tga
texture/wadif1.dds
texture/wadif2.dds
texture/white.tga
waterColor.vert" "$(cd "$packed" && find . -type f | sed 's|^\./||' | LC_ALL=C sort | awk '
    # The menus keep every picture loose: counted, not listed.
    /^menu\/Texture\// { if (!pictures++) print "menu/Texture: pictures"; next } { print }')"

gates packed "$packed"
wait_gates

[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
