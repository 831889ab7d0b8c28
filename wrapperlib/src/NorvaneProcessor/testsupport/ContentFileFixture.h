// Fixture of the parameter-section tests: writes a content file with one main processor
// ("Main") around the given sections and reads it with a fresh loader and instrument id; or reads
// one "param" element on its own with ContentLoader::ReadParam.
//
// MultiThreadLoader keeps one result per path for the process, so every read writes its own file
// in the fixture's temporary folder. The processor registry is emptied around each test.
#pragma once

#include "basictools/testsupport/LogCapture.h"
#include "basictools/testsupport/TempFolder.h"
#include "basictools/xml/XMLTools.h"
#include "wrapperlib/src/NorvaneProcessor/ContentLoader.h"
#include "wrapperlib/src/NorvaneProcessor/ProcessorDescriptors.h"
#include "wrapperlib/src/Params/InstrumentParamDescArray.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Norvane::WrapperLib::testing {

// The two VST parameters a primary read must find (not automatable, so they may follow anything).
inline const std::string kMandatoryVstParams =
    R"(<param name="VST3_CtrlAllSoundsOff" automatable="0"/><param name="VST3_CtrlAllNotesOff" automatable="0"/>)";

class ContentFileFixture : public ::testing::Test
{
public:
    struct Options
    {
        std::string rootAttributes = "version=\"1.0.0\"";
        bool primaryLoad = true;
        bool withMandatory = true; // append kMandatoryVstParams to the VST section
        std::string fileName;      // default: a unique name
        int32_t hostType = 0;

        Options& Root(std::string attributes) { rootAttributes = std::move(attributes); return *this; }
        Options& Secondary() { primaryLoad = false; return *this; }
        Options& NoMandatory() { withMandatory = false; return *this; }
        Options& File(std::string name) { fileName = std::move(name); return *this; }
    };

protected:
    void SetUp() override { ProcessorDescriptors::DestroyInstance(); }
    void TearDown() override { ProcessorDescriptors::DestroyInstance(); }

    // Writes and reads a content file; returns ReadContent's answer (1 success, 2 failure).
    int ReadSections(const std::string& vst, const std::string& internal, const Options& options)
    {
        const std::string body = "<rootnode " + options.rootAttributes +
                                 R"(><processor instance="Main" libname="m" libpath="." libpath64="."/>)" +
                                 "<vst>" + vst + (options.withMandatory ? kMandatoryVstParams : "") + "</vst>" +
                                 "<internal>" + internal + "</internal></rootnode>";
        const std::string name =
            options.fileName.empty() ? "content" + std::to_string(sNextFile++) + ".xml" : options.fileName;
        return ReadFile(mFolder.Write(name, body), options);
    }
    int ReadSections(const std::string& vst, const std::string& internal = {})
    {
        return ReadSections(vst, internal, Options());
    }

    int ReadFile(const std::string& path, const Options& options)
    {
        // A primary read registers the file's processors in the process-wide registry.
        if (options.primaryLoad)
            ProcessorDescriptors::DestroyInstance();
        else if (!ProcessorDescriptors::GetInstance()->HasInstance("Main"))
            ProcessorDescriptors::GetInstance()->AddDescriptor(".\\m.dll", "Main", true);
        mLoader = std::make_unique<ContentLoader>(sNextInstrument++, options.primaryLoad, std::vector<std::string>{});
        const int32_t hostType = options.hostType;
        mLoader->SetHostTypeDetector([hostType] { return hostType; });
        return mLoader->Load(path, "TestHost");
    }

    InstrumentParamDesc& Descriptors()
    {
        return InstrumentParamDescArray::GetInstance()->Find(mLoader->GetInstrumentId());
    }

    const ParamDescriptor& Named(const std::string& name)
    {
        const std::optional<uint32_t> index = Descriptors().FindIndexByName(name);
        EXPECT_TRUE(index.has_value()) << name;
        return Descriptors().GetDescriptor(index.value_or(0));
    }

    std::optional<uint32_t> IndexOf(const std::string& name) { return Descriptors().FindIndexByName(name); }

    // The content-error text of the last failed read ("" when none was logged).
    std::string ReadError() const
    {
        const std::string text = mLog.Text();
        const size_t at = text.rfind("[XML] Error on parse file ");
        return at == std::string::npos ? std::string() : text.substr(at);
    }

    Norvane::testing::TempFolder mFolder;
    Norvane::testing::LogCapture mLog{"description", "parameters"};
    std::unique_ptr<ContentLoader> mLoader;
    inline static std::atomic<int32_t> sNextInstrument{20000};
    inline static std::atomic<int> sNextFile{0};
};

} // namespace Norvane::WrapperLib::testing
