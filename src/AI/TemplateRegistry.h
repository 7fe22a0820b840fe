/*
 * What the four AI template managers share: templates by name (compared
 * byte-wise), the active template that property commands change, and the
 * console script file each template was made in, so that the editor tools
 * can save the templates a level uses.
 */
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Engine/Core/DebugMessage.h"

namespace tovi::tw::AI {

// The console script file running now; empty for a typed command.
std::string currentScriptFile();

template <class T>
class TemplateRegistry {
public:
    T* find(const std::string& name) const
    {
        auto found = m_templates.find(name);
        return found != m_templates.end() ? found->second.get() : nullptr;
    }

    // Enters the template under its name, makes it active and records the
    // running script file. The name must be new.
    T* insert(const std::string& name, std::unique_ptr<T> item)
    {
        T* stored = item.get();
        m_templates.emplace(name, std::move(item));
        m_active = stored;
        std::string file = currentScriptFile();
        if (!file.empty())
            m_files[stored] = file;
        return stored;
    }

    // An unknown name leaves none active and logs the Warning
    // "Error: <noun> '<name>' doesn't exists".
    void setActive(const std::string& name, const char* source, const char* noun)
    {
        m_active = find(name);
        if (m_active == nullptr)
            kov2::DebugMessage(kov2::DTWarning, source, __LINE__)
                << "Error: " << noun << " '" << name << "' doesn't exists";
    }
    void clearActive() { m_active = nullptr; }
    T* getActive() const { return m_active; }
    std::string getActiveName() const
    {
        for (const auto& [name, item] : m_templates) {
            if (item.get() == m_active)
                return name;
        }
        return std::string();
    }

    // Appends each distinct file once, in sorted order.
    void getFiles(std::vector<std::string>& list) const
    {
        std::set<std::string> files;
        for (const auto& entry : m_files)
            files.insert(entry.second);
        list.insert(list.end(), files.begin(), files.end());
    }

    void clear()
    {
        m_active = nullptr;
        m_files.clear();
        m_templates.clear();
    }

private:
    std::map<std::string, std::unique_ptr<T>> m_templates;
    T* m_active = nullptr;
    std::map<const T*, std::string> m_files;
};

} // namespace tovi::tw::AI
