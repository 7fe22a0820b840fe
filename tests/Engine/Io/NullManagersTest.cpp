#include <gtest/gtest.h>

#include <string>

#include "Engine/Core/ClassManager.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Io/InputDevice.h"
#include "Engine/IoFile/Win32FileSystem.h"
#include "Engine/IoResource/CacheManager.h"

using namespace tovi::kov2;
using namespace tovi::kov2::io;

namespace {

struct NullClass {
    const char* name;
    ClassFactory factory;
    uint32_t ownIid;
    uint32_t otherIid;
};

const NullClass c_nullClasses[] = {
    {"NullCacheManager", &createClassInstance<NullCacheManager>, ICacheManager::c_iid, IInputDeviceManager::c_iid},
    {"NullInputDeviceManager", &createClassInstance<NullInputDeviceManager>, IInputDeviceManager::c_iid,
     ICacheManager::c_iid},
};

// Any object serves as the outer one the factories refuse.
class Outer : public RefCounted<IBase> {};

} // namespace

TEST(NullManagers, CountingInterfacesAndFactories)
{
    EXPECT_EQ(ICacheManager::c_iid, 0x485d1efeu);
    EXPECT_EQ(NullCacheManager::c_classId, 0x4a07c0feu);
    EXPECT_EQ(IInputDeviceManager::c_iid, 0x547701feu);
    EXPECT_EQ(NullInputDeviceManager::c_classId, 0xb89556fcu);
    for (const NullClass& row : c_nullClasses) {
        SCOPED_TRACE(row.name);
        IBase* object = row.factory(row.ownIid, nullptr);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->queryInterface(row.ownIid), object);
        EXPECT_EQ(object->queryInterface(IBase::c_iid), object);
        EXPECT_EQ(object->queryInterface(row.otherIid), nullptr);
        EXPECT_EQ(object->queryInterface(0), nullptr);
        EXPECT_EQ(object->addRef(), 2);
        EXPECT_EQ(object->release(), 1);
        EXPECT_EQ(object->release(), 0); // freed: the sanitizer sees any later use

        // The wrong interface frees the object made (a leak would fail the run).
        EXPECT_EQ(row.factory(row.otherIid, nullptr), nullptr);
        Outer* outer = new Outer();
        EXPECT_EQ(row.factory(row.ownIid, outer), nullptr);
        EXPECT_EQ(outer->release(), 0);
    }
}

TEST(NullManagers, InputDeviceManagerHoldsNoDevices)
{
    RefPtr<NullInputDeviceManager> manager(new NullInputDeviceManager());
    for (InputDeviceFlags asked : {IDFAll, InputDeviceFlags(63), IDFKeyboard, IDFNone}) {
        InputDeviceFlags devices = asked;
        EXPECT_TRUE(manager->init(devices));
        EXPECT_EQ(devices, asked); // left as the caller asked
        EXPECT_EQ(manager->getDevices(), IDFNone);
        EXPECT_EQ(manager->getInitializedDevices(), IDFNone);
    }
    EXPECT_EQ(manager->getDevice(IDFKeyboard), nullptr);
    EXPECT_EQ(manager->getDevice(IDFMouse), nullptr);
    EXPECT_TRUE(manager->acquire(IDFAll));
    EXPECT_TRUE(manager->acquire(IDFNone));
    EXPECT_TRUE(manager->unacquire(IDFAll));
    manager->update(0.0f);
    manager->update(12.5f);
    EXPECT_EQ(manager->getDevices(), IDFNone);
}

TEST(NullManagers, CacheManagerCachesNothing)
{
    RefPtr<NullCacheManager> cache(new NullCacheManager());
    for (const char* name : {"", "tex1", "Cache/../x"}) {
        EXPECT_EQ(cache->createCacheFile(name), nullptr);
        EXPECT_EQ(cache->openCacheFile(name), nullptr);
        EXPECT_FALSE(cache->cacheFileExists(name));
        cache->deleteCacheFile(name);
    }
    cache->clearCache();
    cache->setFileSystem(nullptr);
    RefPtr<Win32FileSystem> fileSystem(new Win32FileSystem());
    cache->setFileSystem(fileSystem.get());
    EXPECT_EQ(fileSystem->getRefCount(), 1); // neither kept nor counted
}
