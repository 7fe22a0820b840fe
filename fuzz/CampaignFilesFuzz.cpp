// The campaign's map list, the filtered campaign script and the profile's
// single-player settings from random bytes: map names are whole names
// without line ends or trailing blanks; every line the filter passes is a
// known setter with plain arguments and passes the filter again unchanged;
// the progress read from it holds no share outside 0..100;
// settings read and written read back as the same text; a level's
// statistics sum to no negative count.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "FuzzTarget.h"
#include "TWMenu/CampaignFiles.h"
#include "TWMenu/SinglePlayerSettings.h"

HALVO_FUZZ_TARGET(campaign_files)(const uint8_t* data, size_t size)
{
    using namespace tovi::tw;
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const std::string& map : readCampaignMapList(text))
        if (map.empty() || map.find('\n') != std::string::npos || map.back() == ' ' || map.back() == '\r')
            std::abort();

    std::string joined;
    for (const std::string& line : filterCampaignScript(text)) {
        if (line.find_first_of(";\"\r\n\t") != std::string::npos)
            std::abort();
        joined += line + "\n";
    }
    int skipped = -1;
    std::string again;
    for (const std::string& line : filterCampaignScript(joined, &skipped))
        again += line + "\n";
    if (again != joined || skipped != 0)
        std::abort();

    // The file's progress: its shares of bots and CPU, when given, lie within 0..100.
    const CampaignProgress progress = readCampaignProgress(text);
    for (const std::optional<int>& share : {progress.percentageOfBots, progress.percentageOfCpu})
        if (share && (*share < 0 || *share > 100))
            std::abort();

    // A played level's statistics: read, never run; sums never negative.
    const CampaignLevelStatistics stats = readLevelStatistics(text);
    if (stats.shotsFired < 0 || stats.hits < 0 || stats.vehiclesDestroyed < 0)
        std::abort();

    SinglePlayerChoices choices;
    readSinglePlayerSettings(text, choices);
    const std::string written = writeSinglePlayerSettings(choices, choices.savedSkirmishMap);
    SinglePlayerChoices copy;
    if (readSinglePlayerSettings(written, copy) != 0 || writeSinglePlayerSettings(copy, copy.savedSkirmishMap) != written)
        std::abort();
    return 0;
}
