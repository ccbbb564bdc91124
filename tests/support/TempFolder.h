/*
 * Ties a scratch directory's lifetime to an object: the constructor claims an unused name, the
 * destructor deletes the tree.
 */
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

namespace chase::testing {

// A fresh empty folder under the system's temporary folder, removed with everything in it.
class TempFolder {
public:
    explicit TempFolder(const std::string& prefix = "chase-test")
    {
        static int counter = 0;
        // False means the folder already exists, so the next number is tried; other failures
        // throw.
        do {
            m_Path = std::filesystem::temp_directory_path() /
                     (prefix + "-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
        } while (!std::filesystem::create_directory(m_Path));
    }
    ~TempFolder()
    {
        std::error_code error;
        // Without owner access, which a test may have removed, the entries could not be deleted.
        // Errors are dropped because a destructor must not throw.
        std::filesystem::permissions(m_Path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     error);
        std::filesystem::remove_all(m_Path, error);
    }
    // A copy's destructor would delete the folder still in use by the other.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return m_Path; }

private:
    std::filesystem::path m_Path;
};

} // namespace chase::testing
