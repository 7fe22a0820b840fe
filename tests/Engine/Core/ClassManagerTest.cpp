/*
 * Runs the class manager against small counted objects. A test hands lists of classes and
 * singletons to a module, the manager registers them, and the test then creates objects by id,
 * name or default and asks which() to learn whose factory ran. A shared count of live objects has
 * to be zero once the fixture has released its manager, so a forgotten reference fails the test
 * that left it. Singletons arrive in global slots, which the fixture clears again. The holder
 * tests at the end need no manager.
 */
#include <gtest/gtest.h>

#include <functional>

#include "Engine/Core/ClassManager.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/IModule.h"
#include "Engine/Core/RefPtr.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using halvo::test::MessageCapture;

namespace {

// The protected destructor keeps delete off interface pointers, so release() is the way to give
// one up.
class IThing : public IBase {
public:
    static constexpr uint32_t c_iid = 0x7000;
    virtual int which() = 0;

protected:
    ~IThing() = default;
};

// Thing does not implement this interface, so asking a working factory for its id has to fail at
// the interface query.
class IOther : public IBase {
public:
    static constexpr uint32_t c_iid = 0x7001;

protected:
    ~IOther() = default;
};

// Shared by Thing of every N, so it counts all live test objects together.
int g_alive = 0;

// N comes back from which(), which tells the classes apart when only an interface pointer is at
// hand.
template <int N>
class Thing : public RefCounted<IThing> {
public:
    Thing() { ++g_alive; }
    ~Thing() override { --g_alive; }
    int which() override { return N; }
};

// A module built from lists given by the test.
class TestModule : public Module {
public:
    TestModule(std::vector<ClassInfo> classes, std::vector<SingletonInfo> singletons)
        : Module("Test"), m_classes(std::move(classes)), m_singletons(std::move(singletons))
    {
    }
    // Appends to out and copies from the stored list, so the same module can be registered again
    // and offers the same entries.
    void getClasses(std::vector<ClassInfo>& out) override { out.insert(out.end(), m_classes.begin(), m_classes.end()); }
    void getSingletons(std::vector<SingletonInfo>& out) override
    {
        out.insert(out.end(), m_singletons.begin(), m_singletons.end());
    }

private:
    std::vector<ClassInfo> m_classes;
    std::vector<SingletonInfo> m_singletons;
};

// The addresses of these go into SingletonInfo, and the manager writes the created object through
// them.
IBase* g_singletonA = nullptr;
IBase* g_singletonB = nullptr;

struct Registry : ::testing::Test {
    MessageCapture capture;
    // Members are built in order, so the capture is in place before the manager exists.
    ClassManager* manager = new ClassManager();
    void TearDown() override
    {
        // This has to come before the count check: the manager still holds the singletons it
        // created, as in the byte-order test, which ends with one object alive.
        manager->release();
        EXPECT_EQ(g_alive, 0);
        g_singletonA = g_singletonB = nullptr;
    }
    void add(std::vector<ClassInfo> classes, std::vector<SingletonInfo> singletons = {})
    {
        TestModule* m = new TestModule(std::move(classes), std::move(singletons));
        manager->registerModule(m);
        // Gives up the creator's reference. The one taken by registerModule keeps the module
        // alive.
        m->release();
    }
    // Returns the N of the class that was created, or -1 if there was no object. The object is
    // released again, so a call leaves g_alive as it was.
    int create(uint32_t id)
    {
        IBase* b = manager->createInstance(id, IThing::c_iid, nullptr);
        if (b == nullptr)
            return -1;
        int n = static_cast<IThing*>(b)->which();
        b->release();
        return n;
    }
};

} // namespace

TEST_F(Registry, DuplicateIdOrNameIsReportedAndTheFirstStays)
{
    // Three refused entries give four errors: the second clashes by id, the third by name in
    // another case, and the fourth by both, with the id reported first.
    add({{10, "tovi.kov2.io.FileManager.Standard", createClassInstance<Thing<1>>},
         {10, "tovi.kov2.test.Second", createClassInstance<Thing<2>>},
         {11, "TOVI.KOV2.IO.FILEMANAGER.STANDARD", createClassInstance<Thing<3>>},
         {10, "tovi.kov2.io.filemanager.standard", createClassInstance<Thing<4>>}});
    EXPECT_EQ(capture.texts(DTError),
              (std::vector<std::string>{"Duplicate registration of class id 10",
                                        "Duplicate registration of class name \"TOVI.KOV2.IO.FILEMANAGER.STANDARD\"",
                                        "Duplicate registration of class id 10",
                                        "Duplicate registration of class name \"tovi.kov2.io.filemanager.standard\""}));
    EXPECT_EQ(create(10), 1);
    // A refused entry leaves nothing behind: id 11 was free but its name was taken, and below, the
    // name "tovi.kov2.test.Second" was free but its id was taken.
    EXPECT_EQ(create(11), -1);
    uint32_t id = 0;
    EXPECT_FALSE(manager->getClassId("tovi.kov2.test.Second", id));
    IBase* b = manager->createInstanceByName("TOVI.KOV2.IO.FILEMANAGER.STANDARD", IThing::c_iid, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(static_cast<IThing*>(b)->which(), 1);
    b->release();
}

TEST_F(Registry, FactoriesRefuseOuterAndUnknownInterfaces)
{
    add({{20, "a", createClassInstance<Thing<1>>}});
    IBase* outer = manager->createInstance(20, IBase::c_iid, nullptr);
    ASSERT_NE(outer, nullptr);
    // Class and interface would fit here. The outer object alone makes the factory refuse.
    EXPECT_EQ(manager->createInstance(20, IThing::c_iid, outer), nullptr);
    EXPECT_EQ(manager->createInstance(20, IOther::c_iid, nullptr), nullptr); // released, not leaked
    // The one object left is outer, so neither refused call kept an instance alive.
    EXPECT_EQ(g_alive, 1);
    outer->release();
    EXPECT_EQ(manager->createInstance(999, IThing::c_iid, nullptr), nullptr);
    EXPECT_EQ(manager->createInstanceByName("nope", IThing::c_iid, nullptr), nullptr);
}

TEST_F(Registry, DefaultClasses)
{
    add({{30, "a", createClassInstance<Thing<1>>}, {31, "b", createClassInstance<Thing<2>>}});
    // 77 is a marker that shows a failed lookup leaves the output argument untouched.
    uint32_t id = 77;
    EXPECT_FALSE(manager->getDefaultClass(IThing::c_iid, id));
    EXPECT_EQ(id, 77u);
    EXPECT_EQ(manager->createDefaultInstance(IThing::c_iid, nullptr), nullptr);
    manager->setDefaultClass(IThing::c_iid, 30);
    // A second default for the same interface replaces the first, so class 31 is used and which()
    // gives 2.
    manager->setDefaultClass(IThing::c_iid, 31);
    IBase* b = manager->createDefaultInstance(IThing::c_iid, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(static_cast<IThing*>(b)->which(), 2);
    b->release();
}

TEST_F(Registry, SingletonsCreatedInByteOrderWithMessages)
{
    // The two names differ only in case and still count as two singletons. The unknown class id is
    // accepted here and fails only at creation. Read as a signed number, 0xfffffffe is the -2 in
    // the messages.
    add({{40, "tovi.kov2.test.A", createClassInstance<Thing<1>>}, {41, "tovi.kov2.test.B", createClassInstance<Thing<2>>}},
        {{"b", &g_singletonB, IThing::c_iid, 40}, {"B", &g_singletonA, IThing::c_iid, 0xfffffffe}});
    EXPECT_TRUE(capture.contains(DTDebug, "Singleton \"b\" in added (default class: \"tovi.kov2.test.A\")"));
    EXPECT_TRUE(capture.contains(DTDebug, "Singleton \"B\" in added (default class: \"Unknown ID -2\")"));
    EXPECT_FALSE(manager->setSingletonClass("HEIGHTMAP", 41));
    capture.clear();
    manager->createSingletons();
    // "B" sorts before "b" byte-wise.
    ASSERT_EQ(capture.messages().size(), 2u);
    // "B" was declared second but is handled first, and its failure does not stop "b" from being
    // created.
    EXPECT_EQ(capture.messages()[0].text, "Error creating singleton \"B\" using class \"Unknown ID -2\"");
    EXPECT_EQ(capture.messages()[0].type, DTWarning);
    EXPECT_EQ(capture.messages()[1].text, "Singleton \"b\" was created using class: \"tovi.kov2.test.A\")");
    EXPECT_EQ(g_singletonA, nullptr);
    ASSERT_NE(g_singletonB, nullptr);
    EXPECT_EQ(static_cast<IThing*>(g_singletonB)->which(), 1);

    // After creation, a new class replaces the object at once.
    EXPECT_TRUE(manager->setSingletonClass("b", 41));
    ASSERT_NE(g_singletonB, nullptr);
    EXPECT_EQ(static_cast<IThing*>(g_singletonB)->which(), 2);
    // One object alive means that the replaced Thing<1> has been released.
    EXPECT_EQ(g_alive, 1);
}

TEST_F(Registry, LaterSingletonDeclarationWins)
{
    add({{50, "x", createClassInstance<Thing<1>>}, {51, "y", createClassInstance<Thing<2>>}},
        {{"Same", &g_singletonA, IThing::c_iid, 50}});
    // Unlike a duplicate class, a repeated singleton name is reported and still takes over, with
    // its own slot and class. The slot of the first declaration stays null.
    add({}, {{"Same", &g_singletonB, IThing::c_iid, 51}});
    EXPECT_TRUE(capture.contains(DTError, "Singleton \"Same\" allready exists in another module!"));
    EXPECT_TRUE(manager->setSingletonClass("Same", 51)); // before creation: only the class changes
    EXPECT_EQ(g_alive, 0);
    manager->createSingletons();
    EXPECT_EQ(g_singletonA, nullptr);
    ASSERT_NE(g_singletonB, nullptr);
    EXPECT_EQ(static_cast<IThing*>(g_singletonB)->which(), 2);
}

TEST_F(Registry, ModulesAreCountedAndUnregistered)
{
    TestModule* m = new TestModule({{60, "z", createClassInstance<Thing<1>>}}, {});
    manager->registerModule(m);
    manager->registerModule(m); // twice: duplicates reported, first kept
    // One reference belongs to the test and one to each of the two registrations. unregisterModule
    // gives back a single one, which leaves 2.
    EXPECT_EQ(m->getRefCount(), 3);
    EXPECT_TRUE(capture.contains(DTError, "Duplicate registration of class id 60"));
    manager->unregisterModule(m);
    EXPECT_EQ(m->getRefCount(), 2);
    TestModule* never = new TestModule({}, {});
    // A module that was not registered has to keep its count, or the release below would come too
    // late.
    manager->unregisterModule(never);
    EXPECT_EQ(never->getRefCount(), 1);
    never->release();
    EXPECT_EQ(create(60), 1); // classes stay registered
    m->release();
}

TEST(Holders, InterfacePtrAndRefPtrBalanceReferences)
{
    InterfacePtr<IThing> empty;
    EXPECT_EQ(empty.release(), 0);
    {
        Thing<5>* t = new Thing<5>();
        InterfacePtr<IThing> held;
        // assign takes over the reference from new without adding one: the count is 1, addRef
        // makes it 2, and release returns the 1 that is left.
        held.assign(t);
        t->addRef();
        EXPECT_EQ(held.release(), 1);
        // The RefPtr takes over that remaining reference, while copying it into b adds one for as
        // long as b lives.
        RefPtr<Thing<5>> a(t);
        {
            RefPtr<Thing<5>> b(a);
            EXPECT_EQ(t->getRefCount(), 2);
        }
        EXPECT_EQ(t->getRefCount(), 1);
        // reset drops the first object, which is destroyed, so only the new one is counted.
        a.reset(new Thing<5>());
        EXPECT_EQ(g_alive, 1);
    }
    EXPECT_EQ(g_alive, 0);
}

TEST(Holders, ModuleAnswersBothModuleIds)
{
    Module* m = new Module("M");
    // Both ids lead to the same pointer, so a caller may ask under either.
    EXPECT_EQ(m->queryInterface(40000), m->queryInterface(40003));
    EXPECT_NE(m->queryInterface(1), nullptr);
    EXPECT_EQ(m->queryInterface(40004), nullptr);
    m->release();
}
