// The MIDI output library binding: entry points by name and the port-state callback.

#include "wrapperlib/src/Midi/LoneportOutputPortFactory.h"

#include "processorsdk/include/NorvaneProcessorInterface.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace Norvane::WrapperLib {
namespace {

std::string ErrorOf(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const std::runtime_error& error)
    {
        return error.what();
    }
    return "no exception";
}

TEST(LoneportOutputPortFactory, GetFunctionBindsAnExportedEntryPoint)
{
    LoneportOutputPortFactory factory;
    ASSERT_TRUE(factory.LoadLibrary(FAKEENGINEMAIN_PATH));
    const auto getFactory = factory.GetFunction<Processor::IProcessorFactory*()>("GetProcessorFactory");
    std::unique_ptr<Processor::IProcessorFactory> made(getFactory());
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->mName, "FakeEngine");
    EXPECT_EQ(factory.GetFunction<int()>("FakeEngineLiveFactories")(), 1);
}

TEST(LoneportOutputPortFactory, GetFunctionThrowsForAMissingNameOrLibrary)
{
    LoneportOutputPortFactory factory;
    EXPECT_EQ(ErrorOf([&] { factory.GetFunction<int(int)>("LoneportOutput_OpenPort"); }),
              "Could not locate the function LoneportOutput_OpenPort\n");
    ASSERT_TRUE(factory.LoadLibrary(FAKEENGINEMAIN_PATH));
    EXPECT_EQ(ErrorOf([&] { factory.GetFunction<int(int)>("LoneportOutput_OpenPort"); }),
              "Could not locate the function LoneportOutput_OpenPort\n");
}

TEST(LoneportOutputPortFactory, StateCallbackReachesThePortsFactoryListener)
{
    LoneportPortStateCallback(nullptr, true);  // nothing to reach

    LoneportOutputPortFactory factory;
    LoneportOutputPort port{&factory, 0, 3};
    LoneportPortStateCallback(&port, true);  // no listener yet

    std::vector<bool> states;
    factory.SetStateListener([&](bool state) { states.push_back(state); });
    LoneportPortStateCallback(&port, true);
    LoneportPortStateCallback(&port, false);
    EXPECT_EQ(states, (std::vector<bool>{true, false}));
}

} // namespace
} // namespace Norvane::WrapperLib
