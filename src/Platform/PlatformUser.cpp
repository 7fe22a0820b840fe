/*
 * Describes the user and the machine from environment variables and the host name, checking each
 * value before use. Unusable input gives an empty string, false or a default id. The locale lookup
 * cuts its text down to language and territory, then takes the first table row that fits.
 */
#include "Platform/PlatformUser.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace tovi::platform {

namespace {

constexpr uint32_t c_defaultLocaleId = 1033;
constexpr size_t c_maxComputerName = 15;

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

bool isNameByte(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

struct LocaleEntry {
    const char* language;
    const char* territory; // null: any
    uint32_t id;
};

// Territory-specific rows come before the row of their language.
const LocaleEntry c_locales[] = {
    {"zh", "TW", 1028}, {"zh", "HK", 3076}, {"zh", nullptr, 2052}, {"pt", "BR", 1046}, {"pt", nullptr, 2070},
    {"en", "GB", 2057}, {"en", nullptr, 1033}, {"de", nullptr, 1031}, {"fr", nullptr, 1036},
    {"it", nullptr, 1040}, {"es", nullptr, 1034}, {"ja", nullptr, 1041}, {"ko", nullptr, 1042},
    {"nl", nullptr, 1043}, {"ru", nullptr, 1049}, {"pl", nullptr, 1045}, {"sv", nullptr, 1053},
    {"da", nullptr, 1030}, {"fi", nullptr, 1035}, {"nb", nullptr, 1044}, {"no", nullptr, 1044},
    {"cs", nullptr, 1029}, {"hu", nullptr, 1038}, {"tr", nullptr, 1055}, {"el", nullptr, 1032},
};

} // namespace

std::string documentsFolder()
{
    std::string data = environment("XDG_DATA_HOME");
    if (!data.empty() && data.front() == '/') {
        // Stops at one character, so a path made only of slashes stays "/" and does not become
        // empty.
        while (data.size() > 1 && data.back() == '/')
            data.pop_back();
        return data;
    }
    std::string home = environment("HOME");
    if (home.empty() || home.front() != '/')
        return std::string();
    while (home.size() > 1 && home.back() == '/')
        home.pop_back();
    // A HOME of "/" is dropped here, giving "/.local/share" with a single leading slash.
    return (home == "/" ? std::string() : home) + "/.local/share";
}

bool computerName(std::string& name)
{
    char buffer[256] = {};
    // One byte less than the buffer is offered, so the zeroed last byte ends even a name that was
    // cut off.
    if (::gethostname(buffer, sizeof buffer - 1) != 0)
        return false;
    std::string host(buffer, strnlen(buffer, sizeof buffer));
    std::string label = host.substr(0, host.find('.'));
    if (label.empty() || label.size() > c_maxComputerName)
        return false;
    for (char c : label)
        if (!isNameByte(c))
            return false;
    name = label;
    return true;
}

// "pt_BR.UTF-8" is cut at the dot to "pt_BR" and split into "pt" and "BR", which fits the row for
// 1046; "pt_PT" passes that row by and takes the general one, 2070. The comparison is
// case-sensitive. "C" fits no row and gives 1033.
uint32_t localeIdFromName(const std::string& locale)
{
    // language[_territory][.codeset][@modifier]
    size_t end = locale.find_first_of(".@");
    std::string base = locale.substr(0, end);
    size_t underscore = base.find('_');
    std::string language = base.substr(0, underscore);
    std::string territory = underscore == std::string::npos ? std::string() : base.substr(underscore + 1);
    for (const LocaleEntry& entry : c_locales) {
        if (language != entry.language)
            continue;
        if (entry.territory == nullptr || territory == entry.territory)
            return entry.id;
    }
    return c_defaultLocaleId;
}

uint32_t userLocaleId()
{
    // The first non-empty variable decides, even when its language is not in the table; later ones
    // are then not read.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        std::string value = environment(name);
        if (!value.empty())
            return localeIdFromName(value);
    }
    return c_defaultLocaleId;
}

} // namespace tovi::platform
