// Helpers shared by the XML tests: a temporary folder, whole-file reading and writing, and the
// message of a thrown CException without its "(file:line)" suffix.
#pragma once

#include "basictools/stlutils/CException.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace xmltest {

class TempFolder
{
public:
    TempFolder()
    {
        std::random_device random;
        mPath = std::filesystem::temp_directory_path() / ("kestrel_xml_" + std::to_string(random()));
        std::filesystem::create_directories(mPath);
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(mPath, ignored);
    }
    std::string File(const std::string& name) const { return (mPath / name).string(); }
    const std::filesystem::path& Path() const { return mPath; }

private:
    std::filesystem::path mPath;
};

inline void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

template <typename Function>
std::string CExceptionMessage(Function&& function)
{
    try
    {
        function();
    }
    catch (const Norvane::CException& error)
    {
        const std::string what = error.what();
        const size_t suffix = what.rfind('(');
        EXPECT_EQ(what.back(), ')') << what;
        return suffix == std::string::npos ? what : what.substr(0, suffix);
    }
    ADD_FAILURE() << "no CException thrown";
    return {};
}

} // namespace xmltest
