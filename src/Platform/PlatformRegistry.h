/*
 * The settings registry's stand-in: one small text file of "NAME=value"
 * lines in the per-user folder, "<documents>/Tidewar Halvo/registry.cfg".
 * It holds the few values the game keeps outside its own folder (the
 * installation language, the locale the game was sold for, whether a patch
 * is available).
 *
 *     std::string language;
 *     if (!readRegistryValue("LANGUAGE", 40, language)) language = "English";
 *
 * The file may be edited by hand or damaged: a line is taken only when its
 * name is 1 to 64 bytes of letters, digits and '_' followed by '=' and a
 * value without control bytes (a CR before the line feed is allowed); every
 * other line is ignored. A later line of the same name wins. Files above
 * 64 KiB and anything but a regular file are not read.
 */
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

namespace tovi::platform {

using RegistryValues = std::map<std::string, std::string>;

// The registry file's path; "" when there is no per-user folder.
std::string registryFilePath();

// The values of a registry text (see above).
RegistryValues parseRegistryText(std::string_view text);
// The text of the values, one "NAME=value\n" line each in name order.
std::string formatRegistryText(const RegistryValues& values);

// The value cut to maxBytes; false when the file or the value is missing.
bool readRegistryValue(const std::string& name, size_t maxBytes, std::string& value);
// Sets one value, keeping the others; the file (mode 0600) is replaced
// whole. False for a name or value the file could not hold, or when it
// cannot be written.
bool writeRegistryValue(const std::string& name, const std::string& value);

} // namespace tovi::platform
