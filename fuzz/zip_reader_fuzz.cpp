// Fuzz target of the zip reader: the bytes as an archive. Whatever ReadDirectory accepts (also the
// entries read before an error) is written out again, and the written archive must read back to
// the same entries and bytes. Read errors are CExceptions; anything else is a fault.
#include "basictools/stlutils/CException.h"
#include "ziptool/src/ZipFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Norvane::zip::ZipFile archive;
    std::istringstream input(std::string(reinterpret_cast<const char*>(data), size));
    try
    {
        archive.ReadDirectory(input);
    }
    catch (const Norvane::CException&)
    {
    }

    std::ostringstream written;
    archive.WriteArchive(written);
    Norvane::zip::ZipFile reread;
    std::istringstream writtenInput(written.str());
    reread.ReadDirectory(writtenInput);
    if (reread.GetDataMap() != archive.GetDataMap())
        std::abort();
    return 0;
}
