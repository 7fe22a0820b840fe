// Console bindings and the method registry: declaration, lookup, argument
// and result text forms.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Core/ConsoleMethodRegistry.h"

using namespace tovi::kov2;

namespace {

// The list is built on the first call, which happens while the bindings below are being
// initialised, so it exists before the first of them is added.
ConsoleMethodList& testMethods()
{
    static ConsoleMethodList list;
    return list;
}

// Static bindings.
int g_number = 0;
int g_readOnly = 42;
int g_setOnly = 0;
std::string g_lastText;
std::vector<std::string> g_calls;

// Puts every argument in the result, so a test can see what arrived. std::to_string writes a float
// with six decimals, which turns 2.5 into "2.500000".
std::string joinCall(int a, const std::string& b, float c) { return std::to_string(a) + "|" + b + "|" + std::to_string(c); }

// Bindings take their object name and access from the scope constructed last. Statics of one file
// are initialised from top to bottom, so the order of these lines decides which object a binding
// belongs to.
ConsoleObjectScope s_static("BindTest", c_fullAccess);
// Defaults fill the parameters from the right: two defaults for three parameters leave one
// required argument, so the counts are 1 and 3.
auto s_join = consoleCommand(testMethods(), "join", &joinCall, consoleDefaults(std::string("dflt"), 2.5f));
auto s_number = consoleVariable(testMethods(), "number", &g_number);
auto s_readOnly = consoleReadOnlyProperty(testMethods(), "name", [] { return g_readOnly; });
// There is no getter, so exactly one argument is required.
auto s_setOnly = consoleSetOnlyProperty<int>(testMethods(), "sink", [](int v) { g_setOnly = v; });
auto s_text = consoleCommand(testMethods(), "text", [](const std::string& s) { g_lastText = s; });
auto s_bool = consoleCommand(testMethods(), "flag", [](bool b) { return b; });
auto s_int = consoleCommand(testMethods(), "int", [](int v) { return v; });
auto s_uint = consoleCommand(testMethods(), "uint", [](uint32_t v) { return v; });
// The cast makes the declared result an int, so the character code comes back as digits.
auto s_u8 = consoleCommand(testMethods(), "u8", [](uint8_t v) { return static_cast<int>(v); });
auto s_float = consoleCommand(testMethods(), "float", [](float v) { return v; });
auto s_double = consoleCommand(testMethods(), "double", [](double v) { return v; });
// The dot is part of the member name and does not start another object level.
auto s_dotted = consoleCommand(testMethods(), "geometry.template", [] { return 7; });
// Gives the lookup of "setThing" a method that it must not reach.
auto s_method = consoleCommand(testMethods(), "Thing", [] { g_calls.push_back("method"); });

// Instance bindings on two target classes under one object name.
struct Tank {
    int team = 1;
    int getTeam() const { return team; }
    void setTeam(int t) { team = t; }
    // Keeps both arguments readable in one number: 2 shots with power 5 give 205.
    int fire(int shots, int power) { return shots * 100 + power; }
    int reload() { return 42; }
};
struct Plane {
    int team = 9;
};
// Null means that there is no target. The bindings below ask for these pointers through their
// lambdas when they are looked up or run, so a test can switch targets after the declaration.
Tank* g_tank = nullptr;
Plane* g_plane = nullptr;

// From here on the bindings belong to a target object. They store the scope name with its first
// letter lowered, as "objectTemplate".
ConsoleObjectScope s_tankScope("ObjectTemplate", c_endUserAccess);
auto s_tankTeam = consoleInstanceProperty(testMethods(), "team", [] { return g_tank; }, &Tank::getTeam, &Tank::setTeam);
// The single default belongs to the last parameter, power, so one or two arguments are accepted.
auto s_tankFire = consoleInstanceCommand(testMethods(), "fire", [] { return g_tank; }, &Tank::fire, consoleDefaults(5));
auto s_tankReload = consoleInstanceCommand(testMethods(), "reload", [] { return g_tank; }, &Tank::reload);
auto s_tankName = consoleInstanceReadOnlyProperty(testMethods(), "Name", [] { return g_tank; },
                                                  [](Tank&) { return std::string("tank"); });
// Repeats the object name with another access level. The bindings above keep the level they were
// declared with.
ConsoleObjectScope s_planeScope("ObjectTemplate", c_viewAccess);
// Same object and member name as s_tankTeam. Which of the two a lookup returns depends on the live
// targets and then on the order of registration.
auto s_planeTeam = consoleInstanceVariable(testMethods(), "team", [] { return g_plane; }, &Plane::team);

class ConsoleBindingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The registry is new for each test, but the bindings are static and carry their last
        // parsed arguments from one test into the next.
        registry.registerMethods(testMethods());
        // An earlier test may have left these pointing at a tank or plane that has ended, and a
        // lookup would take that for a live target.
        g_tank = nullptr;
        g_plane = nullptr;
    }

    // Finds and executes as the console does after its checks.
    std::string run(const char* object, const char* member, std::vector<std::string> args = {})
    {
        ConsoleMethod* method = registry.findMethod(object, member);
        EXPECT_NE(method, nullptr) << object << "." << member;
        if (method == nullptr)
            return "<none>";
        // Starts with a text that no test expects, so a call without a result is seen to empty the
        // string and not merely to leave it alone.
        std::string result = "stale";
        method->execute(result, args.data(), static_cast<int>(args.size()));
        return result;
    }

    ConsoleMethodRegistry registry;
};

TEST_F(ConsoleBindingTest, DeclarationFixesNamesKindsCountsAndTypes)
{
    // The argument counts follow from the kind: a read-write property takes 0 to read or 1 to
    // write, a read-only one exactly 0 and a set-only one exactly 1. For methods the minimum is
    // the number of parameters without a default.
    struct Case {
        ConsoleMethod* method;
        const char* object;
        const char* name;
        int kind, access, min, max;
        bool dynamic;
        const char* returnType;
        std::vector<const char*> argumentTypes;
    } cases[] = {
        {&s_join, "BindTest", "join", CMKMethod, 2, 1, 3, false, "std::string", {"int", "std::string", "float"}},
        {&s_number, "BindTest", "number", CMKProperty, 2, 0, 1, false, "int", {"int"}},
        {&s_readOnly, "BindTest", "name", CMKReadOnlyProperty, 2, 0, 0, false, "int", {}},
        {&s_setOnly, "BindTest", "sink", CMKSetOnlyProperty, 2, 1, 1, false, "int", {"int"}},
        {&s_text, "BindTest", "text", CMKMethod, 2, 1, 1, false, "void", {"std::string"}},
        {&s_uint, "BindTest", "uint", CMKMethod, 2, 1, 1, false, "uint", {"uint"}},
        {&s_u8, "BindTest", "u8", CMKMethod, 2, 1, 1, false, "int", {"U8"}},
        {&s_tankTeam, "objectTemplate", "team", CMKProperty, 1, 0, 1, true, "int", {"int"}},
        {&s_tankFire, "objectTemplate", "fire", CMKMethod, 1, 1, 2, true, "int", {"int", "int"}},
        {&s_tankReload, "objectTemplate", "reload", CMKMethod, 1, 0, 0, true, "int", {}},
        {&s_planeTeam, "objectTemplate", "team", CMKProperty, 4, 0, 1, true, "int", {"int"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // These comparisons are exact, so they show the stored spelling: static bindings keep the
        // scope name as written, and instance bindings lower its first letter.
        EXPECT_STREQ(c.method->getObjectName(), c.object);
        EXPECT_STREQ(c.method->getName(), c.name);
        EXPECT_EQ(c.method->getKind(), c.kind);
        EXPECT_EQ(c.method->getAccess(), c.access);
        EXPECT_EQ(c.method->getMinArguments(), c.min);
        EXPECT_EQ(c.method->getMaxArguments(), c.max);
        EXPECT_EQ(c.method->isDynamic(), c.dynamic);
        EXPECT_STREQ(c.method->getReturnType(), c.returnType);
        // Only the listed types are compared. A row with an empty list says nothing about argument
        // types.
        for (size_t i = 0; i < c.argumentTypes.size(); ++i)
            EXPECT_STREQ(c.method->getArgumentType(static_cast<int>(i)), c.argumentTypes[i]);
        EXPECT_EQ(c.method->getMemberObject(), nullptr);
        EXPECT_FALSE(c.method->getReservedFlag());
        EXPECT_EQ(c.method->getReservedRange(), std::make_pair(0, 0));
    }
    // The flag depends on the full spelling of the type name: the short form gives -1.
    EXPECT_EQ(ConsoleMethod::typeNameFlag("std::string"), 0);
    EXPECT_EQ(ConsoleMethod::typeNameFlag("string"), -1);
    // The module list holds the bindings in declaration order.
    EXPECT_EQ(testMethods().methods().front(), &s_join);
    // The list stores the addresses of the static bindings themselves, so they have to outlive it
    // in use.
    EXPECT_EQ(testMethods().methods().back(), &s_planeTeam);
}

TEST_F(ConsoleBindingTest, LookupIgnoresCaseAndResolvesGetAndSetForms)
{
    // Without a live tank the instance bindings would not be found, and the rows that expect one
    // would get null.
    g_tank = new Tank();
    struct Case {
        const char* object;
        const char* member;
        ConsoleMethod* expected;
    } cases[] = {
        {"objecttemplate", "TEAM", &s_tankTeam},
        {"ObjectTemplate", "team", &s_tankTeam},
        {"OBJECTTEMPLATE", "Team", &s_tankTeam},
        {"ObjectTemplate", "getTeam", &s_tankTeam},  // read-write property through "get"
        {"ObjectTemplate", "SETteam", &s_tankTeam},  // and through "set"
        {"ObjectTemplate", "getName", nullptr},      // "get" accepts read-write and set-only only
        {"ObjectTemplate", "setName", &s_tankName},  // "set" reaches a read-only property
        {"BindTest", "getSink", &s_setOnly},
        {"BindTest", "setSink", nullptr},
        {"BindTest", "getJoin", nullptr},            // a method is never reached through the prefixes
        {"BindTest", "setThing", nullptr},
        {"bindtest", "GEOMETRY.Template", &s_dotted},
        {"BindTest", "nothing", nullptr},
        {"BindTes", "tjoin", nullptr},               // object and member stay apart in the key
    };
    for (const Case& c : cases)
        EXPECT_EQ(registry.findMethod(c.object, c.member), c.expected) << c.object << "." << c.member;
    delete g_tank;
}

TEST_F(ConsoleBindingTest, InstanceBindingsAreFoundOnlyWhileTheirTargetExists)
{
    // Both bindings are registered, but neither has a target yet.
    EXPECT_EQ(registry.findMethod("ObjectTemplate", "team"), nullptr);
    Plane plane;
    g_plane = &plane;
    // The first registered binding is inactive; it does not hide the second.
    EXPECT_EQ(registry.findMethod("ObjectTemplate", "team"), &s_planeTeam);
    EXPECT_EQ(run("ObjectTemplate", "team"), "9");
    Tank tank;
    g_tank = &tank;
    // Both active: the one registered first.
    EXPECT_EQ(registry.findMethod("ObjectTemplate", "team"), &s_tankTeam);
    // The write reaches only the binding that was found, so the tank changes to 3 and the plane
    // keeps its 9.
    EXPECT_EQ(run("ObjectTemplate", "team", {"3"}), "");
    EXPECT_EQ(tank.team, 3);
    EXPECT_EQ(plane.team, 9);
    // The missing power comes from the default: 2 * 100 + 5. With an explicit 7 the result is 207.
    EXPECT_EQ(run("ObjectTemplate", "fire", {"2"}), "205");
    EXPECT_EQ(run("ObjectTemplate", "fire", {"2", "7"}), "207");
}

TEST_F(ConsoleBindingTest, ArgumentsAndResultsPassAsText)
{
    // The order of the rows matters, because a binding keeps its last parsed value. "-7" from the
    // second row is what "x" and the overlong number return, and "inf" likewise returns the number
    // of the row before it. For uint, "-1" wraps round to 4294967295. Floats are written with six
    // significant digits, so 123456789 becomes 1.23457e+08.
    struct Case {
        const char* member;
        std::vector<std::string> args;
        const char* expected;
    } cases[] = {
        {"int", {"12abc"}, "12"},
        {"int", {"  -7"}, "-7"},
        {"int", {"x"}, "-7"},            // does not parse: the holder keeps its last value
        {"int", {"99999999999"}, "-7"},  // out of range: likewise
        {"flag", {"1"}, "1"},
        {"flag", {"0"}, "0"},
        {"flag", {"true"}, "0"},         // words do not parse
        {"flag", {"2"}, "0"},
        {"uint", {"4294967295"}, "4294967295"},
        {"uint", {"-1"}, "4294967295"},
        {"u8", {"1"}, "49"},             // one character, its code
        {"float", {"0.25"}, "0.25"},
        {"float", {"1e3x"}, "1000"},
        {"float", {"123456789"}, "1.23457e+08"},
        {"float", {"inf"}, "1.23457e+08"},
        {"float", {"0x10"}, "0"},        // "0" then stop: no hexadecimal
        {"double", {"-2.5"}, "-2.5"},
        {"join", {"4"}, "4|dflt|2.500000"},              // defaults of the declaration
        {"join", {"4", "a b \"c"}, "4|a b \"c|2.500000"}, // strings arrive unparsed
        {"join", {"4", "x", "1"}, "4|x|1.000000"},
        {"number", {"5"}, ""},           // a property set has no result
        {"number", {}, "5"},
        {"name", {}, "42"},
        {"sink", {"8"}, ""},
        {"text", {" spaced "}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run("BindTest", c.member, c.args), c.expected) << c.member << " " << (c.args.empty() ? "" : c.args[0]);
    // Setters return an empty text, so their effect is checked in the variables they write.
    EXPECT_EQ(g_number, 5);
    EXPECT_EQ(g_setOnly, 8);
    EXPECT_EQ(g_lastText, " spaced ");
    EXPECT_FALSE(s_text.hasResult());
    // hasResult describes the binding and not a single call: a property counts as having a result
    // although setting it returns an empty text.
    EXPECT_TRUE(s_number.hasResult());
}

TEST_F(ConsoleBindingTest, RegistryKeepsRegistrationOrderAndNeverUnregisters)
{
    // The registry was filled from this one list, so equal sizes mean that no binding was dropped,
    // not even the second "team".
    ASSERT_EQ(registry.getMethodList().size(), testMethods().methods().size());
    EXPECT_EQ(registry.getMethodList().front(), &s_join);
    // The call reports false and changes nothing: lookup and list size stay as they were.
    EXPECT_FALSE(registry.unregisterMethods(testMethods()));
    EXPECT_EQ(registry.findMethod("BindTest", "join"), &s_join);
    EXPECT_EQ(registry.getMethodList().size(), testMethods().methods().size());
}

TEST_F(ConsoleBindingTest, TypeAliasesKeepTheFirstEntry)
{
    // A type without an alias resolves to its own name.
    EXPECT_EQ(registry.resolveTypeAlias("std::string"), "std::string");
    EXPECT_TRUE(registry.addTypeAlias("std::string", "string"));
    // The second alias is refused, so "string" stays in use.
    EXPECT_FALSE(registry.addTypeAlias("std::string", "text"));
    EXPECT_EQ(registry.resolveTypeAlias("std::string"), "string");
    EXPECT_EQ(registry.resolveTypeAlias("STD::STRING"), "STD::STRING"); // type names compare exactly
}

TEST(ConsoleObjectScopeTest, InstanceNamesLowerTheFirstLetterOnly)
{
    ConsoleObjectScope scope("DebugObject", c_viewAccess);
    // Constructing a scope makes it the current one at once. The plain name keeps its spelling,
    // and only the lowered form differs.
    EXPECT_STREQ(ConsoleObjectScope::currentName(), "DebugObject");
    EXPECT_STREQ(ConsoleObjectScope::currentLowerName(), "debugObject");
    EXPECT_EQ(ConsoleObjectScope::currentAccess(), c_viewAccess);
    ConsoleObjectScope longScope("AVeryLongConsoleObjectNameOfFortyCharacters", 1);
    // The lowered name is cut to 31 characters, so longer object names lose their end.
    EXPECT_EQ(std::strlen(ConsoleObjectScope::currentLowerName()), 31u);
}

} // namespace
