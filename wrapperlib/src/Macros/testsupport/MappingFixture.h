// Test support for the mapping manager: an instrument with macros, mapping and companion
// parameters built from descriptors, an in-memory parameter manager, a preset manager whose
// browser controller can accept or refuse slot requests, and a mapping file in a temporary
// resources folder.
//
//     MappingFixture f;
//     f.AddMacro("Macro1", "Macro1_Mapped1", 8);
//     f.AddMappingParam("Macro1_Mapped1");
//     f.Start("<rootnode/>");        // builds the parameters, Init, InitializeSlot(0), SwapSlotStates(0)
//
// Test support only.
#pragma once

#include "basictools/testsupport/LogCapture.h"
#include "basictools/testsupport/TempFolder.h"
#include "jucenorvanelib/src/Preset/IPresetManager.h"
#include "wrapperlib/src/Macros/IParamSelector.h"
#include "wrapperlib/src/Macros/ParamMappingMgr.h"
#include "wrapperlib/src/testsupport/TestInstrument.h"
#include "wrapperlib/src/testsupport/TestParamManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Norvane::WrapperLib::testing {

class FakeBrowserController : public JuceNorvaneLib::PresetBrowserController
{
public:
    bool LoadPresetFromPath(int, int, const std::string&, int, bool) override { return false; }
    bool RequestSlotFromHardware(int currentSlot, int requestedSlot) override
    {
        mRequests.emplace_back(currentSlot, requestedSlot);
        return mAccept;
    }
    bool NotifyCurrentSlot(int slot) override
    {
        mNotifiedSlots.push_back(slot);
        return true;
    }

    bool mAccept = false;
    std::vector<std::pair<int, int>> mRequests;
    std::vector<int> mNotifiedSlots;
};

class FakePresetManager : public JuceNorvaneLib::IPresetManager
{
public:
    void SelectPreset(int32_t, uint32_t, int32_t) override {}
    bool WritePresetToTempFile(std::string&, const JuceNorvaneLib::PresetData&) override { return false; }
    void RemoveTemporaryFolder() override {}

    // Installs a browser controller and returns it.
    FakeBrowserController& InstallBrowser()
    {
        auto browser = std::make_unique<FakeBrowserController>();
        FakeBrowserController& reference = *browser;
        SetPresetBrowserController(std::move(browser));
        return reference;
    }
};

class FakeSelector : public IParamSelector
{
public:
    void SetText(const std::string& text) override { mText = text; }
    void Repaint() override { ++mRepaints; }
    void SendIntSignal(const std::string& name, int32_t value) override { mSignals.emplace_back(name, value); }
    uint32_t GetMappingIndex() const override { return mMappingIndex; }
    void SetShowPrefix(bool show) override { mShowPrefix = show; }
    bool ShowsPrefix() const override { return mShowPrefix; }
    void SetClickable(bool clickable) override { mClickable = clickable; }
    bool WasBuiltClickable() const override { return mBuiltClickable; }
    bool ShowsDestination() const override { return false; }

    uint32_t mMappingIndex = 0;
    bool mBuiltClickable = false;
    bool mClickable = false;
    bool mShowPrefix = false;
    std::string mText = "shown";
    int mRepaints = 0;
    std::vector<std::pair<std::string, int32_t>> mSignals;
};

// The manager with the hooks the tests observe.
class ObservedMappingMgr : public ParamMappingMgr
{
public:
    using ParamMappingMgr::ParamMappingMgr;

    void LoadCurrentSlot(uint32_t origin, bool, bool, bool, uint32_t slot, const SlotLoadOptions&) override
    {
        mLoadedSlots.emplace_back(origin, slot);
    }
    void UpdateBaseFromDestination(uint32_t origin, uint32_t paramId, float value) override
    {
        mBaseUpdates.emplace_back(origin, paramId);
        if (mRealBaseUpdates)
            ParamMappingMgr::UpdateBaseFromDestination(origin, paramId, value);
    }

    // Runs the manager's own base update as well (value propagation tests).
    bool mRealBaseUpdates = false;

    std::vector<std::pair<uint32_t, uint32_t>> mLoadedSlots;
    std::vector<std::pair<uint32_t, uint32_t>> mBaseUpdates;
};

class MappingFixture : public ::testing::Test
{
protected:
    static std::string Unmapped() { return std::string(4, '\xFF'); }

    // ----- Building the instrument -----

    ParamDescriptor Data(const std::string& name, uint32_t mappingFlags, const std::string& bytes)
    {
        ParamDescriptor descriptor = TestInstrument::MakeFloatDescriptor(name, 0.0f);
        descriptor.mDefaultValue.SetData(bytes.data(), bytes.size());
        descriptor.mMappingFlags = mappingFlags;
        return descriptor;
    }

    uint32_t AddMacro(const std::string& name, const std::string& mappingParam, uint64_t nbMapping)
    {
        ParamDescriptor descriptor = TestInstrument::MakeFloatDescriptor(name, 0.0f);
        descriptor.mMappingFlags = kMappingFlagMappable;
        descriptor.mMappingParamName = mappingParam;
        descriptor.mNbMapping = nbMapping;
        return mInstrument.AddVst(std::move(descriptor));
    }
    uint32_t AddMacroName(const std::string& name)
    {
        return mInstrument.AddInternal(Data(name, kMappingFlagMacroName, std::string(4, '\0')));
    }
    uint32_t AddMappingParam(const std::string& name, const std::string& bytes = Unmapped())
    {
        return mInstrument.AddInternal(Data(name, kMappingFlagIsMappingParam, bytes));
    }
    uint32_t AddCompanion(const std::string& name, uint32_t flag, const std::string& source, size_t valueNames = 0)
    {
        ParamDescriptor descriptor = TestInstrument::MakeFloatDescriptor(name, 0.0f);
        descriptor.mMappingFlags = flag;
        descriptor.mMappableParamName = source;
        if (valueNames > 0)
        {
            ItemList& list = mInstrument.GetDescriptors().AttachNewValueList(descriptor);
            for (size_t i = 0; i < valueNames; ++i)
            {
                list.mNames.push_back(std::string(1, 'p').append(std::to_string(i))); // not "p" + ...: g++ 12 warns falsely (-Wrestrict)
                list.mValues.push_back(static_cast<int32_t>(i));
            }
        }
        return mInstrument.AddInternal(std::move(descriptor));
    }
    uint32_t AddMacroEdited(size_t macroCount)
    {
        std::vector<std::string> names;
        for (size_t i = 0; i < macroCount; ++i)
            names.push_back("M" + std::to_string(i + 1));
        return mInstrument.AddVstList("Macro Edited", names);
    }
    // The optional reserved parameters the manager uses, with "Macro Edited" for `macroCount` macros.
    void AddMappingReserved(size_t macroCount)
    {
        // The reserved parameters, "__Mapped__0" and "__HW_Mapped__0" as the mapping parameters the
        // content loader makes of them.
        for (std::string_view name : kReservedVstParamNames)
            mInstrument.AddVstFloat(std::string(name), 0.0f);
        for (std::string_view name : kReservedInternalParamNames)
        {
            if (name == "__Mapped__0" || name == "__HW_Mapped__0")
                AddMappingParam(std::string(name));
            else
                mInstrument.AddInternalFloat(std::string(name), 0.0f);
        }
        for (const char* name : {"MapAssignModeOn", "MapControllerTab", "CurrentMapAssignTargetParamId",
                                 "ControllerTabSelect1", "ControllerTabSelect2", "ControllerTabSelect3", "SplitPointMode"})
            mInstrument.AddVstFloat(name, 0.0f);
        mInstrument.AddInternal(Data("MacroAssignedParamIdChanged", 0, std::string(8, '\0')));
        AddMacroEdited(macroCount);
    }

    // ----- Running the manager -----

    std::string WriteMappingFile(const std::string& body) { return mFolder.Write("mapping.pref.xml", body); }

    void CreateManager()
    {
        mParams.SetSlotInstrument(0, mInstrument.GetId());
        mManager = std::make_unique<ObservedMappingMgr>(mParams, nullptr, mProxy);
        const InstrumentParamDesc* descriptors = &mInstrument.GetDescriptors();
        mManager->SetDescriptorLookup([this, descriptors](int32_t id) -> const InstrumentParamDesc* {
            mLookedUp.push_back(id);
            return descriptors;
        });
        mManager->SetResourcesFolder(mFolder.Path().string());
    }

    // Writes the mapping file, builds the manager and slot 0.
    void Start(const std::string& mappingFile, int32_t instrumentId = 103)
    {
        WriteMappingFile(mappingFile);
        CreateManager();
        ASSERT_TRUE(mManager->Init(&mPresetManager, instrumentId)) << mLog.Text();
        mManager->InitializeSlot(0, instrumentId, {});
        mManager->SwapSlotStates(0);
    }

    uint32_t Id(const std::string& name)
    {
        const std::optional<uint32_t> index = mInstrument.GetDescriptors().FindIndexByName(name);
        EXPECT_TRUE(index.has_value()) << name;
        return index.value_or(kNoParamId);
    }
    int32_t SId(const std::string& name) { return static_cast<int32_t>(Id(name)); }

    static std::string Int32Bytes(int32_t value)
    {
        std::string bytes(4, '\0');
        for (int i = 0; i < 4; ++i)
            bytes[static_cast<size_t>(i)] = static_cast<char>(static_cast<uint32_t>(value) >> (8 * i));
        return bytes;
    }
    void SetMappingValue(const std::string& name, int32_t value, uint32_t origin = kOriginBookkeeping)
    {
        const std::string bytes = Int32Bytes(value);
        mParams.SetParamValue(origin, Id(name), ParamValue(bytes.data(), 4));
    }
    void SetFloat(const std::string& name, float value, uint32_t origin)
    {
        mParams.SetParamValue(origin, Id(name), ParamValue(value));
    }
    float Float(const std::string& name) { return mParams.GetParamInterface(Id(name)).GetValue().GetFloat(); }

    Norvane::testing::LogCapture mLog{"parameters", "gui"};
    Norvane::testing::TempFolder mFolder;
    TestInstrument mInstrument;
    TestParamManager mParams;
    InstrumentParamDescProxy mProxy;
    FakePresetManager mPresetManager;
    std::unique_ptr<ObservedMappingMgr> mManager;
    std::vector<int32_t> mLookedUp;
};

} // namespace Norvane::WrapperLib::testing
