/*
 * The console settings of the template module: the free camera's switch and
 * speeds (console object "Game") and how objects use sound scripts ("Sound").
 * Each is one global value; "Game.freeCameraFastSpeed" prints it and
 * "Game.freeCameraFastSpeed 25" sets it.
 */
#pragma once

namespace tovi::kov2::world {

// Whether the free camera may be used; the game also sets it when it hosts.
extern bool enableFreeCamera;
// Movement speeds of the free camera: normal, slow and fast.
extern float freeCameraBaseSpeed;
extern float freeCameraSlowSpeed;
extern float freeCameraFastSpeed;
// While on, an object reloads its template's sound scripts before it makes its sound.
extern bool reloadSoundScript;
// While on, objects make no sound and templates load no sound scripts.
extern bool disableSoundScript;
// The game flag the free cameras' networkables carry to the clients; the
// game start sets it from its start settings.
extern bool replicatedGameFlag;

} // namespace tovi::kov2::world
