// LocalPresetReseter ("local_preset_reseter" in the actions file): after every preset load,
// re-applies a small local preset file to a fixed list of parameters, so that this group of
// settings returns to the file's content.
//
//     <local_preset_reseter path="presets/arp_default.xml" reset-enable-param="Arp Reset On Load">
//       <param name="Arp Rate"/><param name="Arp Gate"/><param name="Arp Swing"/>
//     </local_preset_reseter>
//
// The file is a "rootnode" element whose "param" children carry a "value" each (a plain decimal
// number, the normalised value); the n-th "param" of the file goes to the n-th declared
// parameter. It is found under the resources folder ("resources/<path>") or, with "path-shared",
// under the maker's shared folder in the folder named after the slot's instrument. The path is
// fixed at creation; the file is read at every application.
//
// A load applies the file when the enable parameter is at 0.5 or more (always when its name
// resolves to nothing). While a saved state is being restored the enable parameter plays no part:
// the file is applied exactly when the plug-in object is not yet initialised. A file that does not
// match the declaration is logged (category "LocalPresetReseter") and writes nothing.
//
// Threading: created on the thread that reads the actions file; notified on the message thread,
// where the file is read synchronously.
#pragma once

#include "basictools/xml/XMLTools.h"
#include "wrapperlib/src/actions/IParamAction.h"
#include "wrapperlib/src/actions/ParamIdResolver.h"
#include "wrapperlib/src/actions/PresetLoadNotifier.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Norvane::JuceNorvaneLib::DeclarativeUI {
class SShared;
}

namespace Norvane::WrapperLib {

class LocalPresetReseter : public IParamAction, public IPresetLoadListener
{
public:
    // Throws CException for a missing "path" or "reset-enable-param" ("local_preset_reseter:
    // Attribute (<name>) required not defined"), a parameter name that resolves to nothing or a
    // parameter that is not a float. `slot` is the slot whose actions file is read.
    static std::unique_ptr<LocalPresetReseter> Create(xml_tools::Node& element, const std::string& tagName,
                                                      const ParamIdResolverFunction& resolver, IParamActionHost& host,
                                                      JuceNorvaneLib::DeclarativeUI::SShared& shared,
                                                      uint32_t slot = 0);
    ~LocalPresetReseter() override;

    void ParamChangedNotification(uint32_t, const ParamValue&, uint32_t) override {}
    void OnPresetLoaded() override;

    // Reads the file and writes its values (origin 2) when it matches the declaration.
    void LoadLocalPreset();

    const std::string& GetPath() const { return mPath; }
    const std::vector<uint32_t>& GetParamIds() const { return mParamIds; }
    int32_t GetEnableId() const { return mEnableId; }

private:
    explicit LocalPresetReseter(IParamActionHost& host);

    IParamActionHost& mHost;
    std::vector<uint32_t> mParamIds;
    std::string mPath;
    int32_t mEnableId = -1;
    IPresetLoadNotifier* mNotifier = nullptr;
};

} // namespace Norvane::WrapperLib
