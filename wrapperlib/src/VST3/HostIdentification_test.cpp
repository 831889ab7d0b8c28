#include "wrapperlib/src/VST3/HostIdentification.h"

#include "wrapperlib/src/VST3/BaseController.h"

#include "pluginterfaces/base/ustring.h"
#include "pluginterfaces/vst/ivsthostapplication.h"

#include <gtest/gtest.h>

namespace Norvane::WrapperLib {
namespace {

using namespace Steinberg;

class NamedController : public BaseController
{
public:
    explicit NamedController(std::string hostName) { mHostName = std::move(hostName); }
};

TEST(HostIdentificationTest, HostNamesTellTheWrappersFromNativeHosts)
{
    struct Case
    {
        std::string name;
        bool vst2;
        bool au;
        bool standalone;
        bool aax;
    };
    const Case cases[] = {
        {"VST2 Wrapper", true, false, false, false},
        {"VST3-AU Wrapper", false, true, false, false},
        {"Standalone Norvane", false, false, true, false},
        {"Norvane AAX Shim", false, false, false, true},
        {"VST2 Wrapper ", false, false, false, false}, // exact comparison: the blank counts
        {"vst2 wrapper", false, false, false, false},
        {"", false, false, false, false},
        {"Reaper", false, false, false, false},
    };
    for (const Case& c : cases)
    {
        auto* controller = new NamedController(c.name);
        EXPECT_EQ(controller->IsVST2WrapperHost(), c.vst2) << '"' << c.name << '"';
        EXPECT_EQ(controller->IsAUWrapperHost(), c.au) << '"' << c.name << '"';
        EXPECT_EQ(controller->IsStandaloneHost(), c.standalone) << '"' << c.name << '"';
        EXPECT_EQ(controller->IsAAXHost(), c.aax) << '"' << c.name << '"';
        EXPECT_EQ(controller->IsNativeVST3Host(), !(c.vst2 || c.au || c.standalone || c.aax)) << '"' << c.name << '"';
        controller->release();
    }
}

TEST(HostIdentificationTest, HostCategoryOfEachKind)
{
    const std::pair<int32_t, int32_t> table[] = {
        {1, 1},   {2, 1},   {3, 1},  {4, 1},  {7, 2},  {15, 3}, {22, 4},  {23, 4},  {24, 4},
        {25, 4},  {26, 4},  {27, 4}, {11, 5}, {12, 5}, {38, 6}, {13, 7},  {18, 8},  {16, 9},
        {21, 10}, {14, 11}, {10, 0}, {0, 0},  {5, 0},  {28, 0}, {47, 0},  {-1, 0},
    };
    for (const auto& [kind, category] : table)
        EXPECT_EQ(HostIdentification::HostCategoryOfKind(kind), category) << "kind " << kind;
}

// A host context that is or is not an IHostApplication.
class FakeHost : public Vst::IHostApplication
{
public:
    FakeHost(std::u16string name, tresult result) : mName(std::move(name)), mResult(result) {}
    virtual ~FakeHost() = default;

    tresult PLUGIN_API getName(Vst::String128 name) SMTG_OVERRIDE
    {
        const size_t length = std::min<size_t>(mName.size(), 127);
        std::copy_n(mName.data(), length, name);
        name[length] = 0;
        return mResult;
    }
    tresult PLUGIN_API createInstance(TUID, TUID, void** obj) SMTG_OVERRIDE
    {
        *obj = nullptr;
        return kNotImplemented;
    }
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) SMTG_OVERRIDE
    {
        if (mIsApplication)
        {
            QUERY_INTERFACE(iid, obj, Vst::IHostApplication::iid, Vst::IHostApplication)
        }
        QUERY_INTERFACE(iid, obj, FUnknown::iid, FUnknown)
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() SMTG_OVERRIDE { return ++mReferences; }
    uint32 PLUGIN_API release() SMTG_OVERRIDE { return --mReferences; }

    bool mIsApplication = true;
    uint32 mReferences = 1;

private:
    std::u16string mName;
    tresult mResult;
};

TEST(HostIdentificationTest, ReadsTheNameFromTheHostContext)
{
    FakeHost wrapper(u"VST2 Wrapper", kResultOk);
    EXPECT_EQ(HostIdentification::ReadHostName(&wrapper), "VST2 Wrapper");
    EXPECT_EQ(wrapper.mReferences, 1u); // the interface was released

    FakeHost accented(u"H\u00f4te", kResultOk);
    EXPECT_EQ(HostIdentification::ReadHostName(&accented), "H\xc3\xb4te");

    FakeHost failing(u"Reaper", kResultFalse);
    EXPECT_EQ(HostIdentification::ReadHostName(&failing), "");

    FakeHost notAnApplication(u"Reaper", kResultOk);
    notAnApplication.mIsApplication = false;
    EXPECT_EQ(HostIdentification::ReadHostName(&notAnApplication), "");
    EXPECT_EQ(HostIdentification::ReadHostName(nullptr), "");
}

} // namespace
} // namespace Norvane::WrapperLib
