#include "wrapperlib/src/actions/LocalPresetReseter.h"

#include "basictools/log/CLog.h"
#include "basictools/resources/Resources.h"
#include "basictools/stlutils/CException.h"
#include "basictools/stlutils/CheckedNumbers.h"
#include "jucenorvanelib/src/DeclarativeUI/ExpandTemplatesWithCallback.h"
#include "jucenorvanelib/src/DeclarativeUI/SShared.h"
#include "jucenorvanelib/src/Preset/InstrumentTable.h"
#include "jucenorvanelib/src/Utils/XMLUtils.h"
#include "wrapperlib/src/Params/IParamManager.h"
#include "wrapperlib/src/Params/IParametersModifier.h"
#include "wrapperlib/src/Params/ParamChangeOrigin.h"
#include "wrapperlib/src/actions/IParamActionHost.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace Norvane::WrapperLib {

namespace XMLUtils = JuceNorvaneLib::XMLUtils;
namespace DeclarativeUI = JuceNorvaneLib::DeclarativeUI;

namespace {

std::string WithoutTrailingSeparators(std::string path)
{
    while (!path.empty() && (path.back() == '/' || path.back() == '\\'))
        path.pop_back();
    return path;
}

// The maker's shared folder; empty when this machine has none (the load then logs an empty path).
std::string SharedFolder()
{
    try
    {
        return Resources::GetInstance()->GetSharedFolder();
    }
    catch (const std::runtime_error&)
    {
        return std::string();
    }
}

} // namespace

std::unique_ptr<LocalPresetReseter> LocalPresetReseter::Create(xml_tools::Node& element, const std::string& tagName,
                                                               const ParamIdResolverFunction& resolver,
                                                               IParamActionHost& host, DeclarativeUI::SShared& shared,
                                                               uint32_t slot)
{
    std::unique_ptr<LocalPresetReseter> reseter(new LocalPresetReseter(host));
    IParamManager& params = host.GetParamManager();
    DeclarativeUI::ExpandTemplatesWithCallback(
        element, shared, "param",
        [&](xml_tools::Node& param) {
            const std::string name = shared.GetRequiredAttribute("name", &param, nullptr, tagName);
            const int32_t id = resolver(name);
            if (id == -1)
                NORVANE_THROW("[LocalPresetReseter] preset parameter not found: " + name);
            if (!params.GetDescriptor(static_cast<uint32_t>(id)).mDefaultValue.IsFloat())
                NORVANE_THROW("[LocalPresetReseter] preset parameters must be floats: " + name);
            reseter->mParamIds.push_back(static_cast<uint32_t>(id));
        },
        DeclarativeUI::kExpandForActions);

    const bool pathShared =
        XMLUtils::GetElementBoolAttribute("path-shared", element, false, shared.GetDoubleConstants());
    const std::string path = shared.GetRequiredAttribute("path", &element, nullptr, tagName);
    std::string fullPath;
    if (pathShared)
    {
        const std::string folder = SharedFolder();
        if (!folder.empty())
        {
            const uint32_t instrument = host.GetParametersModifier().GetSlotInstrumentId(slot);
            fullPath = WithoutTrailingSeparators(folder) + "/" +
                       JuceNorvaneLib::InstrumentTable::GetDisplayName(instrument, true) + "/" + path;
        }
    }
    else
    {
        const std::string resources = Resources::GetInstance()->GetResourcesFolder();
        const size_t separator = resources.find_last_of("/\\");
        const std::string folderPart = separator == std::string::npos ? std::string() : resources.substr(0, separator);
        fullPath = folderPart + "/resources/" + path;
    }
    std::replace(fullPath.begin(), fullPath.end(), '\\', '/');
    reseter->mPath = fullPath;

    reseter->mEnableId =
        resolver(shared.GetRequiredAttribute("reset-enable-param", &element, nullptr, tagName));

    reseter->mNotifier = FindPresetLoadNotifier(host);
    if (reseter->mNotifier)
        reseter->mNotifier->AddPresetLoadListener(reseter.get());
    return reseter;
}

LocalPresetReseter::LocalPresetReseter(IParamActionHost& host)
    : mHost(host)
{
}

LocalPresetReseter::~LocalPresetReseter()
{
    if (mNotifier)
        mNotifier->RemovePresetLoadListener(this);
}

void LocalPresetReseter::OnPresetLoaded()
{
    const bool restoring = mHost.IsRestoringState();
    bool enabled = true;
    if (mEnableId != -1)
    {
        const ParamValue& value = mHost.GetParamManager().GetParamInterface(static_cast<uint32_t>(mEnableId)).GetValue();
        enabled = value.IsFloat() && value.GetFloat() >= 0.5f;
    }
    if (restoring ? !mHost.IsInitialised() : enabled)
        LoadLocalPreset();
}

void LocalPresetReseter::LoadLocalPreset()
{
    if (mPath.empty())
    {
        NORVANE_LOG_LOC("LocalPresetReseter", CLog::Error, " specified path is empty.");
        return;
    }
    xml_tools::Document document;
    std::string text;
    xml_tools::Node* root = nullptr;
    try
    {
        root = xml_tools::LoadRootNode(mPath, document, text);
    }
    catch (const CException&)
    {
        root = nullptr;
    }
    if (root == nullptr)
    {
        NORVANE_LOG_LOC("LocalPresetReseter", CLog::Error, " Error on opening XML file (", mPath, ")");
        return;
    }

    std::vector<float> values;
    for (xml_tools::Node* param = root->first_node("param"); param != nullptr; param = param->next_sibling("param"))
    {
        const xml_tools::Attribute* value = param->first_attribute("value");
        if (value == nullptr)
            return;
        try
        {
            values.push_back(stlutils::StoF(std::string_view(value->value(), value->value_size())));
        }
        catch (const std::exception&)
        {
            // Not a number: the file does not hold a usable value, as without "value".
            return;
        }
    }
    if (values.size() != mParamIds.size())
    {
        NORVANE_LOG_LOC("LocalPresetReseter", CLog::Error,
                        "Error, the number of params declared does not correspond to the number of parameters in the "
                        "preset file");
        return;
    }
    IParamManager& params = mHost.GetParamManager();
    for (size_t i = 0; i < values.size(); ++i)
        params.SetParamValue(kOriginBookkeeping, mParamIds[i], ParamValue(values[i]));
}

} // namespace Norvane::WrapperLib
