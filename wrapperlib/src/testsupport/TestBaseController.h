// TestBaseController: a plug-in object for tests inside the test program: its instrument is one the
// test built in the descriptor table (TestInstrument.h) instead of one read from a content file,
// and its instrument files are looked for in a folder the test chooses.
//
//     TestInstrument instrument;
//     instrument.AddReservedParams();
//     TempFolder folder;
//     TestBaseController controller(instrument.GetId(), folder / "resources");
//     controller.initialize(&host);                       // slot 0 holds the instrument
//
// The content file "Instrument.xml" of the folder is not read (the descriptors are there already):
// its loader reports it read. The accessibility state file lies beside the resources folder. Test support only; never linked into a module.
#pragma once

#include "wrapperlib/src/NorvaneProcessor/ContentLoader.h"
#include "wrapperlib/src/VST3/BaseController.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace Norvane::WrapperLib::testing {

class PrebuiltContentLoader : public ContentLoader
{
public:
    using ContentLoader::ContentLoader;
    int ReadContent(void* /*hostName*/) override { return Loaded; }
};

class TestBaseController : public BaseController
{
public:
    // `resourcesFolder` is created with an empty "Instrument.xml" in it.
    TestBaseController(int32_t instrumentId, const std::filesystem::path& resourcesFolder)
    {
        std::filesystem::create_directories(resourcesFolder);
        std::ofstream(resourcesFolder / "Instrument.xml") << "<rootnode/>";
        InitResourceFiles((resourcesFolder / "Instrument.xml").string());
        mSlots[0].mInstrumentId = instrumentId;
        // Beside the resources folder, not in the machine's program data.
        mAccessibilityStatePath = (resourcesFolder.parent_path() / "AccessibilityState.txt").string();
    }

    ContentLoader* CreateContentLoader(int32_t instrumentId, bool option,
                                       const std::vector<std::string>& list) override
    {
        return new PrebuiltContentLoader(instrumentId, option, list);
    }

    // Builds a slot of the live set (or of the shadow set) for an instrument.
    bool BuildSlot(int32_t slot, int32_t instrumentId, bool shadow = false)
    {
        SlotData data = GetSlotData(slot);
        if (shadow)
        {
            data.mSlot = &mLoaderSlots[static_cast<size_t>(slot)];
            data.mVstParameters = &mLoaderParameters;
            data.mUsesShadowSet = true;
        }
        return BuildSlotParameters(data, instrumentId);
    }

    void MarkForRefresh(int32_t slot) { mSlots[static_cast<size_t>(slot)].mNeedsRefresh = true; }
    InstrumentSlot& LiveSlot(int32_t slot) { return mSlots[static_cast<size_t>(slot)]; }
    InstrumentSlot& ShadowSlot(int32_t slot) { return mLoaderSlots[static_cast<size_t>(slot)]; }
    Steinberg::Vst::ParameterContainer& HostParameters() { return parameters; }
};

} // namespace Norvane::WrapperLib::testing
