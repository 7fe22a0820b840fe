/*
 * A file change callback that forwards to its owner. The file change
 * manager holds a reference to every callback it was given, so an owner
 * registering itself could never be destroyed while a registration stands;
 * it registers this small object instead and detaches it when it goes
 * away. A detached forwarder drops the changes it still receives.
 */
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "Engine/IoFile/IFileChangeManager.h"

namespace tovi::kov2::rend {

class FileChangeForwarder : public RefCounted<IFileChangeCallback> {
public:
    using Target = std::function<void(const std::string& fileName)>;

    explicit FileChangeForwarder(Target target) : m_target(std::move(target)) {}

    void onFileChanged(const std::string& path, int) override
    {
        if (m_target)
            m_target(path);
    }
    void detach() { m_target = nullptr; }

private:
    Target m_target;
};

} // namespace tovi::kov2::rend
