/*
 * Creates one object of every engine and game module and hands them out as a null-terminated
 * array. A table of factory functions fixes the order; the builder calls each factory once and
 * stores the result at the same index. The accessor builds the array on its first call and returns
 * the same pointer from then on. A static initialiser at the end makes that first call before
 * main, unless another file's initialiser has asked earlier.
 */
#include "TWMainNewRend/ModuleArray.h"

namespace tovi::kov2 {

// Each factory is defined with its own module and must match this signature and namespace, or the
// program does not link. The order of these declarations has no effect; the order of the table
// below does.
IModule* createModule_TWMainNewRend();
IModule* createModule_Engine_Core();
IModule* createModule_Engine_Math();
IModule* createModule_Engine_Io();
IModule* createModule_Engine_IoFile();
IModule* createModule_TWMenu();
IModule* createModule_Engine_IoInputDX8();
IModule* createModule_Engine_IoResource();
IModule* createModule_Engine_Rend();
IModule* createModule_Engine_RendPCDX8();
IModule* createModule_Engine_RendNullD();
IModule* createModule_Engine_RendMisc();
IModule* createModule_Engine_RendTexture();
IModule* createModule_Engine_RendTextureBink();
IModule* createModule_Engine_RendWin32();
IModule* createModule_Engine_RendShader();
IModule* createModule_Engine_Geom();
IModule* createModule_Engine_GeomBase();
IModule* createModule_Engine_GeomPatchTerrain();
IModule* createModule_Engine_GeomRoamTerrain();
IModule* createModule_Engine_GeomCollision();
IModule* createModule_Engine_World();
IModule* createModule_Engine_WorldObject();
IModule* createModule_Engine_WorldObjTemplBase();
IModule* createModule_Engine_WorldObjTemplFx();
IModule* createModule_Engine_WorldObjTemplVehicle();
IModule* createModule_Engine_WorldObjTemplNetwork();
IModule* createModule_WorldObjTemplTW();
IModule* createModule_WorldObjTemplSoundTW();
IModule* createModule_Engine_WorldObjTemplLod();
IModule* createModule_Engine_WorldObjTemplPortal();
IModule* createModule_Engine_WorldPhysics();
IModule* createModule_Engine_WorldPlayer();
IModule* createModule_Engine_GeomEmpty();
IModule* createModule_Engine_BoneAnimation();
IModule* createModule_Engine_FxVisual();
IModule* createModule_Engine_ToolObject();
IModule* createModule_Engine_ToolTerrain();
IModule* createModule_Engine_Tool();
IModule* createModule_Engine_ToolRayTracer();
IModule* createModule_Engine_ToolBenchmark();
IModule* createModule_Engine_ToolObjectAssembler();
IModule* createModule_Engine_ToolObjectEditor();
IModule* createModule_Engine_IoNetwork();
IModule* createModule_Engine_IoNetworkProtocolNew();
IModule* createModule_TWMaterialSystem();
IModule* createModule_TWScoreSystem();
IModule* createModule_AI();
IModule* createModule_AITools();
IModule* createModule_TWSpawnSystem();
IModule* createModule_Engine_GameMenu();

namespace {

// Built once, in this fixed order; the entry after the last module is null.
IModule** buildModuleArray()
{
    // One slot more than there are modules, 52 for 51, and static so that the returned pointer
    // stays valid after the call.
    static IModule* modules[c_moduleCount + 1] = {};
    // A new module needs its declaration, its entry here and a higher c_moduleCount. With too many
    // entries the table does not compile; with too few the rest are null pointers, which the loop
    // below would call.
    static IModule* (*const factories[c_moduleCount])() = {
        createModule_TWMainNewRend,
        createModule_Engine_Core,
        createModule_Engine_Math,
        createModule_Engine_Io,
        createModule_Engine_IoFile,
        createModule_TWMenu,
        createModule_Engine_IoInputDX8,
        createModule_Engine_IoResource,
        createModule_Engine_Rend,
        createModule_Engine_RendPCDX8,
        createModule_Engine_RendNullD,
        createModule_Engine_RendMisc,
        createModule_Engine_RendTexture,
        createModule_Engine_RendTextureBink,
        createModule_Engine_RendWin32,
        createModule_Engine_RendShader,
        createModule_Engine_Geom,
        createModule_Engine_GeomBase,
        createModule_Engine_GeomPatchTerrain,
        createModule_Engine_GeomRoamTerrain,
        createModule_Engine_GeomCollision,
        createModule_Engine_World,
        createModule_Engine_WorldObject,
        createModule_Engine_WorldObjTemplBase,
        createModule_Engine_WorldObjTemplFx,
        createModule_Engine_WorldObjTemplVehicle,
        createModule_Engine_WorldObjTemplNetwork,
        createModule_WorldObjTemplTW,
        createModule_WorldObjTemplSoundTW,
        createModule_Engine_WorldObjTemplLod,
        createModule_Engine_WorldObjTemplPortal,
        createModule_Engine_WorldPhysics,
        createModule_Engine_WorldPlayer,
        createModule_Engine_GeomEmpty,
        createModule_Engine_BoneAnimation,
        createModule_Engine_FxVisual,
        createModule_Engine_ToolObject,
        createModule_Engine_ToolTerrain,
        createModule_Engine_Tool,
        createModule_Engine_ToolRayTracer,
        createModule_Engine_ToolBenchmark,
        createModule_Engine_ToolObjectAssembler,
        createModule_Engine_ToolObjectEditor,
        createModule_Engine_IoNetwork,
        createModule_Engine_IoNetworkProtocolNew,
        createModule_TWMaterialSystem,
        createModule_TWScoreSystem,
        createModule_AI,
        createModule_AITools,
        createModule_TWSpawnSystem,
        createModule_Engine_GameMenu,
    };
    // This can run during static initialisation, when globals of other source files may not be
    // constructed yet, so a module's constructor must not rely on them.
    for (int i = 0; i < c_moduleCount; ++i)
        modules[i] = factories[i]();
    // Lets a caller walk the array without knowing the count.
    modules[c_moduleCount] = nullptr;
    return modules;
}

} // namespace

// The function-local static makes the first caller build the array, however early it comes, and
// keeps later calls from creating the modules again. Nothing here deletes them.
IModule** getModuleArray()
{
    static IModule** modules = buildModuleArray();
    return modules;
}

// The array exists from static initialisation on, as the engine expects.
static IModule** const s_moduleArrayAtStart = getModuleArray();

} // namespace tovi::kov2
