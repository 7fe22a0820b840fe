/*
 * What the program says about itself and keeps beside its process: the
 * version texts, the process-id file and its lock, the date stamp of log
 * names, the working folder of the light tools, the user's data folder.
 *
 *     if (!lockProcessIdFile())
 *         return 1;
 *     writeProcessIdFile(false);
 */
#pragma once

#include <ctime>
#include <string>

namespace tovi::tw {

// "Community Debug v1.6" and "Halvo Community Debug v1.6".
std::string getVersionText();
std::string getFullVersionText();
// "Halvo (Ver: <build date and time>)": window title and log header.
std::string getBuildStamp();

// Creates or replaces "Halvo.pid" in the working folder: "<pid>\n<thread
// id>", or "-1" when the process is ending. False when it cannot be written.
bool writeProcessIdFile(bool ending);
// Locks the process-id file for the process's life; false (an Error) when
// another live process holds it. A lock that cannot be taken is a Warning.
bool lockProcessIdFile();

// "YYYYMMDD_HHMM" of a local time, as log and event-log file names carry it.
std::string fileDateStamp(const std::tm& local);

// The folder that light-map and light-sample writers put in front of their
// output files ("+workingFolder"); empty by default.
std::string& workingFolder();

// The user's data folder ("" when there is none).
std::string getDocumentsFolder();
// Read and write for the owner only (settings files before they are overwritten).
void makeFileWritable(const std::string& path);

} // namespace tovi::tw
