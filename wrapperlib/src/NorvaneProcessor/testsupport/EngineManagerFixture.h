// Fixture of the engine manager's tests: a fresh processor registry with N descriptors ("Proc0"
// main, "Proc1", ...), a manager initialised with a FakeEngineHost, and BindingFactory fakes
// installed as the factories of processor ids (no module behind them). The log is captured.
// Test support only.
#pragma once

#include "basictools/testsupport/LogCapture.h"
#include "wrapperlib/src/NorvaneProcessor/PlugInsManager.h"
#include "wrapperlib/src/NorvaneProcessor/ProcessorDescriptors.h"
#include "wrapperlib/src/NorvaneProcessor/testsupport/EngineManagerFakes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Norvane::WrapperLib::testing {

class EngineManagerFixture : public ::testing::Test
{
protected:
    void SetUp() override { ProcessorDescriptors::DestroyInstance(); }
    void TearDown() override
    {
        mManager.reset();
        ProcessorDescriptors::DestroyInstance();
    }

    /// Registers the descriptors (the first one main), then creates and initialises the manager.
    void MakeManager(size_t descriptorCount)
    {
        for (size_t index = 0; index < descriptorCount; ++index)
            ProcessorDescriptors::GetInstance()->AddDescriptor(".\\proc" + std::to_string(index) + ".dll",
                                                              "Proc" + std::to_string(index), index == 0);
        mManager = std::make_unique<PlugInsManager>();
        ASSERT_TRUE(mManager->Init(&mHost, nullptr, &mHost));
    }

    static std::vector<BindingParameter> Numbered(size_t count)
    {
        std::vector<BindingParameter> parameters;
        for (size_t index = 0; index < count; ++index)
            parameters.push_back({std::string(1, 'P').append(std::to_string(index))});
        return parameters;
    }

    /// A BindingFactory as the factory of `processorId` (owned by the manager).
    BindingFactory& InstallFactory(int32_t processorId, std::vector<BindingParameter> parameters = Numbered(4),
                                   uint32_t version = 9)
    {
        auto factory = std::make_unique<BindingFactory>(std::move(parameters), mDestructions, version);
        BindingFactory& installed = *factory;
        mManager->mFactories[processorId].mProcessorFactory = std::move(factory);
        return installed;
    }

    /// The processor of a record's handler.
    static BindingProcessor& ProcessorOf(const PluginSlot& record)
    {
        return *static_cast<BindingProcessor*>(record.mHandler->GetProcessor());
    }

    Norvane::testing::LogCapture mLog{"init", "timing", "internal", "process", "parameters", "description"};
    FakeEngineHost mHost;
    std::shared_ptr<DestructionRecord> mDestructions = std::make_shared<DestructionRecord>();
    std::unique_ptr<PlugInsManager> mManager;
};

} // namespace Norvane::WrapperLib::testing
