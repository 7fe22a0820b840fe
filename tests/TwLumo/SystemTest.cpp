// The System: the node tree by path, registration, replacing a registered
// object, functions, the log and loading start nodes.
#include <gtest/gtest.h>

#include <string>

#include "LumoTestSupport.h"
#include "TwLumo/Function.h"
#include "TwLumo/MenuFile.h"
#include "TwLumo/NumberData.h"
#include "TwLumo/Pointer.h"
#include "TwLumo/Style.h"

namespace lumotest {

// Counts its onCreate calls.
class CountingFunction : public Function {
public:
    explicit CountingFunction(const char* name) : Function(name) {}
    // The return value decides over the registration: true lets it go on, while the false of
    // RefusingFunction below makes registerObject fail.
    bool onCreate(System*) override
    {
        ++created;
        return true;
    }
    int created = 0;
};

// Refuses to be created.
class RefusingFunction : public Function {
public:
    explicit RefusingFunction(const char* name) : Function(name) {}
    bool onCreate(System*) override { return false; }
};

class LumoSystem : public SystemFixture {};

TEST(LumoSystemArea, IsCentredOnTheOrigin)
{
    // Not initialised and without a fixture, since the area follows from the size alone: x is -800
    // / 2 and y is -600 / 2.
    System system(800, 600);
    const Rect& area = system.getArea();
    EXPECT_EQ(area.x, -400);
    EXPECT_EQ(area.y, -300);
    EXPECT_EQ(area.w, 800);
    EXPECT_EQ(area.h, 600);
    // A System alone has no log stream: logging does nothing.
    system.log("Lumo: Info: %s\r\n", "nowhere");
}

TEST_F(LumoSystem, RegisteredObjectsAreFoundByPath)
{
    auto* start = new Function("StartLanJoin");
    // The path names the folder alone and the object's own name becomes the last component. "Join"
    // and "Lan" do not exist yet and are made on the way.
    ASSERT_EQ(system.registerObject(start, "Join/Lan"), start);
    EXPECT_EQ(system.findObject("Join/Lan/StartLanJoin"), start);
    // Backslashes separate components just as slashes do, but getObjectPath below answers with
    // slashes.
    EXPECT_EQ(system.findObject("Join\\Lan\\StartLanJoin"), start);
    EXPECT_EQ(system.findObject("Join/StartLanJoin"), nullptr);
    EXPECT_EQ(system.findObject("Join/Lan"), nullptr) << "a folder is no object";
    EXPECT_EQ(system.findObject("System"), system.getSystemStyle());

    // The same name twice in one folder: a second leaf, the first is found.
    auto* again = new Function("StartLanJoin");
    // Registering never replaces. The second object is accepted and kept but can't be reached by
    // its path while the first is there; replacing takes reregisterObject.
    ASSERT_EQ(system.registerObject(again, "Join/Lan"), again);
    EXPECT_EQ(system.findObject("Join/Lan/StartLanJoin"), start);

    char path[256];
    ASSERT_TRUE(system.getObjectPath(start, path, sizeof(path)));
    EXPECT_STREQ(path, "Join/Lan/StartLanJoin");
}

TEST_F(LumoSystem, RegistrationsThatFailAreRefusedWithTheirMessages)
{
    // Makes "Join/Lan" name an object, which the case that wants it as a folder needs.
    auto* leaf = new Function("Lan");
    ASSERT_NE(system.registerObject(leaf, "Join"), nullptr);
    // These can live on the stack because a refused registration leaves the object with the
    // caller. One that succeeded would pass it to the System, which destroys it at shutdown.
    Function unnamed;
    Function blocked("Start");
    Function longComponent("Fine");
    Function dots("Fine");
    RefusingFunction refusing("No");
    // One character over the limit of 127 for a component.
    const std::string longFolder(128, 'c');
    struct Case {
        Object* object;
        const char* path;
        const char* message;
    } cases[] = {
        {nullptr, "Join", "Lumo: Error: Cannot register null pointers\r\n"},
        {&unnamed, "Join", "Lumo: Error: Cannot register objects without name\r\n"},
        {&refusing, "Join", "Lumo: Error: register onCreate returned false (No Join)\r\n"},
        // A component that names a leaf cannot become a folder.
        {&blocked, "Join/Lan", "Lumo: Error: Adding named object to nodetree (Start Join/Lan)\r\n"},
        {&longComponent, longFolder.c_str(), "Lumo: Error: Adding named object to nodetree"},
        {&dots, "Join/../Lan", "Lumo: Error: Adding named object to nodetree (Fine Join/../Lan)\r\n"},
    };
    for (const Case& c : cases) {
        // Emptied for each row, so a message left by an earlier row can't satisfy the check.
        system.logLines.clear();
        EXPECT_EQ(system.registerObject(c.object, c.path), nullptr) << c.message;
        EXPECT_TRUE(system.logged(c.message)) << c.message;
    }
    const Case again[] = {
        {nullptr, "Join", "Lumo: Error: Cannot reregister null pointers\r\n"},
        {&unnamed, "Join", "Lumo: Error: Cannot reregister objects without name\r\n"},
        {&refusing, "Join", "Lumo: Error: reRegister onCreate returned false (No Join)\r\n"},
    };
    for (const Case& c : again) {
        system.logLines.clear();
        EXPECT_EQ(system.reregisterObject(c.object, c.path, false), nullptr) << c.message;
        EXPECT_TRUE(system.logged(c.message)) << c.message;
    }
    // Paths over 255 characters or with components over 127 name nothing.
    EXPECT_EQ(system.findObject((std::string(127, 'a') + "/" + std::string(127, 'b') + "/c").c_str()), nullptr);
    EXPECT_FALSE(isPlainPath(std::string(256, 'a').c_str()));
    // The longest path allowed: 127 + 1 + 127 = 255. Empty components, a leading slash and "." are
    // refused below whatever the length.
    EXPECT_TRUE(isPlainPath((std::string(127, 'a') + "/" + std::string(127, 'b')).c_str()));
    EXPECT_FALSE(isPlainPath("a//b"));
    EXPECT_FALSE(isPlainPath("/a"));
    EXPECT_FALSE(isPlainPath("./a"));
}

TEST_F(LumoSystem, ReregisterReplacesEveryReferenceToTheOldObject)
{
    auto* old = new FloatData("Value", 1.0f);
    ASSERT_NE(system.registerObject(old, "Options"), nullptr);
    auto* sum = new AddData();
    sum->setName("Sum");
    // Two fields share the old object, so replacing has to go on after the first match.
    sum->data1 = old;
    sum->data2 = old;
    ASSERT_NE(system.registerObject(sum, "Options"), nullptr);

    auto* replacement = new FloatData("Value", 2.0f);
    // The last argument says what becomes of the old object. With true it is released and null
    // comes back, so null is no sign of failure here. With false the old object is returned.
    EXPECT_EQ(system.reregisterObject(replacement, "Options", true), nullptr) << "the old one is destroyed";
    EXPECT_EQ(system.findObject("Options/Value"), replacement);
    EXPECT_EQ(sum->data1, replacement);
    EXPECT_EQ(sum->data2, replacement);
    // Both operands now read the new value: 2 + 2 = 4.
    EXPECT_FLOAT_EQ(sum->getFloat(&system), 4.0f);

    // Kept for the caller when not released.
    auto* third = new FloatData("Value", 3.0f);
    Object* given = system.reregisterObject(third, "Options", false);
    EXPECT_EQ(given, replacement);
    EXPECT_EQ(sum->data1, third);
    // The returned object carries a reference that is now the caller's to release; without this
    // the instance count would stay one too high. releaseRef wants the address of a RuntimeObject
    // pointer, and an Object** does not convert to that, hence the extra variable.
    Object* slot = given;
    RuntimeObject* instance = slot;
    releaseRef(&instance);
}

TEST_F(LumoSystem, ReregisterWithNothingToReplaceRunsOnCreateOnce)
{
    int before = Function::classDescriptor()->getInstanceCount();
    auto* function = new CountingFunction("Fresh");
    // With nothing under that name the new object itself is returned, not null. The caller must
    // compare the result with what it passed in before releasing it, or it would release the
    // object just registered.
    ASSERT_EQ(system.reregisterObject(function, "Menu", false), function);
    EXPECT_EQ(function->created, 1);
    // The derived class is counted by Function's descriptor, so one more here means that the
    // object was registered and not copied.
    EXPECT_EQ(Function::classDescriptor()->getInstanceCount(), before + 1);
    EXPECT_EQ(system.findObject("Menu/Fresh"), function);
}

TEST_F(LumoSystem, FunctionsAreCalledByPath)
{
    ASSERT_NE(system.registerObject(new Function("Test"), nullptr), nullptr);
    ASSERT_NE(system.registerObject(new FloatData("Number", 1), nullptr), nullptr);
    EXPECT_TRUE(system.callFunction("Test"));
    EXPECT_EQ(system.logLines, std::vector<std::string>{"Lumo: FunctionCall: Test\r\n"});
    // The path is found but leads to data, which can't be called. It fails just as a missing path
    // does, and neither writes to the log.
    EXPECT_FALSE(system.callFunction("Number"));
    EXPECT_FALSE(system.callFunction("Missing"));
    Function unnamed;
    // A function without a name runs and returns true but logs nothing, so the log still has the
    // one line of "Test".
    EXPECT_TRUE(unnamed.call(&system));
    EXPECT_EQ(system.logLines.size(), 1u);
}

TEST_F(LumoSystem, LogCutsLongMessagesAtItsBuffer)
{
    std::string text(2000, 'x');
    system.log("Lumo: Info: %s\r\n", text.c_str());
    ASSERT_EQ(system.logLines.size(), 1u);
    // 1023 characters and the terminator make 1024. The cut takes the end of the message, so its
    // "\r\n" is lost as well.
    EXPECT_EQ(system.logLines[0].size(), 1023u);
    EXPECT_EQ(system.logLines[0].substr(0, 13), "Lumo: Info: x");
}

TEST_F(LumoSystem, FirstLoadedNodeBecomesTheStartNodeAndIsShown)
{
    std::vector<std::string> journal;
    auto* screen = new ProbeNode("Shown", &journal);
    auto* next = new ProbeNode("Next", &journal);
    // Linked so that showing the start node has a chain to go through: each phase reaches both
    // nodes before the next phase begins.
    screen->link(next);
    ASSERT_NE(system.registerObject(screen, nullptr), nullptr);
    ASSERT_NE(system.registerObject(next, nullptr), nullptr);
    // Loaded from the tree; a second load keeps the start node.
    ASSERT_TRUE(system.load("Shown", nullptr));
    ASSERT_TRUE(system.load("Next", nullptr));
    EXPECT_EQ(*system.getStartNode(), screen);
    // Compares the first six entries only, as the second load may add more. The journal has to
    // hold at least six for this range to be valid.
    std::vector<std::string> shows(journal.begin(), journal.begin() + 6);
    EXPECT_EQ(shows, (std::vector<std::string>{"Shown:PreWaitShow", "Next:PreWaitShow", "Shown:PreShow", "Next:PreShow",
                                               "Shown:PostShow", "Next:PostShow"}));
}

TEST_F(LumoSystem, ShutdownDestroysWhatWasRegisteredAndLoaded)
{
    // SystemFixture checks the counts; this fills the tree through a file.
    ASSERT_NE(system.registerObject(new FloatData("Level", 0.5f), "Options"), nullptr);
    auto* screen = new NameNode();
    screen->setName("Screen");
    ASSERT_NE(system.registerObject(screen, nullptr), nullptr);
    // Has no name, so it can't be written as a reference and goes into the file inside the record
    // of "Screen".
    Node* chain = nullptr;
    ASSERT_TRUE(createNode(&system, &chain, Node::classDescriptor()));
    screen->setLink(0, chain);
    Object* slot = screen;
    ASSERT_TRUE(saveObjectFile(&system, &slot));

    // A second System on the same folder starts with an empty tree, so "Screen" has to come from
    // the file just saved.
    halvo::test::RecordingLumoSystem other(folder.path());
    // Still includes the objects of the first System, which keeps running. Coming back to exactly
    // this number shows that the second shutdown destroyed its own objects and left the others.
    int before = ClassDescriptor::totalInstanceCount();
    other.init();
    ASSERT_TRUE(other.load("Screen", nullptr));
    EXPECT_GT(ClassDescriptor::totalInstanceCount(), before);
    other.shutdown();
    EXPECT_EQ(ClassDescriptor::totalInstanceCount(), before);
}

} // namespace lumotest
