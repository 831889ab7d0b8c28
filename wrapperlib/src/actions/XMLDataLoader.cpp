#include "wrapperlib/src/actions/XMLDataLoader.h"

#include "basictools/log/CLog.h"
#include "basictools/resources/Resources.h"
#include "basictools/stlutils/CException.h"
#include "basictools/stlutils/CheckedNumbers.h"
#include "basictools/xml/XMLDocument.h"
#include "jucenorvanelib/src/DeclarativeUI/SShared.h"
#include "jucenorvanelib/src/Utils/XMLUtils.h"
#include "wrapperlib/src/Params/IParamManager.h"
#include "wrapperlib/src/Params/ParamChangeOrigin.h"
#include "wrapperlib/src/actions/IParamActionHost.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <stdexcept>

namespace Norvane::WrapperLib {

namespace {

namespace XMLUtils = JuceNorvaneLib::XMLUtils;

constexpr int64_t kRoutingBitCount = XMLDataLoader::kRoutingBytes * 8;
constexpr int64_t kSourcesPerDestination = 6;

// The "id" of a data-file element as a decimal integer; empty when it has none.
std::optional<int> ReadId(const xml_tools::Node& element)
{
    const xml_tools::Attribute* id = element.first_attribute("id");
    if (!id)
        return std::nullopt;
    return stlutils::StoI(std::string_view(id->value(), id->value_size()));
}

} // namespace

std::unique_ptr<XMLDataLoader> XMLDataLoader::Create(xml_tools::Node& element, const ParamIdResolverFunction& resolver,
                                                     IParamActionHost& host,
                                                     JuceNorvaneLib::DeclarativeUI::SShared& shared)
{
    const auto sourceId =
        static_cast<uint32_t>(resolver(shared.GetRequiredAttribute("src", &element, nullptr, "")));
    const auto destinationId =
        static_cast<uint32_t>(resolver(shared.GetRequiredAttribute("dest", &element, nullptr, "")));

    IParamManager& manager = host.GetParamManager();
    const ParamDescriptor& source = manager.GetDescriptor(sourceId);
    if (!source.mHasItemList)
        NORVANE_THROW("[XMLDataLoader] SrcParam must be discrete: " + source.mName);

    std::vector<std::string> dataFiles;
    for (xml_tools::Node* child = element.first_node(); child; child = child->next_sibling())
    {
        const std::string tag(child->name(), child->name_size());
        if (tag != "child")
            NORVANE_THROW("[XMLDataLoader] Unknown node " + tag);
        const std::string path = shared.GetRequiredAttribute("path", child, nullptr, "");
        std::string folder;
        if (Resources::GetInstance()->FindFile(path, folder, false))
            dataFiles.push_back(folder + path);
    }

    const size_t valueCount = source.GetItemCount();
    if (dataFiles.size() != valueCount)
    {
        std::string message = "[XMLDataLoader] Number of child:  ";
        message += std::to_string(dataFiles.size());
        message += " != Numbers of param values: ";
        message += std::to_string(valueCount);
        NORVANE_THROW(message);
    }

    std::unique_ptr<XMLDataLoader> loader(new XMLDataLoader(sourceId, destinationId, std::move(dataFiles), host));
    manager.AddParamListener(sourceId, loader.get());
    return loader;
}

XMLDataLoader::XMLDataLoader(uint32_t sourceId, uint32_t destinationId, std::vector<std::string> dataFiles,
                             IParamActionHost& host)
    : mSourceId(sourceId)
    , mDestinationId(destinationId)
    , mDataFiles(std::move(dataFiles))
    , mHost(host)
{
}

std::optional<XMLDataLoader::RoutingBits> XMLDataLoader::ReadRoutingFile(const std::string& path)
{
    std::error_code error;
    if (!std::filesystem::exists(path, error))
    {
        CLog::Log("description", CLog::Error, "[XML] Error on parse algorithm file ", path);
        return std::nullopt;
    }
    try
    {
        std::unique_ptr<XMLDocument> document;
        const xml_tools::Node* root = nullptr;
        try
        {
            if (XMLDocument::LoadFile(path, document))
                root = document->GetDocument().first_node("rootnode");
        }
        catch (const CException&)
        {
            root = nullptr;
        }
        if (!root)
        {
            CLog::Log("midi", CLog::Error, " Error on opening XML file : algorithm = ", path);
            return std::nullopt;
        }

        RoutingBits bits{};
        for (const xml_tools::Node* destination = root->first_node("dest"); destination;
             destination = destination->next_sibling("dest"))
        {
            const std::optional<int> destinationIndex = ReadId(*destination);
            if (!destinationIndex)
                return std::nullopt;
            for (const xml_tools::Node* source = destination->first_node("src"); source;
                 source = source->next_sibling("src"))
            {
                const std::optional<int> sourceIndex = ReadId(*source);
                if (!sourceIndex)
                    return std::nullopt;
                const int64_t bit = int64_t(*destinationIndex) * kSourcesPerDestination + (int64_t(*sourceIndex) - 1);
                if (bit < 0 || bit >= kRoutingBitCount)
                {
                    CLog::Log("description", CLog::Error, "[XML] Connection outside the routing matrix in ", path,
                              ": dest ", *destinationIndex, ", src ", *sourceIndex);
                    continue;
                }
                bits[static_cast<size_t>(bit / 8)] |= static_cast<uint8_t>(1u << (bit % 8));
            }
        }
        return bits;
    }
    catch (const std::exception& exception)
    {
        CLog::Log("description", CLog::Error, "[XML] Error on parse XML data file ", path, " : ", exception.what());
    }
    catch (...)
    {
        CLog::Log("description", CLog::Error, "[XML] Error on parse XML data file ", path);
    }
    return std::nullopt;
}

void XMLDataLoader::ParamChangedNotification(uint32_t paramId, const ParamValue& value, uint32_t origin)
{
    (void)origin;
    if (paramId != mSourceId)
        return;
    if (value.IsFloat() && value.GetFloat() == mLastValue)
        return;
    mLastValue = value.GetFloat();

    const size_t valueCount = mHost.GetParamManager().GetDescriptor(mSourceId).GetItemCount();
    size_t index = 0;
    if (valueCount > 0)
    {
        const double scaled = std::trunc(static_cast<double>(valueCount) * static_cast<double>(mLastValue));
        index = std::isnan(scaled) ? 0 : static_cast<size_t>(std::clamp(scaled, 0.0, double(valueCount - 1)));
    }
    if (index >= mDataFiles.size())
        return;

    if (const std::optional<RoutingBits> bits = ReadRoutingFile(mDataFiles[index]))
        mHost.GetParamManager().SetParamValue(kOriginBookkeeping, mDestinationId,
                                              ParamValue(bits->data(), bits->size()));
}

} // namespace Norvane::WrapperLib
