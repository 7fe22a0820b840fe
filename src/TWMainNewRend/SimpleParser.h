/*
 * SimpleParser: splits a command line of plus-prefixed options into
 * {option id, value} pairs, in command-line order.
 *
 *     SimpleParser parser('+');
 *     parser.addOption(1, "playerName");
 *     std::list<SimpleParser::Option> options;
 *     parser.parseString("+playerName 'Bob Smith' +x 1", options);   // {1, "Bob Smith"}
 *
 * An option is the separator, a registered name and one blank; its value
 * runs to the next white space, or, when it opens with a quote character,
 * to the next double quote (else the next single quote) after it. Names are
 * tried in ascending id order and matched exactly. Every separator starts a
 * candidate, also one inside a value. Unknown names, a quote that is never
 * closed and values over c_maxValueLength characters drop the option.
 *
 * Options marked secret (passwords) never appear in what the parser logs;
 * maskSecrets gives the text with their values replaced by "****".
 */
#pragma once

#include <list>
#include <map>
#include <set>
#include <string>

namespace tovi::tw {

class SimpleParser {
public:
    static constexpr size_t c_maxValueLength = 255;
    static constexpr const char* c_mask = "****";

    struct Option {
        int id;
        std::string value;
        bool operator==(const Option& other) const { return id == other.id && value == other.value; }
    };

    explicit SimpleParser(char separator) : m_separator(separator) {}

    // A second option with an id already present is ignored.
    void addOption(int id, const std::string& name);
    // The option's values are masked in logs and in maskSecrets.
    void markSecret(int id) { m_secrets.insert(id); }
    // Clears out; false when the text holds no separator (nothing parsed).
    bool parseString(const std::string& text, std::list<Option>& out) const;
    // The value of the option's last kept occurrence, without logging;
    // false when it has none.
    bool findLastValue(const std::string& text, int id, std::string& value) const;
    // The text with the value of every secret option replaced by c_mask
    // (a value that is never closed is masked to the end of the text).
    std::string maskSecrets(const std::string& text) const;

private:
    // One candidate option found in the text: the bytes its value covers
    // (quotes included) and the value itself.
    struct Match {
        int id;
        size_t begin;
        size_t end;
        std::string value;
        bool dropped; // unclosed quote or over-long value
    };
    template <class Visit>
    void scan(const std::string& text, Visit visit) const;

    char m_separator;
    std::map<int, std::string> m_options;
    std::set<int> m_secrets;
};

} // namespace tovi::tw
