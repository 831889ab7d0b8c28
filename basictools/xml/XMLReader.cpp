#include "basictools/xml/XMLReader.h"

#include "basictools/log/CLog.h"

#include <fstream>

namespace Norvane {

XMLReader::XMLReader(const std::string& path)
    : mDocument(std::make_unique<xml_tools::Document>())
{
    if (!std::ifstream(path, std::ios::in | std::ios::binary).is_open())
    {
        NORVANE_LOG_LOC("gui", CLog::Error, " File not found : ", path);
        return;
    }

    mRoot = xml_tools::LoadRootNode(path, *mDocument, mText);
    if (mRoot)
        mLoaded = true;
    else
        NORVANE_LOG_LOC("gui", CLog::Error, " Error on opening XML file : ", path);
}

XMLReader::~XMLReader() = default;

} // namespace Norvane
