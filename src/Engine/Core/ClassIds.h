/*
 * The class and interface ids that more than one place names: each is
 * written here once, and the class or interface that owns an id, the
 * singleton tables, the start-up defaults and the code that asks an object
 * for an interface or a template for its class all use the constant. An id
 * that only its own class names stays with that class.
 *
 *     static constexpr uint32_t c_classId = c_classIdObjectManager;    // in ObjectManager
 *     classManager->setDefaultClass(world::c_iidObject, ...);         // at start-up
 */
#pragma once

#include <cstdint>

namespace tovi::kov2 {

constexpr uint32_t c_classIdMemoryStream = 0x80619afd;
// The in-game object editor with edit modes ("tovi.kov2.tool.ObjectEditor"),
// which the program's tool manager makes at start-up.
constexpr uint32_t c_classIdObjectEditor = 241001;
// The object assembler ("tovi.kov2.tool.ObjectAssembler"), made there too.
constexpr uint32_t c_classIdObjectAssembler = 341801;
// The device input manager start-up picks for a process that draws.
constexpr uint32_t c_classIdInputDeviceManager = 0x072ed200;
// The light-map ray tracer of the tools (the "RayTracer" singleton).
constexpr uint32_t c_classIdRayTracer = 1819919101;

namespace world {

// Interfaces.
constexpr uint32_t c_iidObject = 50040;
constexpr uint32_t c_iidPhysicsSystem = 50130;
constexpr uint32_t c_iidPhysicsNode = 50210;
constexpr uint32_t c_iidResponsePhysics = 50220;
constexpr uint32_t c_iidPhysicsNodeManager = 50240;
constexpr uint32_t c_iidResponsePhysicsManager = 50270;
constexpr uint32_t c_iidSpawnPointManager = 50310;
constexpr uint32_t c_iidPlayerControlObject = 50373;
constexpr uint32_t c_iidDecalEmitter = 50500;
constexpr uint32_t c_iidDecalManager = 50501;
constexpr uint32_t c_iidNetworkable = 0x58165FFE;
constexpr uint32_t c_iidNetworkableInfoManager = 0x8e29a2fd;
constexpr uint32_t c_iidGeometry = 0x492FE0FE;
constexpr uint32_t c_iidStandardMeshInstance = 0x282B76FF;
// A geometry that follows a skeleton (the animated mesh instance).
constexpr uint32_t c_iidSkinnedGeometry = 0x1F246123;
constexpr uint32_t c_iidGeometryPriority = 0x499309FE;
// Two interfaces that share one id: an object's owner mark and a
// networkable's client side are never asked of the same object.
constexpr uint32_t c_iidObjectOwnership = 0x57F7B4D2;
constexpr uint32_t c_iidNetworkablePredictor = 0x57F7B4D2;
// The network game: the game server and the game client both answer it.
constexpr uint32_t c_iidNetworkGame = 120003;

// Classes of the world's managers and of the game's objects the engine makes.
constexpr uint32_t c_classIdObject = 50041;
constexpr uint32_t c_classIdPlayerObject = 50061;
constexpr uint32_t c_classIdObjectManager = 50012;
constexpr uint32_t c_classIdObjectTemplateManager = 50031;
constexpr uint32_t c_classIdPlayerManager = 50036;
constexpr uint32_t c_classIdObjectDrawer = 50045;
constexpr uint32_t c_classIdPhysicsSystem = 50131;
constexpr uint32_t c_classIdPhysicsNodeManager = 50241;
constexpr uint32_t c_classIdResponsePhysicsManager = 50271;
constexpr uint32_t c_classIdSpawnPointManager = 50311;
// The game's spawn point manager, which start-up puts in the engine's place.
constexpr uint32_t c_classIdGameSpawnPointManager = 50312;
constexpr uint32_t c_classIdMaterialManager = 50351;
constexpr uint32_t c_classIdDecalManager = 50503;
constexpr uint32_t c_classIdGameServer = 121002;
constexpr uint32_t c_classIdControlPointNetworkable = 39010;
constexpr uint32_t c_classIdObjectiveNetworkable = 39012;
// A level-of-detail selector's class (not registered; compared through
// getClassId). Objects of the template class with the same id carry the
// geometry of what sits below them.
constexpr uint32_t c_classIdDistCompareLodSelector = 38065;

// Template classes.
constexpr uint32_t c_templateClassCamera = 38002;
constexpr uint32_t c_templateClassEffectBundle = 38004;
constexpr uint32_t c_templateClassEmitter = 38005;
constexpr uint32_t c_templateClassEngine = 38006;
constexpr uint32_t c_templateClassFloatingBundle = 38008;
constexpr uint32_t c_templateClassRotationalBundle = 38013;
constexpr uint32_t c_templateClassSpring = 38017;
constexpr uint32_t c_templateClassWing = 38019;
constexpr uint32_t c_templateClassSpawnPoint = 38026;
constexpr uint32_t c_templateClassFireArms = 38036;
constexpr uint32_t c_templateClassKit = 38038;
constexpr uint32_t c_templateClassHandFireArms = 38039;
constexpr uint32_t c_templateClassFireArmsBundle = 38041;
constexpr uint32_t c_templateClassFlag = 38042;
constexpr uint32_t c_templateClassGameSpawnPoint = 38045;
constexpr uint32_t c_templateClassObjectSpawner = 38049;
constexpr uint32_t c_templateClassSupplyDepot = 38052;
constexpr uint32_t c_templateClassControlPoint = 38053;
constexpr uint32_t c_templateClassLodObject = 38055;
constexpr uint32_t c_templateClassLandingGear = 38062;
constexpr uint32_t c_templateClassObstacle = 38063;
constexpr uint32_t c_templateClassPlayerControlObject = 50370;

} // namespace world

namespace geom {

// The base geometry interface, answered beside the geometry instance's.
constexpr uint32_t c_iidGeometryBase = 0xADCBF4FC;
constexpr uint32_t c_classIdHeightMap = 0x8b039bfd;
constexpr uint32_t c_classIdTerrainNull = 0x173be5ff;
// The skinned mesh template.
constexpr uint32_t c_classIdAnimatedMesh = 0x870CA650;

} // namespace geom

namespace rend {

constexpr uint32_t c_classIdNullDRenderer = 47519321;
constexpr uint32_t c_classIdRenderView = 184730624;
constexpr uint32_t c_classIdTextureManager = 510003;
// Texture file handlers; start-up adds films, cube maps, Targa and DDS.
constexpr uint32_t c_classIdTextureHandlerTarga = 510004;
constexpr uint32_t c_classIdTextureHandlerDDS = 510005;
constexpr uint32_t c_classIdTextureHandlerBMP = 510006;
constexpr uint32_t c_classIdTextureHandlerCube = 510007;
constexpr uint32_t c_classIdTextureHandlerBink = 510008;
constexpr uint32_t c_classIdTextureHandlerRTX = 0x636A6AFE;
constexpr uint32_t c_classIdTextureConverter = 510012;
constexpr uint32_t c_classIdMemTexture2D = 510013;
constexpr uint32_t c_classIdMemTexture3D = 0x4E01C2FE;
constexpr uint32_t c_classIdScaleFilterAverageMipmap = 0xCD3279FB;
constexpr uint32_t c_classIdShaderManager = 1182517246;
constexpr uint32_t c_classIdShaderHandler = 1182517247;

} // namespace rend

namespace fx {

// The renderer's bitmap font (interface fx::IFont).
constexpr uint32_t c_classIdFont = 81003;

} // namespace fx

namespace tool {

// The terrain editor's road map (tool::IRoadMap), a cell map of the
// pathfinding code above the engine.
constexpr uint32_t c_classIdRoadMap = 0x7e1a52c4;

} // namespace tool

} // namespace tovi::kov2
