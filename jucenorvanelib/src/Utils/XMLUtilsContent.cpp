// The content comparison of XMLUtils.h, by MD5 (Poco's engine).
#include "jucenorvanelib/src/Utils/XMLUtils.h"

#include <Poco/DigestEngine.h>
#include <Poco/MD5Engine.h>

#include <filesystem>
#include <fstream>

namespace Norvane::JuceNorvaneLib {

std::string StreamMd5Hex(std::istream& stream)
{
    Poco::MD5Engine engine;
    char block[8192];
    while (stream)
    {
        stream.read(block, sizeof(block));
        if (stream.gcount() > 0)
            engine.update(block, static_cast<unsigned>(stream.gcount()));
    }
    return Poco::DigestEngine::digestToHex(engine.digest());
}

bool FileHasSameContent(const std::string& path, std::istream& stream, std::uintmax_t size)
{
    if (std::filesystem::file_size(std::filesystem::path(path)) != size)
        return false;
    std::ifstream file(std::filesystem::path(path), std::ios::binary);
    return StreamMd5Hex(file) == StreamMd5Hex(stream);
}

} // namespace Norvane::JuceNorvaneLib
